#include "Tessaly/core/Provider.h"

#include "Tessaly/core/WidgetData.h"
#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/local/LocalItemsMemo.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/TokenStore.h"
#include "platform/CalendarReads.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace tessaly {

using namespace vandrel;

namespace {

// A load of what the widget shows at `now`: what it looks up is read here,
// the cache and the calendars on this computer where the load runs.
LoadRound::Load loadAt(const QDateTime &now, const QTimeZone &zone, LocalItemsMemo &memo)
{
    const WidgetLoadSettings settings = WidgetLoadSettings::read();
    const LocalItemsRecall local = memo.recall(settings.local.value_or(LocalItemsRecall::Settings()));
    return [settings, now, zone, local] {
        return WidgetItems{loadWidgetEvents(now, zone, settings, local), settings.signedIn};
    };
}

// The race is held by value: it outlives this request even when the
// provider that started it is gone.
QCoro::Task<Timeline> refreshAndBuild(WidgetFamily family, std::chrono::milliseconds limit, Provider::Clock clock,
                                      QTimeZone zone, std::shared_ptr<SyncRace> race, std::shared_ptr<LoadRound> round,
                                      std::shared_ptr<LocalItemsMemo> local)
{
    // Whether the cache wants a sync is a question for the real clock: a
    // command's --now moves only the moment the timeline is about.
    const bool stale = EventStore::isCacheStale(EventStore::modificationDate(), QDateTime::currentDateTimeUtc());
    if (widgetSignedIn() && stale)
        co_await race->join(limit);
    // Every temporary of a co_await is named first: GCC 12 destroys some of
    // them twice.
    const QFuture<WidgetItems> load = round->take([&] { return loadAt(clock(), zone, *local); });
    const WidgetItems loaded = co_await load;
    const QDateTime now = clock();
    const QFuture<Timeline> build = QtConcurrent::run(
        [family, loaded, now, zone] { return makeTimeline(family, loaded.items, loaded.signedIn, now, zone); });
    co_return co_await build;
}

} // namespace

QCoro::Task<> SyncRace::join(std::chrono::milliseconds limit)
{
    if (m_running) {
        co_await qCoro(this, &SyncRace::ended);
        co_return;
    }
    m_running = true;
    const CalendarSync::Outcome outcome = co_await CalendarSync::syncCacheWithin(limit);
    m_running = false;
    Q_EMIT ended(outcome);
}

QFuture<WidgetItems> LoadRound::take(const Prepare &prepare)
{
    if (!m_loaded) {
        m_loaded = platform::CalendarReads::run(prepare());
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
    const WidgetItems loaded = loadAt(date, m_zone, *m_local)();
    return CalendarEntry{date, loaded.items, loaded.signedIn};
}

Timeline Provider::timeline(WidgetFamily family) const
{
    const CalendarEntry loaded = snapshot();
    return makeTimeline(family, loaded.events, loaded.signedIn, loaded.date, m_zone);
}

QCoro::Task<CalendarEntry> Provider::snapshotInBackground() const
{
    const QDateTime date = now();
    // Held in the frame: the provider may be gone when the load ends.
    const QFuture<WidgetItems> load = m_round->take([&] { return loadAt(date, m_zone, *m_local); });
    const WidgetItems loaded = co_await load;
    co_return CalendarEntry{date, loaded.items, loaded.signedIn};
}

Provider::QuickSnapshot Provider::quickSnapshot() const
{
    const QDateTime date = now();
    const WidgetLoadSettings settings = WidgetLoadSettings::read();
    std::optional<QList<CalendarEvent>> local;
    if (settings.local) {
        const LocalItemsRecall recall = m_local->recall(*settings.local);
        local = recall.remembered(AppleCalendarService::mergeDaysAhead, *settings.local, date);
        if (!local)
            return {CalendarEntry{date, loadWidgetEvents(date, m_zone, std::nullopt), settings.signedIn}, false};
    }
    return {CalendarEntry{date, loadWidgetEvents(date, m_zone, local), settings.signedIn}, true};
}

QCoro::Task<Timeline> Provider::refreshAndBuildTimeline(WidgetFamily family) const
{
    // By value: the coroutine must not lean on this provider after it suspends.
    return refreshAndBuild(family, m_raceLimit, m_clock, m_zone, m_race, m_round, m_local);
}

} // namespace tessaly
