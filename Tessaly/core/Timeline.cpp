/*
 * Turns the loaded items into the moments at which the widget's look changes and one entry per
 * moment, every entry carrying the same items and one shared topic index. The timeline also says
 * when to load again, thirty minutes after now.
 */
#include "Tessaly/core/Timeline.h"

#include "Tessaly/core/WidgetData.h"

#include <algorithm>
#include <vector>

namespace tessaly {

CalendarEntry::CalendarEntry(QDateTime date, QList<CalendarEvent> events, bool signedIn)
    : date(std::move(date)), events(std::move(events)), signedIn(signedIn)
{
}

const vandrel::TopicTaskIndex &CalendarEntry::topics() const
{
    // Built once from `events`; the pointer is copied with the entry, so copies made after this
    // call reuse one index.
    if (!m_topics)
        m_topics = std::make_shared<const vandrel::TopicTaskIndex>(events);
    return *m_topics;
}

int daysShown(WidgetFamily family)
{
    return family == WidgetFamily::Large ? 6 : 2;
}

QList<QDateTime> timelineMoments(const QList<CalendarEvent> &events, const QDateTime &now, const QTimeZone &zone)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Moments from items are kept only strictly after now and before now plus a day; now and the
    // next midnight are added without that test.
    const qint64 horizon = nowMs + horizonSeconds * 1000;
    std::vector<qint64> moments{nowMs};
    const QDateTime midnight = dayStart(now, zone, 1);
    if (midnight.isValid())
        moments.push_back(midnight.toMSecsSinceEpoch());

    const auto addInside = [&](qint64 moment) {
        if (moment > nowMs && moment < horizon)
            moments.push_back(moment);
    };
    for (const CalendarEvent &item : events) {
        if (!item.isTimedNonTask())
            continue;
        const qint64 start = item.start.toMSecsSinceEpoch();
        const qint64 end = item.end.toMSecsSinceEpoch();
        // For each timed item that is not a task: two hours and one hour before its start, one
        // hour before its end, the start and the end.
        for (const qint64 moment : {start - countdownSeconds * 1000, start - liveTimerSeconds * 1000,
                                    end - liveTimerSeconds * 1000, start, end})
            addInside(moment);
        // Five-minute steps while the start is at most two hours off, stopping before the start,
        // the reload time and the horizon: now 10:00 and a start at 10:40 give 10:05 to 10:25.
        if (start > nowMs && start - nowMs <= countdownSeconds * 1000) {
            const qint64 limit = std::min({start, nowMs + reloadAfterSeconds * 1000, horizon});
            for (qint64 t = nowMs + stepSeconds * 1000; t < limit; t += stepSeconds * 1000)
                moments.push_back(t);
        }
    }

    std::sort(moments.begin(), moments.end());
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
    // After sorting and dropping duplicates, truncation keeps the 60 earliest moments.
    if (moments.size() > size_t(maxEntries))
        moments.resize(maxEntries);

    QList<QDateTime> dates;
    dates.reserve(qsizetype(moments.size()));
    for (const qint64 moment : moments)
        dates.append(QDateTime::fromMSecsSinceEpoch(moment, zone));
    return dates;
}

Timeline makeTimeline(WidgetFamily family, const QList<CalendarEvent> &loaded, bool signedIn, const QDateTime &now,
                      const QTimeZone &zone)
{
    const QList<CalendarEvent> events = eventsWithin(loaded, daysShown(family), now, zone);
    Timeline timeline;
    // Every entry holds the same items: one index of their topic tasks serves all.
    CalendarEntry shared(now, events, signedIn);
    // Building the index before any copy is what lets all entries share it; left unbuilt, each
    // copy would build its own on first use.
    shared.topics();
    for (const QDateTime &moment : timelineMoments(events, now, zone)) {
        shared.date = moment;
        timeline.entries.append(shared);
    }
    timeline.reloadAfter = now.toTimeZone(zone).addSecs(reloadAfterSeconds);
    return timeline;
}

} // namespace tessaly
