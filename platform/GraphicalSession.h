#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The folders Qt loads its platform plugins from: QT_QPA_PLATFORM_PLUGIN_PATH,
// the `platforms` folder of each QT_PLUGIN_PATH folder, and Qt's own.
QStringList platformPluginFolders();

// Why no window can be opened, in words for a terminal; none when one can:
// an X11 display that accepts a connection, or a Wayland socket that does
// while Qt's Wayland platform plugin lies in one of `pluginFolders`. Where
// platforms are chosen (QT_QPA_PLATFORM, or `-platform` among `arguments`),
// only those count: xcb and wayland as above, any other as able to start.
// Qt aborts where this gives a reason.
std::optional<QString> noGraphicalSessionReason(const QStringList &arguments,
                                                const QStringList &pluginFolders = platformPluginFolders());

} // namespace platform
