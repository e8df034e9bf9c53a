#pragma once

class QScrollArea;

namespace platform {

// Keeps the keyboard in sight in `area`: a control inside it that takes the
// keyboard (by Tab, by a key, by the program), and the spot of it that the
// keyboard is on as that moves (a day of a grid, a row of a list), which the
// control reports as its cursor rectangle.
void followKeyboard(QScrollArea *area);

} // namespace platform
