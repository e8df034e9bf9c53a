#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Why no window can be opened, in words for a terminal; none when one can:
// a platform chosen explicitly (QT_QPA_PLATFORM, or `-platform` among
// `arguments`), an X11 display that accepts a connection or a Wayland
// socket that does. Qt aborts where this gives a reason.
std::optional<QString> noGraphicalSessionReason(const QStringList &arguments);

} // namespace platform
