#include "Vandrel/data/google/HttpExchange.h"

#include "Vandrel/data/google/GoogleErrors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <coroutine>

namespace vandrel {

namespace {

// Gives a reply up after a stretch without progress. It belongs to the reply,
// so the timer outlives an abort() that finishes the waiting coroutine from
// inside the timer's own signal.
class InactivityGuard : public QObject
{
public:
    explicit InactivityGuard(QNetworkReply *reply) : QObject(reply), m_reply(reply)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &InactivityGuard::check);
        connect(reply, &QNetworkReply::uploadProgress, this, &InactivityGuard::restart);
        connect(reply, &QNetworkReply::downloadProgress, this, &InactivityGuard::restart);
        connect(reply, &QNetworkReply::metaDataChanged, this, &InactivityGuard::restart);
        connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);
        restart();
    }

    bool timedOut() const { return m_timedOut; }

private:
    void restart()
    {
        m_deadline.setRemainingTime(requestTimeout, Qt::PreciseTimer);
        m_timer.start(requestTimeout);
    }

    // Qt's timers may fire a little early; the deadline is what counts.
    void check()
    {
        if (!m_deadline.hasExpired()) {
            m_timer.start(std::chrono::milliseconds(m_deadline.remainingTime() + 1));
            return;
        }
        m_timedOut = true;
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    QTimer m_timer;
    QDeadlineTimer m_deadline;
    bool m_timedOut = false;
};

thread_local std::shared_ptr<RequestScope> currentScope;

// Waits for a reply's end and resumes the waiting coroutine inside the scope
// the request was sent in, so that what it sends next belongs to that scope.
struct ReplyFinished {
    QNetworkReply *reply;
    std::shared_ptr<RequestScope> scope;

    bool await_ready() const { return reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        QObject::connect(
            reply, &QNetworkReply::finished, reply,
            [waiting, scope = scope] {
                const RequestScope::Entered entered(scope);
                waiting.resume();
            },
            Qt::SingleShotConnection);
    }
    void await_resume() const {}
};

// Errors of the connection itself (and of a proxy): no HTTP answer arrived,
// or it was cut off, even when a status line had been read.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

QNetworkReply *startRequest(const QNetworkRequest &request, const QByteArray &method, const QByteArray &body)
{
    // A custom request always carries a body device, and with it a Content-Length.
    if (body.isEmpty() && method == "GET")
        return networkAccess().get(request);
    if (body.isEmpty() && method == "DELETE")
        return networkAccess().deleteResource(request);
    return networkAccess().sendCustomRequest(request, method, body);
}

thread_local QPointer<QNetworkAccessManager> threadManager;

// Aborts the replies of `manager` still running; whether there were any.
bool abortRunning(QNetworkAccessManager &manager)
{
    const auto replies = manager.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    bool aborted = false;
    for (const QPointer<QNetworkReply> reply : replies) {
        // An abort resumes the waiting coroutine, which may delete others.
        if (reply && reply->isRunning()) {
            reply->abort();
            aborted = true;
        }
    }
    return aborted;
}

// Ends every request still waiting on `manager` (each fails as cancelled, so
// its coroutine runs to its end and frees what it holds) and deletes its
// replies, whose deleteLater no event loop will run any more.
void releaseReplies(QNetworkAccessManager *manager)
{
    // An aborted request's caller may start another; a few rounds end those too.
    for (int round = 0; round < 3 && abortRunning(*manager); ++round) {
    }
    qDeleteAll(manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly));
}

// Before the application object takes its children down, while everything
// a resumed request may touch is still there.
void releaseMainThreadManager()
{
    if (QNetworkAccessManager *manager = threadManager.data()) {
        releaseReplies(manager);
        delete manager;
    }
}

} // namespace

QNetworkAccessManager &networkAccess()
{
    if (!threadManager) {
        auto *manager = new QNetworkAccessManager;
        threadManager = manager;
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread()) {
            manager->setParent(app);
            qAddPostRoutine(releaseMainThreadManager);
        } else {
            QObject::connect(QThread::currentThread(), &QThread::finished, manager, [manager] {
                releaseReplies(manager);
                manager->deleteLater();
            });
        }
    }
    return *threadManager;
}

void abortPendingRequests()
{
    abortRunning(networkAccess());
}

std::shared_ptr<RequestScope> RequestScope::current()
{
    return currentScope;
}

void RequestScope::leave()
{
    currentScope.reset();
}

RequestScope::Entered::Entered(std::shared_ptr<RequestScope> scope) : m_previous(std::move(currentScope))
{
    currentScope = std::move(scope);
}

RequestScope::Entered::~Entered()
{
    currentScope = std::move(m_previous);
}

void RequestScope::add(QNetworkReply *reply)
{
    m_pending.removeIf([](const QPointer<QNetworkReply> &kept) { return !kept || kept->isFinished(); });
    m_pending.append(reply);
}

void RequestScope::cancel()
{
    m_cancelled = true;
    const auto pending = std::exchange(m_pending, {});
    for (const QPointer<QNetworkReply> &reply : pending) {
        if (reply && reply->isRunning())
            reply->abort();
    }
}

QCoro::Task<HttpAnswer> exchange(QNetworkRequest request, QByteArray method, QByteArray body)
{
    const std::shared_ptr<RequestScope> scope = RequestScope::current();
    if (scope && scope->isCancelled())
        throw NetworkError(NetworkError::Kind::Cancelled, QNetworkReply::OperationCanceledError,
                           QStringLiteral("Operation canceled"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = startRequest(request, method, body);
    const auto *guard = new InactivityGuard(reply);
    if (scope)
        scope->add(reply);

    // A named awaiter: g++ 12 may destroy a temporary's members twice in a co_await.
    ReplyFinished finished{reply, scope};
    co_await finished;

    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(reply->error()) || (!status.isValid() && reply->error() != QNetworkReply::NoError))
        throw NetworkError::fromReply(reply->error(), reply->errorString(), guard->timedOut());
    co_return HttpAnswer{status.isValid() ? status.toInt() : 0, reply->readAll()};
}

} // namespace vandrel
