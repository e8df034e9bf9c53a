#include "Tessaly/core/Provider.h"

#include "Tessaly/core/WidgetData.h"
#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/local/LocalItemsMemo.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/TokenStore.h"

#include <QCoroSignal>
#include <QTimer>

namespace tessaly {

using namespace vandrel;

namespace {

// The race is held by value: it outlives this request even when the
// provider that started it is gone.
QCoro::Task<Timeline> refreshAndBuild(WidgetFamily family, std::chrono::milliseconds limit, Provider::Clock clock,
                                      QTimeZone zone, std::shared_ptr<SyncRace> race, std::shared_ptr<LoadRound> round,
                                      std::shared_ptr<LocalItemsMemo> local)
{
    const bool stale = EventStore::isCacheStale(EventStore::modificationDate(), clock());
    if (widgetSignedIn() && stale)
        co_await race->join(limit);
    const WidgetLoadSettings settings = WidgetLoadSettings::read();
    const QDateTime now = clock();
    const WidgetItems loaded = round->take([settings, now, zone, local] {
        return WidgetItems{loadWidgetEvents(now, zone, settings, *local), settings.signedIn};
    });
    co_return makeTimeline(family, loaded.items, loaded.signedIn, clock(), zone);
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

WidgetItems LoadRound::take(const Load &load)
{
    if (!m_loaded) {
        m_loaded = load();
        QTimer::singleShot(0, this, [this] { m_loaded.reset(); });
    }
    return *m_loaded;
}

Provider::Provider(std::chrono::milliseconds raceLimit, Clock clock, std::optional<QTimeZone> zone)
    : m_raceLimit(raceLimit)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_zone(zone.value_or(systemZone()))
    , m_race(std::make_shared<SyncRace>())
    , m_round(std::make_shared<LoadRound>())
    , m_local(std::make_shared<LocalItemsMemo>())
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
    const WidgetLoadSettings settings = WidgetLoadSettings::read();
    return CalendarEntry{date, loadWidgetEvents(date, m_zone, settings, *m_local), settings.signedIn};
}

QCoro::Task<Timeline> Provider::refreshAndBuildTimeline(WidgetFamily family) const
{
    // By value: the coroutine must not lean on this provider after it suspends.
    return refreshAndBuild(family, m_raceLimit, m_clock, m_zone, m_race, m_round, m_local);
}

} // namespace tessaly
