#include "Vandrel/data/BackgroundSync.h"

#include "Vandrel/data/Error.h"
#include "Vandrel/data/EventCache.h"
#include "Vandrel/data/GoogleErrors.h"
#include "Vandrel/data/GoogleRead.h"
#include "Vandrel/data/GoogleToken.h"
#include "Vandrel/data/TokenStore.h"

#include <QDebug>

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

    QList<CalendarEvent> items;
    try {
        const QString token = co_await GoogleToken::accessToken();
        items = co_await CalendarService::fetchAll(token, windowDays);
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
    co_return EventStore::save(items);
}

QCoro::Task<bool> runSync(std::shared_ptr<RequestScope> scope)
{
    const bool saved = co_await syncSteps(std::move(scope));
    RequestScope::leave();
    co_return saved;
}

} // namespace

QCoro::Task<bool> syncCache(std::shared_ptr<RequestScope> scope)
{
    // The task starts at once: its first request goes out inside the scope.
    const RequestScope::Entered entered(scope);
    return runSync(std::move(scope));
}

} // namespace vandrel::CalendarSync
