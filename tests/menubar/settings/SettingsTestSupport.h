#pragma once

// Small fixtures of the Settings tests: a home of their own, and a widget
// that counts the reload requests it receives.

#include "Vandrel/data/store/SessionSockets.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace settingstest {

// Points the data, configuration and runtime folders into a temporary folder.
// The runtime folder is private, as a session's is: the sockets live there,
// not in a fallback folder whose longer path may pass a socket's limit.
class TempHome
{
public:
    TempHome()
    {
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = m_dir.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            qputenv(name, folder.toUtf8());
        }
        QFile::setPermissions(m_dir.filePath(QStringLiteral("XDG_RUNTIME_DIR")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
};

// Stands in for a running widget on the reload channel.
class ReloadCounter
{
public:
    ReloadCounter()
    {
        const QString channel = vandrel::timelineChannelPath().value_or(QString());
        QLocalServer::removeServer(channel);
        m_server.listen(channel);
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
            while (QLocalSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    m_received += socket->readAll();
                });
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool isListening() const { return m_server.isListening(); }
    // The reloads received so far, after the event loop had a moment to read them.
    int count()
    {
        QTest::qWait(100);
        return int(m_received.count("reload\n"));
    }

private:
    QLocalServer m_server;
    QByteArray m_received;
};

} // namespace settingstest
