#include "platform/GraphicalSession.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

bool platformChosen(const QStringList &arguments)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return arguments.contains(QLatin1String("-platform")) || arguments.contains(QLatin1String("--platform"));
}

// As Qt's X11 platform connects: the display, its authority and all.
bool xDisplayAnswers()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// WAYLAND_DISPLAY names a socket, relative to XDG_RUNTIME_DIR unless absolute.
bool waylandSocketAnswers()
{
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        path = runtime + '/' + path;
    }
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answers;
}

bool hasWaylandPlugin(const QStringList &folders)
{
    const QStringList plugins{QStringLiteral("libqwayland-*.so")};
    return std::any_of(folders.cbegin(), folders.cend(), [&plugins](const QString &folder) {
        return !QDir(folder).entryList(plugins, QDir::Files).isEmpty();
    });
}

} // namespace

QStringList platformPluginFolders()
{
    QStringList folders;
    if (const QString direct = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !direct.isEmpty())
        folders << direct;
    const QStringList pluginPaths = qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &path : pluginPaths)
        folders << path + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    return folders;
}

std::optional<QString> noGraphicalSessionReason(const QStringList &arguments, const QStringList &pluginFolders)
{
    if (platformChosen(arguments))
        return std::nullopt;
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (!x11 && !wayland)
        return QStringLiteral("no DISPLAY or WAYLAND_DISPLAY is set");
    // Qt tries Wayland first and X11 after it; without its Wayland plugin it
    // goes on to X11, and aborts when that cannot be reached either.
    const bool waylandAnswers = wayland && waylandSocketAnswers();
    if (waylandAnswers && hasWaylandPlugin(pluginFolders))
        return std::nullopt;
    if (x11 && xDisplayAnswers())
        return std::nullopt;
    if (waylandAnswers)
        return QStringLiteral("WAYLAND_DISPLAY=%1 answers, but Qt's Wayland platform plugin is not installed: "
                              "install qt6-wayland")
            .arg(qEnvironmentVariable("WAYLAND_DISPLAY"));
    QStringList names;
    if (x11)
        names << QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY");
    if (wayland)
        names << QStringLiteral("WAYLAND_DISPLAY=") + qEnvironmentVariable("WAYLAND_DISPLAY");
    return QStringLiteral("%1 cannot be reached").arg(names.join(QLatin1String(", ")));
}

} // namespace platform
