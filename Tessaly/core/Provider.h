#pragma once

#include "Tessaly/core/Timeline.h"
#include "Vandrel/data/google/BackgroundSync.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>

#include <optional>

#include <chrono>
#include <functional>
#include <memory>

namespace vandrel {
class LocalItemsMemo;
}

namespace tessaly {

// The race of a background sync against a time limit, shared by every
// timeline request that comes while it runs: one sync serves them all.
class SyncRace : public QObject
{
    Q_OBJECT
public:
    // Starts the race, or waits for the one running; resumes once it has
    // ended, with the sync given up if it was still waiting.
    QCoro::Task<> join(std::chrono::milliseconds limit);

Q_SIGNALS:
    // Saved or Superseded: the cache holds something newer than before.
    void ended(vandrel::CalendarSync::Outcome outcome);

private:
    bool m_running = false;
};

// The items every timeline needs, with the signed-in test.
struct WidgetItems {
    QList<CalendarEvent> items;
    bool signedIn = false;
};

// One load of the items for all the requests of one turn of the event loop:
// families asked together (or resumed together when the sync they shared
// ended) read the cache and the calendars on this computer once, on a worker
// thread, so that the windows stay live while a crowded folder is read.
class LoadRound : public QObject
{
public:
    using Load = std::function<WidgetItems()>;
    using Prepare = std::function<Load()>;

    // What the load of this turn finds. The first request of a turn prepares
    // it here (what a load looks up, read once per turn) and starts it; the
    // load runs on a worker thread.
    QFuture<WidgetItems> take(const Prepare &prepare);

private:
    std::optional<QFuture<WidgetItems>> m_loaded;
};

// Answers the widget host: a placeholder at once, a snapshot of the cache,
// and timelines, for which a stale cache is first refreshed by a background
// sync raced against a time limit.
class Provider
{
public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::milliseconds defaultRaceLimit{10'000};

    // `clock` and `zone` default to the real ones.
    explicit Provider(std::chrono::milliseconds raceLimit = defaultRaceLimit, Clock clock = {},
                      std::optional<QTimeZone> zone = std::nullopt);

    // The three sample items, signed in; reads nothing.
    CalendarEntry placeholder() const;
    // Everything loaded, with the signed-in test; no request.
    CalendarEntry snapshot() const;
    // The family's timeline from the snapshot; no request.
    Timeline timeline(WidgetFamily family) const;
    // The snapshot on a worker thread, sharing the load of its turn.
    QCoro::Task<CalendarEntry> snapshotInBackground() const;

    // The snapshot as far as it can be told without reading the calendars
    // on this computer here: with them as last read, or without them (and
    // not complete) while they would have to be read.
    struct QuickSnapshot {
        CalendarEntry entry;
        bool complete = true;
    };
    QuickSnapshot quickSnapshot() const;

    // Syncs first when signed in and the cache is missing or older than 900
    // seconds, for at most the race limit (a sync still waiting then is
    // cancelled and has ended before the build); then builds the family's
    // timeline from the cache, on a worker thread. Exactly one result per
    // call. Requests may overlap: those that come while a race runs, here or
    // in a copy of this provider, wait for that race instead of starting
    // their own; those that then load in the same turn share one load (see
    // LoadRound).
    QCoro::Task<Timeline> refreshAndBuildTimeline(WidgetFamily family) const;
    // The race the requests share; copies of a provider share it too.
    const SyncRace *syncRace() const { return m_race.get(); }

    QDateTime now() const;
    QTimeZone zone() const { return m_zone; }

private:
    std::chrono::milliseconds m_raceLimit;
    Clock m_clock;
    QTimeZone m_zone;
    std::shared_ptr<SyncRace> m_race;
    std::shared_ptr<LoadRound> m_round;
    // The calendars on this computer as last read, for the snapshots and the rounds.
    std::shared_ptr<vandrel::LocalItemsMemo> m_local;
};

} // namespace tessaly
