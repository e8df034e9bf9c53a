/*
 * Keeps, for each shown family, the entry on screen, its timeline and any timeline request in
 * flight, and moves each family to the entry whose moment has come. A family starts from a quick
 * snapshot, may get a fuller one from a worker, and a built timeline then replaces both. A
 * single-shot precise timer wakes at the next entry or reload time, capped at the watchdog
 * interval; the repeating watchdog compares wall time with elapsed time and, after a jump,
 * reselects entries and reloads every family. Finished syncs and explicit refreshes also lead to
 * timeline requests.
 */
#include "Tessaly/core/WidgetHost.h"

#include "Tessaly/core/RefreshIntent.h"

#include <QPointer>

// With QtInfoMsg as the default level, the debug lines of this category are off until it is
// enabled.
Q_LOGGING_CATEGORY(lcTimeline, "tessaly.timeline", QtInfoMsg)

namespace tessaly {

std::optional<qsizetype> entryIndexAt(const Timeline &timeline, const QDateTime &now)
{
    if (timeline.entries.isEmpty())
        return std::nullopt;
    qsizetype index = 0;
    // The last entry whose date is not after now, falling back to the first: dates 10:00, 10:05,
    // 10:10 and now 10:07 give index 1; now 9:00 still gives 0.
    for (qsizetype i = 1; i < timeline.entries.size() && timeline.entries[i].date <= now; ++i)
        index = i;
    return index;
}

WidgetHost::WidgetHost(Provider provider, QObject *parent) : QObject(parent), m_provider(std::move(provider))
{
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, &WidgetHost::clockTick);
    connect(&m_watchdog, &QTimer::timeout, this, &WidgetHost::checkClockJump);
    connect(m_provider.syncRace(), &SyncRace::ended, this, &WidgetHost::takeSyncedCache);
    // The watchdog repeats; resetWatchdog sets the baseline it measures drift from.
    m_watchdog.start(watchdogMilliseconds);
    resetWatchdog();
}

void WidgetHost::addFamily(WidgetFamily family)
{
    // A family already shown keeps its state; a second add does nothing.
    if (m_shown.count(family))
        return;
    // The cache as it is, until the timeline comes: never sample items that
    // could pass for the student's day. The calendars on this computer are
    // read on a worker, not here, when they were not read before.
    Provider::QuickSnapshot snapshot = m_provider.quickSnapshot();
    m_shown[family].entry = std::move(snapshot.entry);
    Q_EMIT entryChanged(family);
    // The completion is not awaited here; it emits its own entryChanged later if still wanted.
    if (!snapshot.complete)
        completeSnapshot(family);
    requestTimeline(family);
}

QCoro::Task<> WidgetHost::completeSnapshot(WidgetFamily family)
{
    // The guard covers the host being destroyed while the background read runs.
    QPointer<WidgetHost> self(this);
    CalendarEntry entry = co_await m_provider.snapshotInBackground();
    if (!self)
        co_return;
    // A timeline that came first is newer; so is a family shown again.
    const auto found = m_shown.find(family);
    if (found == m_shown.end() || found->second.timeline)
        co_return;
    found->second.entry = std::move(entry);
    Q_EMIT entryChanged(family);
}

void WidgetHost::removeFamily(WidgetFamily family)
{
    // With the state gone, a pending request's result is dropped when it ends, and rearm leaves
    // this family out of the next wake-up.
    m_shown.erase(family);
    rearm();
}

QList<WidgetFamily> WidgetHost::families() const
{
    QList<WidgetFamily> list;
    for (const auto &[family, shown] : m_shown)
        list.append(family);
    return list;
}

const CalendarEntry *WidgetHost::shownEntry(WidgetFamily family) const
{
    const auto found = m_shown.find(family);
    return found == m_shown.end() ? nullptr : &found->second.entry;
}

bool WidgetHost::isRequesting(WidgetFamily family) const
{
    const auto found = m_shown.find(family);
    return found != m_shown.end() && found->second.request;
}

void WidgetHost::reloadAll()
{
    // Asked after the loop: a request may end at once and change what is shown.
    for (const WidgetFamily family : families())
        requestTimeline(family);
}

void WidgetHost::requestTimeline(WidgetFamily family)
{
    const auto found = m_shown.find(family);
    if (found == m_shown.end())
        return;
    // Calls made during a request only set the flag, so any number of them lead to one more
    // request after the current one ends.
    if (found->second.request)
        found->second.again = true;
    else
        runRequest(family);
}

QCoro::Task<> WidgetHost::runRequest(WidgetFamily family)
{
    QPointer<WidgetHost> self(this);
    // Each request gets a fresh id; a later request for the family, or the family removed and
    // added again, makes this id stale.
    const quint64 id = m_nextRequest++;
    m_shown[family].request = id;
    Q_EMIT timelineRequested(family);
    Timeline timeline = co_await m_provider.refreshAndBuildTimeline(family);
    if (!self)
        co_return;
    // A family closed (or closed and shown again) meanwhile has no use for it.
    const auto found = m_shown.find(family);
    if (found == m_shown.end() || found->second.request != id)
        co_return;
    found->second.request.reset();
    // The result is installed before the follow-up request starts, so a request asked for
    // meanwhile still shows this timeline first.
    const bool again = std::exchange(found->second.again, false);
    install(family, std::move(timeline));
    if (again)
        requestTimeline(family);
}

