#include "Vandrel/data/google/BackgroundSync.h"

#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/GoogleRead.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/TokenStore.h"

#include <QCoroFuture>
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

QCoro::Task<Outcome> syncSteps(std::shared_ptr<RequestScope> scope)
{
    if (GoogleToken::isFreshInstall())
        co_return Outcome::Failed;

    CalendarService::WindowFetch fetch;
    try {
        fetch = co_await CalendarService::fetchWindow(windowDays);
    } catch (const std::exception &failure) {
        printFailure(describe(failure));
        co_return Outcome::Failed;
    } catch (...) {
        printFailure(QStringLiteral("unknown error"));
        co_return Outcome::Failed;
    }
    // A cancel that a partial read swallowed (one calendar, the tasks) still
    // stops the save: part of the window must never replace the cache.
    if (scope && scope->isCancelled()) {
        printFailure(NetworkError(NetworkError::Kind::Cancelled, QNetworkReply::OperationCanceledError,
                                  QStringLiteral("Operation canceled"))
                         .describe());
        co_return Outcome::Failed;
    }
    const EventStore::FetchSave stored = co_await storeFetch(std::move(fetch));
    co_return stored.outcome;
}

QCoro::Task<Outcome> runSync(std::shared_ptr<RequestScope> scope)
{
    const Outcome outcome = co_await syncSteps(std::move(scope));
    RequestScope::leave();
    co_return outcome;
}

// Which side of a race has ended.
class RaceState : public QObject
{
    Q_OBJECT
public:
    std::optional<Outcome> outcome; // once the sync has ended
    bool limitReached = false;

    void endSync(Outcome result)
    {
        outcome = result;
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

QCoro::Task<> watchSync(QCoro::Task<Outcome> sync, QPointer<RaceState> state)
{
    const Outcome outcome = co_await std::move(sync);
    if (state)
        state->endSync(outcome);
}

} // namespace

QCoro::Task<EventStore::FetchSave> storeFetch(CalendarService::WindowFetch fetch)
{
    const std::optional<QString> email = fetch.accountEmail;
    const QDateTime began = fetch.began;
    const auto compose = [fetch = std::move(fetch)](const QList<CalendarEvent> &cached) {
        return CalendarService::withUnreadSources(fetch, cached);
    };
    const QFuture<EventStore::FetchSave> saving = EventStore::saveFetchedInBackground(began, compose);
    EventStore::FetchSave saved = co_await saving;
    // A sign-out deletes the token first: what a fetch that outlived it
    // learnt of the account is not written back.
    if (saved.outcome == Outcome::Saved
        && GoogleToken::readKeychain().kind == GoogleToken::KeychainRead::Kind::Found)
        GoogleToken::saveAccountEmail(email);
    co_return saved;
}

QCoro::Task<Outcome> syncCache(std::shared_ptr<RequestScope> scope)
{
    // The task starts at once: its first request goes out inside the scope.
    const RequestScope::Entered entered(scope);
    return runSync(std::move(scope));
}

// The first of the sync and the time limit to end wins; the other is given
// up. The race's objects live on the heap and go with deleteLater(): this
// coroutine resumes inside their signals.
QCoro::Task<Outcome> syncCacheWithin(std::chrono::milliseconds limit)
{
    auto *state = new RaceState;
    auto *timer = new QTimer(state);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, state, &RaceState::reachLimit);

    const auto scope = std::make_shared<RequestScope>();
    QCoro::Task<> watcher = watchSync(syncCache(scope), state);
    if (!state->outcome) {
        timer->start(limit);
        co_await qCoro(state, &RaceState::changed);
    }
    timer->stop();
    if (!state->outcome) {
        scope->cancel();
        if (!state->outcome)
            co_await qCoro(state, &RaceState::changed);
    }
    co_await std::move(watcher);
    const Outcome outcome = state->outcome.value_or(Outcome::Failed);
    state->deleteLater();
    co_return outcome;
}

} // namespace vandrel::CalendarSync

#include "BackgroundSync.moc"
