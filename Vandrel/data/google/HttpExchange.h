#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include <QCoroTask>

#include <QList>
#include <QPointer>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace vandrel {

// How long a Google request may go without any progress before it is given up.
inline constexpr std::chrono::seconds requestTimeout{15};

// An HTTP answer. status 0: an answer that carried no HTTP status.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

// Sends one request through this thread's network access and waits for the
// answer. Redirects are not followed. Any HTTP status is an answer; a request
// that gets none (no connection, our time-out, a cancel) throws NetworkError.
QCoro::Task<HttpAnswer> exchange(QNetworkRequest request, QByteArray method, QByteArray body = {});

// The requests of one operation (a sync), so that it can be given up alone.
// Whatever an operation sends while its scope is current, directly or from a
// coroutine resumed by one of its own answers, belongs to it. cancel() aborts
// the pending reply and makes every later request of the scope fail at once
// with a cancelled NetworkError; other operations' requests go on.
class RequestScope
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

    // The scope new requests of this thread join; none outside any operation.
    static std::shared_ptr<RequestScope> current();

    // An operation's last step leaves its scope this way, so that whoever
    // awaits the operation goes on outside it.
    static void leave();

    // Makes `scope` current for the synchronous stretch of its lifetime.
    class Entered
    {
    public:
        explicit Entered(std::shared_ptr<RequestScope> scope);
        ~Entered();
        Entered(const Entered &) = delete;
        Entered &operator=(const Entered &) = delete;

    private:
        std::shared_ptr<RequestScope> m_previous;
    };

private:
    friend QCoro::Task<HttpAnswer> exchange(QNetworkRequest, QByteArray, QByteArray);
    void add(QNetworkReply *reply);

    QList<QPointer<QNetworkReply>> m_pending;
    bool m_cancelled = false;
};

// Gives up every request of this thread that is still waiting; each fails
// with a cancelled NetworkError.
void abortPendingRequests();

// The thread's one long-lived network access manager. When the application
// object (or the thread) ends, requests still waiting are aborted, failing as
// cancelled, and their replies released before the manager goes.
QNetworkAccessManager &networkAccess();

} // namespace vandrel
