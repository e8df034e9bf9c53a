#include "Vandrel/data/google/BackgroundSync.h"

#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/GoogleRead.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/TokenStore.h"

#include <QCoroSignal>
#include <QDebug>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace vandrel::CalendarSync {

namespace {

void printFailure(const QString &what)
{
    qWarning().noquote() << QStringLiteral("CalendarSync failed: ") + what;
}

QCoro::Task<bool> syncSteps(std::shared_ptr<RequestScope> scope)
{
    if (GoogleToken::isFreshInstall())
        co_return false;

    CalendarService::WindowFetch fetch;
    try {
        const QString token = co_await GoogleToken::accessToken();
        fetch = co_await CalendarService::fetchAll(token, windowDays);
    } catch (const std::exception &failure) {
        printFailure(describe(failure));
        co_return false;
    } catch (...) {
        printFailure(QStringLiteral("unknown error"));
        co_return false;
    }
    // A cancel that a partial read swallowed (one calendar, the tasks) still
    // stops the save: part of the window must never replace the cache.
    if (scope && scope->isCancelled()) {
        printFailure(NetworkError(NetworkError::Kind::Cancelled, QNetworkReply::OperationCanceledError,
                                  QStringLiteral("Operation canceled"))
                         .describe());
        co_return false;
    }
    co_return storeFetch(fetch).outcome != EventStore::FetchSaveOutcome::Failed;
}

QCoro::Task<bool> runSync(std::shared_ptr<RequestScope> scope)
{
    const bool saved = co_await syncSteps(std::move(scope));
    RequestScope::leave();
    co_return saved;
}

// Which side of a race has ended.
class RaceState : public QObject
{
    Q_OBJECT
public:
    std::optional<bool> saved; // once the sync has ended
    bool limitReached = false;

    void endSync(bool result)
    {
        saved = result;
        Q_EMIT changed();
    }
    void reachLimit()
    {
        limitReached = true;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void changed();
};

QCoro::Task<> watchSync(QCoro::Task<bool> sync, QPointer<RaceState> state)
{
    const bool saved = co_await std::move(sync);
    if (state)
        state->endSync(saved);
}

} // namespace

EventStore::FetchSave storeFetch(const CalendarService::WindowFetch &fetch)
{
    return EventStore::saveFetched(fetch.began, [&fetch](const QList<CalendarEvent> &cached) {
        return CalendarService::withUnreadSources(fetch, cached);
    });
}

QCoro::Task<bool> syncCache(std::shared_ptr<RequestScope> scope)
{
    // The task starts at once: its first request goes out inside the scope.
    const RequestScope::Entered entered(scope);
    return runSync(std::move(scope));
}

// The first of the sync and the time limit to end wins; the other is given
// up. The race's objects live on the heap and go with deleteLater(): this
// coroutine resumes inside their signals.
QCoro::Task<bool> syncCacheWithin(std::chrono::milliseconds limit)
{
    auto *state = new RaceState;
    auto *timer = new QTimer(state);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, state, &RaceState::reachLimit);

    const auto scope = std::make_shared<RequestScope>();
    QCoro::Task<> watcher = watchSync(syncCache(scope), state);
    if (!state->saved) {
        timer->start(limit);
        co_await qCoro(state, &RaceState::changed);
    }
    timer->stop();
    if (!state->saved) {
        scope->cancel();
        if (!state->saved)
            co_await qCoro(state, &RaceState::changed);
    }
    co_await std::move(watcher);
    const bool saved = state->saved.value_or(false);
    state->deleteLater();
    co_return saved;
}

} // namespace vandrel::CalendarSync

#include "BackgroundSync.moc"
