/*
 * Builds the paths of this user's session sockets: each takes the shared folder's own name (or
 * "vandrel" when there is none), asks the platform for a user-private folder for that name, and
 * appends a per-socket suffix there.
 */
#include "Vandrel/data/store/SessionSockets.h"

#include "Vandrel/data/store/SharedDefaults.h"
#include "platform/UserSockets.h"

#include <QDir>
#include <QFileInfo>

namespace vandrel {

namespace {

std::optional<QString> socketPath(const QString &suffix)
{
    const std::optional<QString> shared = sharedFolder();
    // cleanPath drops a trailing slash first, so fileName gives the folder's last component rather
    // than an empty string.
    const QString name = shared ? QFileInfo(QDir::cleanPath(*shared)).fileName() : QStringLiteral("vandrel");
    const std::optional<QString> folder = platform::userSocketFolder(name, shared.value_or(QString()));
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(name + suffix);
}

} // namespace

std::optional<QString> instanceSocketPath()
{
    return socketPath(QStringLiteral(".instance"));
}

std::optional<QString> timelineChannelPath()
{
    return socketPath(QStringLiteral(".timelines"));
}

} // namespace vandrel