void WidgetHost::takeSyncedCache(vandrel::CalendarSync::Outcome outcome)
{
    // After a failed sync no family is asked to rebuild.
    if (outcome == vandrel::CalendarSync::Outcome::Failed)
        return;
    // The families waiting for this race build from the new cache anyway.
    QList<WidgetFamily> idle;
    // Families are gathered first and requested only after the walk over m_shown.
    for (const auto &[family, shown] : m_shown) {
        if (!shown.request)
            idle << family;
    }
    for (const WidgetFamily family : idle)
        requestTimeline(family);
}

void WidgetHost::install(WidgetFamily family, Timeline timeline)
{
    const auto found = m_shown.find(family);
    if (found == m_shown.end())
        return;
    qCDebug(lcTimeline).noquote() << QStringLiteral("timeline %1: %2 entries from %3, reload %4")
                                         .arg(familyName(family))
                                         .arg(timeline.entries.size())
                                         .arg(timeline.entries.isEmpty() ? QString()
                                                                         : timeline.entries.first().date.toString(Qt::ISODate),
                                              timeline.reloadAfter.toString(Qt::ISODate));
    Shown &shown = found->second;
    shown.timeline = std::move(timeline);
    // Clearing the index makes showCurrent emit for the new timeline even when its index equals
    // the old one; reloadAsked is cleared for the new reload time.
    shown.index.reset();
    shown.reloadAsked = false;
    showCurrent(family, shown, m_provider.now());
    Q_EMIT timelineDelivered(family);
    rearm();
}

void WidgetHost::showCurrent(WidgetFamily family, Shown &shown, const QDateTime &now)
{
    if (!shown.timeline)
        return;
    const std::optional<qsizetype> index = entryIndexAt(*shown.timeline, now);
    // Nothing is emitted when the index is unchanged, and an empty timeline leaves the previous
    // entry on screen.
    if (!index || index == shown.index)
        return;
    shown.index = index;
    shown.entry = shown.timeline->entries[*index];
    Q_EMIT entryChanged(family);
}

void WidgetHost::clockTick()
{
    const QDateTime now = m_provider.now();
    QList<WidgetFamily> due;
    for (auto &[family, shown] : m_shown) {
        showCurrent(family, shown, now);
        // reloadAsked makes a timeline ask for a reload once, however many ticks pass before the
        // new one arrives.
        if (shown.timeline && !shown.reloadAsked && shown.timeline->reloadAfter <= now) {
            shown.reloadAsked = true;
            due << family;
        }
    }
    // Requests start only after the loop over m_shown.
    for (const WidgetFamily family : due)
        requestTimeline(family);
    rearm();
}

std::optional<QDateTime> WidgetHost::nextWakeUp() const
{
    const QDateTime now = m_provider.now();
    std::optional<QDateTime> next;
    const auto consider = [&next](const QDateTime &moment) {
        if (!next || moment < *next)
            next = moment;
    };
    for (const auto &[family, shown] : m_shown) {
        if (!shown.timeline)
            continue;
        // Entries are in ascending date order, so the first one after now is the family's next
        // change.
        for (const CalendarEntry &entry : shown.timeline->entries) {
            if (entry.date > now) {
                consider(entry.date);
                break;
            }
        }
        // A reload already asked for is not waited on again.
        if (!shown.reloadAsked)
            consider(shown.timeline->reloadAfter);
    }
    return next;
}

void WidgetHost::rearm()
{
    const std::optional<QDateTime> next = nextWakeUp();
    if (!next) {
        // With no timeline shown the wake timer stays off; the watchdog keeps running.
        m_wake.stop();
        return;
    }
    // Long waits are cut short; the watchdog catches what a timer misses.
    const qint64 wait = std::clamp<qint64>(m_provider.now().msecsTo(*next), 0, watchdogMilliseconds);
    m_wake.start(int(wait));
}

void WidgetHost::resetWatchdog()
{
    m_sinceCheck.start();
    m_wallAtCheck = m_provider.now();
}

void WidgetHost::checkClockJump()
{
    // Expected wall time is the last wall reading plus the monotonic time since: 60 s elapsed
    // while the wall clock moved 3660 s gives a drift of 3,600,000 ms.
    const QDateTime expected = m_wallAtCheck.addMSecs(m_sinceCheck.elapsed());
    const qint64 drift = expected.msecsTo(m_provider.now());
    // The baseline resets on every check, so drift is measured per interval and small drifts below
    // the tolerance are not summed.
    resetWatchdog();
    if (std::abs(drift) <= jumpToleranceMs)
        return;
    qCDebug(lcTimeline) << "the clock jumped by" << drift / 1000 << "s";
    // Cleared indexes make clockTick emit the current entry for every family; every family then
    // asks for a new timeline.
    for (auto &[family, shown] : m_shown)
        shown.index.reset();
    clockTick();
    reloadAll();
}

QCoro::Task<> WidgetHost::refresh()
{
    QPointer<WidgetHost> self(this);
    co_await RefreshCalendarIntent::perform();
    // The reload runs only if the host still exists after the intent finishes.
    if (self)
        self->reloadAll();
}

} // namespace tessaly
