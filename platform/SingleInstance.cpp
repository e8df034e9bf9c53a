/*
 * Passes one line from a later start to the copy that already runs for the same user, over a local
 * socket, and lets the running copy take such lines. The sender connects, writes the line with a
 * newline and waits for "ok"; when the connection closes with no answer, it pauses and tries again
 * until its deadline runs out. The server first checks whether a copy of its owner holds the path,
 * clears the path if not, then listens, reads one line from each connection and answers "ok"
 * before it emits the message.
 */
#include "platform/SingleInstance.h"

#include "platform/UserSockets.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <optional>

namespace platform {

namespace {

// How long an accepted connection may take to deliver its line before it is aborted.
constexpr int readTimeoutMs = 2000;
// A copy that holds the socket answers a connection at once, even while busy.
constexpr std::chrono::milliseconds probeTimeout{500};
// Between the tries of a message that a copy on its way out dropped.
constexpr std::chrono::milliseconds retryPause{50};

// What became of one try; none when the copy closed the connection without
// an answer.
std::optional<HandOver> sendOnce(const QString &path, const QByteArray &message, const QDeadlineTimer &timer,
                                 uid_t owner)
{
    QLocalSocket socket;
    // Each try gets only what is left of the overall deadline, so retries never stretch it.
    switch (connectToListener(socket, path, std::chrono::milliseconds(timer.remainingTime()), owner)) {
    case Listener::None:
    case Listener::Foreign:
        // Nothing listening and a listener of another user both mean that this start runs as the
        // first.
        return HandOver::NoCopy;
    case Listener::Busy:
        return HandOver::NoAnswer;
    case Listener::Ours:
        break;
    }
    socket.write(message + '\n');
    if (!socket.waitForBytesWritten(int(timer.remainingTime())))
        return socket.state() == QLocalSocket::UnconnectedState ? std::nullopt : std::optional(HandOver::NoAnswer);
    while (!socket.canReadLine()) {
        if (timer.hasExpired())
            return HandOver::NoAnswer;
        if (!socket.waitForReadyRead(int(timer.remainingTime()))) {
            // The wait can fail because the peer closed right after answering; a whole line
            // already buffered still counts.
            if (socket.canReadLine())
                break;
            return socket.state() == QLocalSocket::UnconnectedState ? std::nullopt
                                                                    : std::optional(HandOver::NoAnswer);
        }
    }
    // Any reply other than the line "ok" counts as not taken.
    return socket.readLine().trimmed() == "ok" ? HandOver::Taken : HandOver::NoAnswer;
}

} // namespace

HandOver handOverToRunningInstance(const QString &path, const QByteArray &message, std::chrono::milliseconds deadline,
                                   uid_t owner)
{
    // Checked before any connection is made, against the same limit the server applies, so nothing
    // is sent.
    if (message.size() > SingleInstanceServer::maxMessageSize)
        return HandOver::TooLong;
    const QDeadlineTimer timer(deadline);
    while (true) {
        const std::optional<HandOver> result = sendOnce(path, message, timer, owner);
        if (result)
            return *result;
        if (timer.hasExpired())
            return HandOver::NoAnswer;
        // Only a dropped connection loops, e.g. with the default 5000 ms and a copy that keeps
        // dropping, tries repeat about every 50 ms plus their own time until the deadline, which
        // then gives NoAnswer.
        QThread::msleep(static_cast<unsigned long>(retryPause.count()));
    }
}

SingleInstanceServer::SingleInstanceServer(QString path, uid_t owner, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_owner(owner)
{
}

SingleInstanceServer::~SingleInstanceServer()
{
    if (m_server)
        m_server->close();
}

SingleInstanceServer::Listen SingleInstanceServer::listen()
{
    // A path held by a copy of the owner is left alone, even when that copy does not answer within
    // the probe time.
    if (isHeldByUser(m_path, probeTimeout, m_owner))
        return Listen::CopyRunning;
    // A crashed copy's socket, or anything else in its place.
    if (!clearSocketPath(m_path))
        return Listen::Failed;
    m_server = new QLocalServer(this);
    // Limits the socket to its user, before setPermissions narrows the file to owner read and
    // write.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        // Deleted at once, so m_server stays null, which is what stopListening and the destructor
        // check.
        delete m_server;
        m_server = nullptr;
        return Listen::Failed;
    }
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceServer::acceptPending);
    return Listen::Listening;
}

void SingleInstanceServer::stopListening()
{
    if (!m_server)
        return;
    m_server->close();
    // Accepted sockets are children of the server; aborting them first closes each connection with
    // no answer, so its sender tries again.
    for (QLocalSocket *socket : m_server->findChildren<QLocalSocket *>())
        socket->abort();
    delete m_server;
    m_server = nullptr;
}

void SingleInstanceServer::acceptPending()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself once disconnected, after an answer or after an abort.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its line is dropped.
        QTimer::singleShot(readTimeoutMs, socket, [socket] { socket->abort(); });
        const auto readLine = [this, socket] {
            if (!socket->canReadLine()) {
                // Buffered bytes beyond the limit with no newline yet can never become a message,
                // so the connection is cut off early.
                if (socket->bytesAvailable() > maxMessageSize)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(maxMessageSize + 2);
            // A line longer than the limit comes back without its newline and is refused, e.g.
            // 5000 bytes before the newline.
            if (!line.endsWith('\n')) {
                socket->abort();
                return;
            }
            // The answer goes out and the connection closes before the signal, so the sender is
            // released even when a handler runs long.
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            Q_EMIT messageReceived(line.chopped(1));
        };
        connect(socket, &QLocalSocket::readyRead, this, readLine);
        // The line may have come before the connection was taken.
        if (socket->bytesAvailable() > 0)
            readLine();
    }
}

} // namespace platform
