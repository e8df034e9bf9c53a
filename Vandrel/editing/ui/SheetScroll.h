#pragma once

class QScrollArea;
class QWidget;

namespace vandrel {

// `content` in a frameless area that scrolls up and down where the screen is
// too short to hold it, so the sheet's buttons outside it stay in sight. The
// area follows the keyboard (platform::followKeyboard).
QScrollArea *scrollingBody(QWidget *content);

} // namespace vandrel
