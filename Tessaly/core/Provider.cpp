#include "Tessaly/core/Provider.h"

#include "Tessaly/core/WidgetData.h"
#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/TokenStore.h"

#include <QCoroSignal>

namespace tessaly {

using namespace vandrel;

namespace {

// The race is held by value: it outlives this request even when the
// provider that started it is gone.
QCoro::Task<Timeline> refreshAndBuild(WidgetFamily family, std::chrono::milliseconds limit, Provider::Clock clock,
                                      QTimeZone zone, std::shared_ptr<SyncRace> race)
{
    const bool stale = EventStore::isCacheStale(EventStore::modificationDate(), clock());
    if (GoogleToken::readKeychain().kind != GoogleToken::KeychainRead::Kind::Missing
        && !GoogleToken::isFreshInstall() && stale)
        co_await race->join(limit);
    co_return buildTimeline(family, clock(), zone);
}

} // namespace

QCoro::Task<> SyncRace::join(std::chrono::milliseconds limit)
{
    if (m_running) {
        co_await qCoro(this, &SyncRace::ended);
        co_return;
    }
    m_running = true;
    const bool saved = co_await CalendarSync::syncCacheWithin(limit);
    m_running = false;
    Q_EMIT ended(saved);
}

Provider::Provider(std::chrono::milliseconds raceLimit, Clock clock, std::optional<QTimeZone> zone)
    : m_raceLimit(raceLimit)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_zone(zone.value_or(systemZone()))
    , m_race(std::make_shared<SyncRace>())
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
    return refreshAndBuild(family, m_raceLimit, m_clock, m_zone, m_race);
}

} // namespace tessaly
