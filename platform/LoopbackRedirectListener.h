#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <chrono>

class QTcpSocket;

namespace platform {

// Receives the one redirect that ends an OAuth sign-in in the system browser
// (the loopback redirect of installed applications). It listens on 127.0.0.1
// at a free port and counts only a GET of "/" whose `state` equals the
// expected one (with a `code`, an `error` or neither); anything else is
// answered with an error status and the wait goes on. The first such request
// gets a page telling the user to close the tab (and whether the sign-in was
// cancelled), and the listener closes; every answer is handed over whole,
// also when the listener is deleted right after it.
// It holds at most `maxConnections` unanswered connections and closes one
// that has not sent its whole request head in time. Nothing of the requests
// is logged.
class LoopbackRedirectListener : public QObject
{
    Q_OBJECT
public:
    using QueryItems = QList<QPair<QString, QString>>;

    // Unanswered connections held at once; a newer one drops the one that
    // has been quiet longest.
    static constexpr int maxConnections = 16;
    // A connection must send its whole request head within this time.
    static constexpr std::chrono::milliseconds defaultHeadTimeout{5000};

    explicit LoopbackRedirectListener(QString expectedState, QObject *parent = nullptr);
    ~LoopbackRedirectListener() override;

    // Binds 127.0.0.1 at a free port; false when that fails (see errorString()).
    bool listen();
    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>/"
    QUrl redirectUri() const;
    QString errorString() const;

    void setHeadTimeout(std::chrono::milliseconds timeout) { m_headTimeout = timeout; }
    int unansweredConnections() const { return int(m_pending.size()); }

    // Stops listening and drops every connection that has not been answered.
    void close();

    // The query items of `target` ("/?a=1&b=2"), decoded ("+" is a space), in order.
    static QueryItems queryItems(const QByteArray &target);
    // Equality whose time does not depend on where the two first differ.
    static bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

Q_SIGNALS:
    // The accepted callback's query items; the listener is already closed
    // and its answer sent, so a receiver may delete it.
    void callbackReceived(const platform::LoopbackRedirectListener::QueryItems &items);

private:
    struct Answer;
    // An unanswered connection: what it sent so far, and when it last sent
    // anything (a count of events, not a time).
    struct Pending {
        QByteArray received;
        quint64 lastActivity = 0;
    };

    void acceptConnections();
    QTcpSocket *quietestConnection() const;
    void drop(QTcpSocket *socket);
    void readRequest(QTcpSocket *socket);
    Answer answerFor(const QByteArray &head, QueryItems *accepted) const;
    void respond(QTcpSocket *socket, const Answer &answer);

    QString m_expectedState;
    std::chrono::milliseconds m_headTimeout = defaultHeadTimeout;
    QTcpServer m_server;
    QHash<QTcpSocket *, Pending> m_pending; // unanswered connections
    quint64 m_activity = 0;
};

} // namespace platform
