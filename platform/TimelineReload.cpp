#include "platform/TimelineReload.h"

#include <QDir>
#include <QLocalSocket>

namespace platform {

namespace {
constexpr int waitMilliseconds = 50;
}

QString timelineChannelPath(const QString &name, const QString &fallbackFolder)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = fallbackFolder;
    return QDir(folder).filePath(name + QStringLiteral(".timelines"));
}

bool sendTimelineReload(const QString &channelPath)
{
    QLocalSocket socket;
    socket.connectToServer(channelPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(waitMilliseconds))
        return false;
    socket.write("reload\n");
    const bool written = socket.waitForBytesWritten(waitMilliseconds);
    socket.disconnectFromServer();
    return written;
}

} // namespace platform
