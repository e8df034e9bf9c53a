#pragma once

#include "Tessaly/core/Provider.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>

#include <map>

Q_DECLARE_LOGGING_CATEGORY(lcTimeline)

namespace tessaly {

// The entry of `timeline` that shows at `now`: the last one dated at or
// before it; the first when every entry is later. Absent for no entries.
std::optional<qsizetype> entryIndexAt(const Timeline &timeline, const QDateTime &now);

// Drives the families on screen as a widget host does: each shows the
// snapshot of the cache, then its timeline's entries, each at its date; a new
// timeline is asked at the reload date, on a reload, after the refresh action
// and after the clock jumps. The families ask at the same time and share one
// sync of a stale cache; a family's triggers that come while it waits are
// merged into one more request. A sync that replaces the cache makes every
// family take it.
class WidgetHost : public QObject
{
    Q_OBJECT
public:
    static constexpr int watchdogMilliseconds = 30'000;
    static constexpr qint64 jumpToleranceMs = 5'000;

    explicit WidgetHost(Provider provider, QObject *parent = nullptr);

    void addFamily(WidgetFamily family);
    void removeFamily(WidgetFamily family);
    QList<WidgetFamily> families() const;

    // The entry a family shows now; nullptr for a family not shown.
    const CalendarEntry *shownEntry(WidgetFamily family) const;
    // When the host next looks at the clock by itself (an entry's date or a
    // reload date); absent when nothing is scheduled.
    std::optional<QDateTime> nextWakeUp() const;
    // Whether the family waits for a timeline.
    bool isRequesting(WidgetFamily family) const;

    // Every family asks for a new timeline, once.
    void reloadAll();
    void requestTimeline(WidgetFamily family);
    // Shows the entries due at the clock's time and asks where the reload date passed.
    void clockTick();
    // Called every 30 seconds: a wall clock that moved otherwise than the
    // time that passed (a suspend, a clock change) makes everything ask again.
    void checkClockJump();
    // The refresh button: the refresh action, then every family asks.
    QCoro::Task<> refresh();

Q_SIGNALS:
    void entryChanged(tessaly::WidgetFamily family);
    void timelineRequested(tessaly::WidgetFamily family);
    void timelineDelivered(tessaly::WidgetFamily family);

private:
    struct Shown {
        std::optional<Timeline> timeline;
        CalendarEntry entry;
        std::optional<qsizetype> index;
        bool reloadAsked = false;
        std::optional<quint64> request; // the one in flight
        bool again = false;             // asked again meanwhile
    };

    QCoro::Task<> runRequest(WidgetFamily family);
    QCoro::Task<> completeSnapshot(WidgetFamily family);
    void takeSyncedCache(vandrel::CalendarSync::Outcome outcome);
    void install(WidgetFamily family, Timeline timeline);
    void showCurrent(WidgetFamily family, Shown &shown, const QDateTime &now);
    void rearm();
    void resetWatchdog();

    Provider m_provider;
    std::map<WidgetFamily, Shown> m_shown;
    quint64 m_nextRequest = 0;
    QTimer m_wake;
    QTimer m_watchdog;
    QElapsedTimer m_sinceCheck;
    QDateTime m_wallAtCheck;
};

} // namespace tessaly
