#pragma once

#include "Tessaly/core/WidgetFamily.h"
#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/model/TitleParsing.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <memory>

namespace tessaly {

using vandrel::CalendarEvent;

// One state of the widget: `date` is the present moment for every list, test
// and countdown the views draw from it.
struct CalendarEntry {
    CalendarEntry() = default;
    CalendarEntry(QDateTime date, QList<CalendarEvent> events, bool signedIn = true);

    QDateTime date;
    QList<CalendarEvent> events;
    bool signedIn = true;

    // Which of `events` sit inside which class. Built on first use, so the
    // events are not to change after it; copies made after share it.
    const vandrel::TopicTaskIndex &topics() const;

private:
    mutable std::shared_ptr<const vandrel::TopicTaskIndex> m_topics;
};

// The entries to show one after another, and when to ask for new ones.
struct Timeline {
    QList<CalendarEntry> entries;
    QDateTime reloadAfter;
};

inline constexpr int maxEntries = 60;
inline constexpr qint64 horizonSeconds = 86'400;
inline constexpr qint64 reloadAfterSeconds = 1'800;
inline constexpr qint64 stepSeconds = 300;
inline constexpr qint64 countdownSeconds = 7'200;
inline constexpr qint64 liveTimerSeconds = 3'600;

// Days of items a family's entries carry: six for large, two otherwise.
int daysShown(WidgetFamily family);

// The moments at which the views change, ascending and distinct, at most 60:
// now, the next midnight, around each timed class, and every five minutes
// while a class is at most two hours away. In `zone`.
QList<QDateTime> timelineMoments(const QList<CalendarEvent> &events, const QDateTime &now, const QTimeZone &zone);

// The timeline of already loaded items.
Timeline makeTimeline(WidgetFamily family, const QList<CalendarEvent> &loaded, bool signedIn, const QDateTime &now,
                      const QTimeZone &zone);

} // namespace tessaly
