#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>

#include <sys/types.h>
#include <unistd.h>

class QLocalServer;

// One running copy of a program per user and session: the first copy listens
// on a local socket in a private folder of the user (see UserSockets.h); a
// later copy hands its message over and ends. A socket left behind by a copy
// that crashed, or anything else left at its name, does not stop a new start.
namespace platform {

// What became of a message for the running copy.
enum class HandOver {
    Taken,    // a running copy took it
    NoCopy,   // no copy of this user listens: this start is the first
    NoAnswer, // a copy holds the socket but did not take the message in time
    TooLong,  // longer than a copy takes; nothing was sent
};

// How long a later start waits for the running copy, which may be busy.
inline constexpr std::chrono::milliseconds handOverDeadline{5000};

// Sends `message` (one line, without its newline) to the copy listening at
// `path`, run by `owner`; a listener of another user is no copy of ours. A
// copy that drops the message unanswered is on its way out: the message is
// sent again until `deadline`, and with no copy left this start is the first.
HandOver handOverToRunningInstance(const QString &path, const QByteArray &message,
                                   std::chrono::milliseconds deadline = handOverDeadline, uid_t owner = ::geteuid());

class SingleInstanceServer : public QObject
{
    Q_OBJECT
public:
    // Longest message taken, in bytes without its newline; anything longer
    // is refused.
    static constexpr qsizetype maxMessageSize = 4096;

    enum class Listen {
        Listening,
        CopyRunning, // a copy of `owner` holds the socket (it may not answer)
        Failed,      // the socket could not be made
    };

    // Copies run by `owner` are the ones that count as running.
    explicit SingleInstanceServer(QString path, uid_t owner = ::geteuid(), QObject *parent = nullptr);
    ~SingleInstanceServer() override;

    // Starts listening in place of whatever holds the name without a copy
    // of `owner` behind it.
    Listen listen();
    // Takes no more messages: the name is freed, and a message not yet
    // answered is dropped, so that its sender tries again and, finding no
    // copy, runs as the first.
    void stopListening();
    QString path() const { return m_path; }

Q_SIGNALS:
    // One whole message from a later copy (one line, without its newline).
    void messageReceived(const QByteArray &message);

private:
    void acceptPending();

    QString m_path;
    uid_t m_owner;
    QLocalServer *m_server = nullptr;
};

} // namespace platform
