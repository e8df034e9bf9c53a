#pragma once

class QDialog;

namespace vandrel {

// Return and Enter on a focused button of `sheet` press that button, as
// Space does, whatever kind of button it is (a push button, a switch, a
// weekday or a swatch); with no button focused they stay the sheet's
// default button's. Every sheet of ours calls it once it is built.
void pressFocusedButtonOnReturn(QDialog *sheet);

} // namespace vandrel
