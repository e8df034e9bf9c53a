#include "Tessaly/core/Provider.h"

#include "Tessaly/core/WidgetData.h"
#include "Vandrel/data/BackgroundSync.h"
#include "Vandrel/data/EventCache.h"
#include "Vandrel/data/TokenStore.h"

namespace tessaly {

using namespace vandrel;

namespace {

QCoro::Task<Timeline> refreshAndBuild(WidgetFamily family, std::chrono::milliseconds limit, Provider::Clock clock,
                                      QTimeZone zone)
{
    const bool stale = EventStore::isCacheStale(EventStore::modificationDate(), clock());
    if (GoogleToken::readKeychain().kind != GoogleToken::KeychainRead::Kind::Missing
        && !GoogleToken::isFreshInstall() && stale)
        co_await CalendarSync::syncCacheWithin(limit);
    co_return buildTimeline(family, clock(), zone);
}

} // namespace

Provider::Provider(std::chrono::milliseconds raceLimit, Clock clock, std::optional<QTimeZone> zone)
    : m_raceLimit(raceLimit)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_zone(zone.value_or(systemZone()))
{
}

QDateTime Provider::now() const
{
    return m_clock().toTimeZone(m_zone);
}

CalendarEntry Provider::placeholder() const
{
    const QDateTime date = now();
    return CalendarEntry{date, sampleEvents(date, m_zone), true};
}

CalendarEntry Provider::snapshot() const
{
    const QDateTime date = now();
    return CalendarEntry{date, loadWidgetEvents(date, m_zone), widgetSignedIn()};
}

QCoro::Task<Timeline> Provider::refreshAndBuildTimeline(WidgetFamily family) const
{
    // By value: the coroutine must not lean on this provider after it suspends.
    return refreshAndBuild(family, m_raceLimit, m_clock, m_zone);
}

} // namespace tessaly
