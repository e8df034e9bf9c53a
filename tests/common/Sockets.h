#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>

namespace sockettest {

// Whether nothing listens on `port` of the loopback address any more.
inline bool refusesConnections(quint16 port)
{
    QTcpSocket socket;
    QSignalSpy failed(&socket, &QTcpSocket::errorOccurred);
    socket.connectToHost(QHostAddress::LocalHost, port);
    failed.wait(3000);
    return socket.error() == QAbstractSocket::ConnectionRefusedError;
}

} // namespace sockettest
