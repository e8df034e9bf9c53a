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

// The platforms Qt is told to try, in order, and where that was said: the
// last `-platform NAME` among the arguments, else QT_QPA_PLATFORM. Names are
// separated by ";" and may carry ":options". Empty: Qt chooses by itself.
struct ChosenPlatforms {
    QString source; // "QT_QPA_PLATFORM=xcb", "-platform xcb"
    QStringList names;
};

ChosenPlatforms chosenPlatforms(const QStringList &arguments)
{
    ChosenPlatforms chosen;
    QString list = qEnvironmentVariable("QT_QPA_PLATFORM");
    chosen.source = QStringLiteral("QT_QPA_PLATFORM=") + list;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("-platform") || arguments.at(i) == QLatin1String("--platform")) {
            list = arguments.at(i + 1);
            chosen.source = QStringLiteral("-platform ") + list;
        }
    }
    for (const QString &entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        chosen.names << entry.section(QLatin1Char(':'), 0, 0).toLower();
    return chosen;
}

// As Qt's X11 platform connects: the display, its authority and all.
bool xDisplayAnswers()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// WAYLAND_DISPLAY names a socket, relative to XDG_RUNTIME_DIR unless
// absolute; unset, it is "wayland-0" as for the Wayland library.
bool waylandSocketAnswers()
{
    QByteArray path = qgetenv("WAYLAND_DISPLAY");
    if (path.isEmpty())
        path = QByteArrayLiteral("wayland-0");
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

QString waylandPluginMissing()
{
    return QStringLiteral("WAYLAND_DISPLAY=%1 answers, but Qt's Wayland platform plugin is not installed: "
                          "install qt6-wayland")
        .arg(qEnvironmentVariable("WAYLAND_DISPLAY"));
}

// Why the platform of `name` cannot start; none when it can, or when it is
// one that needs no display of a kind checked here (offscreen, vnc, …).
std::optional<QString> namedPlatformFails(const QString &name, const QStringList &pluginFolders)
{
    if (name == QLatin1String("xcb")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return QStringLiteral("no DISPLAY is set");
        if (xDisplayAnswers())
            return std::nullopt;
        return QStringLiteral("DISPLAY=%1 cannot be reached").arg(qEnvironmentVariable("DISPLAY"));
    }
    if (name.startsWith(QLatin1String("wayland"))) {
        if (!waylandSocketAnswers()) {
            if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
                return QStringLiteral("no WAYLAND_DISPLAY is set");
            return QStringLiteral("WAYLAND_DISPLAY=%1 cannot be reached").arg(qEnvironmentVariable("WAYLAND_DISPLAY"));
        }
        if (!hasWaylandPlugin(pluginFolders))
            return waylandPluginMissing();
    }
    return std::nullopt;
}

// Qt tries the chosen platforms in order and aborts when none starts.
std::optional<QString> chosenPlatformsFail(const ChosenPlatforms &chosen, const QStringList &pluginFolders)
{
    QStringList reasons;
    for (const QString &name : chosen.names) {
        const std::optional<QString> reason = namedPlatformFails(name, pluginFolders);
        if (!reason)
            return std::nullopt;
        reasons << *reason;
    }
    return QStringLiteral("%1: %2").arg(chosen.source, reasons.join(QLatin1String("; ")));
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
    if (const ChosenPlatforms chosen = chosenPlatforms(arguments); !chosen.names.isEmpty())
        return chosenPlatformsFail(chosen, pluginFolders);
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
        return waylandPluginMissing();
    QStringList names;
    if (x11)
        names << QStringLiteral("DISPLAY=") + qEnvironmentVariable("DISPLAY");
    if (wayland)
        names << QStringLiteral("WAYLAND_DISPLAY=") + qEnvironmentVariable("WAYLAND_DISPLAY");
    return QStringLiteral("%1 cannot be reached").arg(names.join(QLatin1String(", ")));
}

} // namespace platform
