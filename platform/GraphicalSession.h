#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The folders Qt loads its platform plugins from: QT_QPA_PLATFORM_PLUGIN_PATH,
// the `platforms` folder of each QT_PLUGIN_PATH folder, and Qt's own.
QStringList platformPluginFolders();

// Why no window can be opened, in words for a terminal; none when one can:
// a platform chosen explicitly (QT_QPA_PLATFORM, or `-platform` among
// `arguments`), an X11 display that accepts a connection, or a Wayland
// socket that does while Qt's Wayland platform plugin lies in one of
// `pluginFolders`. Qt aborts where this gives a reason.
std::optional<QString> noGraphicalSessionReason(const QStringList &arguments,
                                                const QStringList &pluginFolders = platformPluginFolders());

} // namespace platform
