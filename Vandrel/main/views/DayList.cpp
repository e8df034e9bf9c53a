#include "Vandrel/main/views/DayList.h"

#include "Vandrel/data/model/TitleParsing.h"

#include <algorithm>

namespace vandrel::views {

QString noEventsText()
{
    return QStringLiteral("No events");
}

QString dayRowID(const CalendarEvent &event, const QDateTime &dayStart, bool firstShownDay)
{
    if (firstShownDay || !event.spansMultipleDays())
        return event.id;
    return event.id + u'-' + QString::number(dayStart.toSecsSinceEpoch());
}

int DayList::rowOf(const QString &rowID) const
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == DayListRow::Kind::Item && rows[i].rowID == rowID)
            return i;
    }
    return -1;
}

DayList buildDayList(const QList<CalendarEvent> &upcoming, const QDateTime &now)
{
    const LocalDays localDays;
    const QTimeZone zone = systemZone();
    const QDate today = localDays.dateOf(now);

    DayList list;
    list.items = upcoming;

    // Each item's first shown day as an offset from today. The list ends
    // with the days items are fetched for: an item beyond them (a cached
    // one of another program, a stray year) would add a day for every day
    // up to it.
    QList<qint64> firstDay(upcoming.size());
    const qint64 lastDay = dayListDays - 1;
    for (qsizetype i = 0; i < upcoming.size(); ++i)
        firstDay[i] = std::max<qint64>(0, today.daysTo(localDays.dateOf(upcoming[i].start)));

    // Each day's start once: finding it asks the zone, which costs more than
    // the rest of a row.
    QList<QDateTime> dayStarts(lastDay + 1);
    for (qint64 d = 0; d <= lastDay; ++d)
        dayStarts[d] = today.addDays(d).startOfDay(zone);

    // Items per day, kept in the upcoming order by walking the items in order.
    QList<QList<int>> perDay(lastDay + 1);
    qsizetype itemRows = 0;
    for (qsizetype i = 0; i < upcoming.size(); ++i) {
        const CalendarEvent &event = upcoming[i];
        if (firstDay[i] > lastDay)
            continue;
        perDay[firstDay[i]].append(int(i));
        ++itemRows;
        if (!event.spansMultipleDays())
            continue;
        for (qint64 d = firstDay[i] + 1; d <= lastDay; ++d) {
            if (event.end <= dayStarts[d])
                break;
            perDay[d].append(int(i));
            ++itemRows;
        }
    }

    list.days.reserve(lastDay + 1);
    list.rows.reserve((lastDay + 1) * 2 + itemRows);
    for (qint64 d = 0; d <= lastDay; ++d) {
        const QDate day = today.addDays(d);
        const QDateTime &dayStart = dayStarts[d];
        list.days.append(day);
        list.rows.append({DayListRow::Kind::Heading, day, dayStart, -1, {}, {}, {}});
        const QList<int> &indices = perDay[d];
        if (indices.isEmpty()) {
            list.rows.append({DayListRow::Kind::Empty, day, dayStart, -1, {}, {}, noEventsText()});
            continue;
        }
        QList<CalendarEvent> dayItems;
        dayItems.reserve(indices.size());
        for (int i : indices)
            dayItems.append(upcoming[i]);
        const TopicTaskIndex topics(dayItems);
        for (int i : indices) {
            const CalendarEvent &event = upcoming[i];
            if (topics.isAttachedToClass(event))
                continue;
            list.rows.append({DayListRow::Kind::Item, day, dayStart, i, dayRowID(event, dayStart, firstDay[i] == d),
                              topics.topicTasks(event), {}});
        }
    }
    return list;
}

} // namespace vandrel::views
