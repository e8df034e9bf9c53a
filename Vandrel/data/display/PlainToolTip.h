#pragma once

#include <QString>

namespace vandrel {

// A tooltip that shows `text` as typed. Qt reads a tooltip that looks like
// HTML as rich text, loading the pictures it names (a path to a FIFO or a
// device would hang or exhaust the program), so such a text is escaped.
QString plainToolTip(const QString &text);

} // namespace vandrel
