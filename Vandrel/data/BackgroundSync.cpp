#include "Vandrel/data/BackgroundSync.h"

#include "Vandrel/data/Error.h"
#include "Vandrel/data/EventCache.h"
#include "Vandrel/data/GoogleRead.h"
#include "Vandrel/data/GoogleToken.h"
#include "Vandrel/data/TokenStore.h"

#include <QDebug>

namespace vandrel::CalendarSync {

QCoro::Task<bool> syncCache()
{
    if (GoogleToken::isFreshInstall())
        co_return false;

    QList<CalendarEvent> items;
    try {
        const QString token = co_await GoogleToken::accessToken();
        items = co_await CalendarService::fetchAll(token, windowDays);
    } catch (const std::exception &failure) {
        qWarning().noquote() << QStringLiteral("CalendarSync failed: ") + describe(failure);
        co_return false;
    } catch (...) {
        qWarning().noquote() << QStringLiteral("CalendarSync failed: unknown error");
        co_return false;
    }
    co_return EventStore::save(items);
}

} // namespace vandrel::CalendarSync
