/*
 * Carries line commands between instances over a local socket. The sending functions connect only
 * to a listener run by the expected user, write their lines within waitTime and hang up. The
 * server reads complete lines from each connection and emits one signal per known command. It
 * aborts a connection on anything else. Each connection keeps its running byte count in a dynamic
 * property, and a one-second timer ends connections that linger.
 */
#include "platform/TimelineReload.h"

#include "platform/UserSockets.h"

#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QVariant>

namespace platform {

namespace {

constexpr std::chrono::milliseconds waitTime{50};
// The same wait bounds both the connect and the write, so a send takes up to about twice this.
constexpr int waitMilliseconds = int(waitTime.count());

bool sendLines(const QString &channelPath, const QByteArray &lines, uid_t owner)
{
    QLocalSocket socket;
    if (connectToListener(socket, channelPath, waitTime, owner) != Listener::Ours)
        return false;
    socket.write(lines);
    const bool written = socket.waitForBytesWritten(waitMilliseconds);
    socket.disconnectFromServer();
    return written;
}

} // namespace

bool sendTimelineReload(const QString &channelPath, uid_t owner)
{
    return sendLines(channelPath, "reload\n", owner);
}

bool sendTimelineShow(const QString &channelPath, const QStringList &names, uid_t owner)
{
    // E.g. names {"day", "week"} give "show day\nshow week\n", 19 bytes in one write.
    QByteArray lines;
    for (const QString &name : names)
        lines += "show " + name.toUtf8() + '\n';
    return sendLines(channelPath, lines, owner);
}

TimelineReloadServer::TimelineReloadServer(QStringList showNames, QObject *parent)
    : QObject(parent), m_showNames(std::move(showNames))
{
    // The socket file is made readable and writable by this user only.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &TimelineReloadServer::accept);
}

bool TimelineReloadServer::listen(const QString &channelPath, uid_t owner)
{
    // Ask first: listening with access options would silently take the name
    // over from a widget that runs.
    return !isHeldByUser(channelPath, waitTime, owner) && clearSocketPath(channelPath) && m_server.listen(channelPath);
}

void TimelineReloadServer::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The timer is tied to the socket, so it is dropped with the socket when the client leaves
        // first.
        QTimer::singleShot(maxMilliseconds, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A receiver of an emitted signal, or an abort, can delete the socket; the guard stops
            // the loop then.
            QPointer<QLocalSocket> guard(socket);
            // Read only complete lines, and never more than allowed in all.
            while (guard && socket->canReadLine()) {
                const QByteArray line = socket->readLine(maxBytes + 1);
                // A line longer than the limit comes back cut, without its newline, and ends the
                // connection.
                if (!line.endsWith('\n')) {
                    socket->abort();
                    return;
                }
                const QByteArray text = line.chopped(1);
                // E.g. "reload\n" is 7 bytes: nine of them make 63 and pass, while a tenth makes
                // 70 and is dropped before it is emitted.
                const int read = socket->property("bytesRead").toInt() + int(line.size());
                socket->setProperty("bytesRead", read);
                if (read > maxBytes) {
                    socket->abort();
                    return;
                }
                if (text == "reload") {
                    Q_EMIT reloadRequested();
                } else if (text.startsWith("show ") && m_showNames.contains(QString::fromUtf8(text.mid(5)))) {
                    Q_EMIT showRequested(QString::fromUtf8(text.mid(5)));
                } else {
                    socket->abort();
                    return;
                }
            }
            // A partial line still waiting counts too, so a client cannot park more than the limit
            // unread.
            if (guard && socket->property("bytesRead").toInt() + socket->bytesAvailable() > maxBytes)
                socket->abort();
        });
    }
}

} // namespace platform
