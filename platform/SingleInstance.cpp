#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace platform {

namespace {

constexpr int readTimeoutMs = 2000;

} // namespace

QString instanceSocketPath(const QString &name, const QString &fallbackFolder)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = fallbackFolder;
    return QDir(folder).filePath(name + QStringLiteral(".instance"));
}

bool handOverToRunningInstance(const QString &path, const QByteArray &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

SingleInstanceServer::SingleInstanceServer(QString path, QObject *parent)
    : QObject(parent), m_path(std::move(path))
{
}

SingleInstanceServer::~SingleInstanceServer()
{
    if (m_server)
        m_server->close();
}

bool SingleInstanceServer::listen()
{
    // A socket file nobody answers on is a crashed copy's: take its place.
    {
        QLocalSocket probe;
        probe.connectToServer(m_path);
        if (probe.waitForConnected(500))
            return false;
    }
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceServer::acceptPending);
    return true;
}

void SingleInstanceServer::acceptPending()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its line is dropped.
        QTimer::singleShot(readTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > maxMessageSize)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(maxMessageSize + 2);
            if (!line.endsWith('\n')) {
                socket->abort();
                return;
            }
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            Q_EMIT messageReceived(line.chopped(1));
        });
    }
}

} // namespace platform
