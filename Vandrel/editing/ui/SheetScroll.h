#pragma once

class QScrollArea;
class QWidget;

namespace vandrel {

// `content` in a frameless area that scrolls up and down where the screen is
// too short to hold it, so the sheet's buttons outside it stay in sight. The
// area follows the keyboard (see followKeyboard).
QScrollArea *scrollingBody(QWidget *content);

// Keeps the keyboard in sight in `area`: a control inside it that takes the
// keyboard (by Tab, by a key, by the program), and the spot of it that the
// keyboard is on as that moves (a day of a grid, a row of a list), which the
// control reports as its cursor rectangle.
void followKeyboard(QScrollArea *area);

} // namespace vandrel
