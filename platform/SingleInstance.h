#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;

// One running copy of a program per user and session: the first copy listens
// on a user-private local socket; a later copy hands its message over and
// ends. A socket left behind by a copy that crashed does not stop a new start.
namespace platform {

// `$XDG_RUNTIME_DIR/<name>.instance`, or `<fallbackFolder>/<name>.instance`
// when there is no runtime folder.
QString instanceSocketPath(const QString &name, const QString &fallbackFolder);

// Sends `message` to the copy listening at `path`; true when it took it (it
// answers "ok"), within `timeoutMs`. False when nobody listens.
bool handOverToRunningInstance(const QString &path, const QByteArray &message, int timeoutMs = 2000);

class SingleInstanceServer : public QObject
{
    Q_OBJECT
public:
    // Longest message taken; anything longer is refused.
    static constexpr qsizetype maxMessageSize = 4096;

    explicit SingleInstanceServer(QString path, QObject *parent = nullptr);
    ~SingleInstanceServer() override;

    // Starts listening; removes a socket file no copy answers on. False when
    // another copy answers there, or the socket cannot be made.
    bool listen();
    QString path() const { return m_path; }

Q_SIGNALS:
    // One whole message from a later copy (one line, without its newline).
    void messageReceived(const QByteArray &message);

private:
    void acceptPending();

    QString m_path;
    QLocalServer *m_server = nullptr;
};

} // namespace platform
