/*
 * Turns a list of events into the week page's layout. Multi-day items become period bars, one row
 * each, ordered by start. Single-day all-day items become up to three chips per day, with the rest
 * counted. Timed items are clipped to each local day and grouped into runs of overlapping blocks,
 * each block taking a side-by-side lane. The hour range starts at 8 to 18 and widens to fit the
 * timed items. Block positions are measured from its first hour, and the rect helpers turn slots
 * and bars into rectangles for a given width.
 */
#include "Vandrel/main/views/WeekLayout.h"

#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/main/views/CalendarShared.h"

#include <algorithm>

namespace vandrel::views {

namespace {

// Hours on the local clock, midnight of `day` being 0 and the next one 24.
qreal clockHours(const QDateTime &instant, QDate day, const QTimeZone &zone)
{
    // A time at or after the next local midnight gives 24 rather than wrapping to 0, so a block
    // ending at midnight reaches the bottom of its day.
    const QDateTime local = instant.toTimeZone(zone);
    if (local.date() > day)
        return 24;
    const QTime t = local.time();
    // For example, 13:30 gives 13.5.
    return t.hour() + t.minute() / 60.0 + t.second() / 3600.0 + t.msec() / 3600000.0;
}

// Greedy lane packing, which needs the cluster sorted by start: each slot reuses the lowest lane
// that is already free, else opens a new one.
void assignLanes(QList<WeekSlot> &cluster)
{
    QList<QDateTime> laneEnds;
    for (WeekSlot &slot : cluster) {
        const auto free = std::find_if(laneEnds.begin(), laneEnds.end(),
                                       [&](const QDateTime &end) { return end <= slot.start; });
        if (free != laneEnds.end()) {
            slot.lane = int(free - laneEnds.begin());
            *free = slot.end;
        } else {
            slot.lane = int(laneEnds.size());
            laneEnds.append(slot.end);
        }
    }
    // Every slot in the cluster gets the cluster's lane count, so all of them share one width. For
    // example, 9–10, 9:30–11 and 10–10:30 get lanes 0, 1 and 0, with 2 lanes.
    for (WeekSlot &slot : cluster)
        slot.lanes = std::max<int>(1, int(laneEnds.size()));
}

QList<WeekSlot> daySlots(const QList<CalendarEvent> &dayItems, QDate day, int column, const QTimeZone &zone)
{
    const QDateTime dayStart = day.startOfDay(zone);
    const QDateTime dayEnd = day.addDays(1).startOfDay(zone);
    QList<WeekSlot> blocks;
    for (const CalendarEvent &event : dayItems) {
        WeekSlot slot;
        // The day's start is part of the id, so a timed item crossing midnight gets a distinct id
        // for each day.
        slot.id = event.id + u'-' + QString::number(dayStart.toSecsSinceEpoch());
        slot.event = event;
        slot.column = column;
        slot.start = std::max(event.start, dayStart);
        slot.end = std::min(event.end, dayEnd);
        blocks.append(slot);
    }
    // The sort is stable, so items with equal starts keep their input order.
    std::stable_sort(blocks.begin(), blocks.end(), [](const WeekSlot &a, const WeekSlot &b) { return a.start < b.start; });

    QList<WeekSlot> placed;
    QList<WeekSlot> cluster;
    QDateTime clusterEnd;
    for (const WeekSlot &slot : blocks) {
        // A new cluster starts only when a slot begins at or after the latest end so far. Chains
        // of overlaps stay together even when the first and last items never meet.
        if (!cluster.isEmpty() && slot.start >= clusterEnd) {
            assignLanes(cluster);
            placed += cluster;
            cluster.clear();
        }
        cluster.append(slot);
        clusterEnd = cluster.size() == 1 ? slot.end : std::max(clusterEnd, slot.end);
    }
    if (!cluster.isEmpty()) {
        assignLanes(cluster);
        placed += cluster;
    }
    return placed;
}

} // namespace

WeekLayout weekLayout(const QList<CalendarEvent> &events, QDate weekStart, const QDateTime &now)
{
    const QTimeZone zone = systemZone();
    WeekLayout layout;
    for (int i = 0; i < 7; ++i)
        layout.days.append(weekStart.addDays(i));
    const QDateTime weekBegin = weekStart.startOfDay(zone);
    const QDateTime weekEnd = weekStart.addDays(7).startOfDay(zone);
    const LocalDays localDays;

    // Period bars, one row each, by start.
    QList<CalendarEvent> spanning;
    for (const CalendarEvent &event : events) {
        if (event.spansMultipleDays() && event.start < weekEnd && event.end > weekBegin)
            spanning.append(event);
    }
    std::stable_sort(spanning.begin(), spanning.end(),
                     [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
    for (const CalendarEvent &event : spanning) {
        PeriodBar bar;
        bar.event = event;
        // Columns come from local dates of the item clipped to the week. The end is exclusive, so
        // an item ending at Wednesday's midnight covers columns through Tuesday.
        bar.startCol = int(std::max<qint64>(0, weekStart.daysTo(localDays.dateOf(std::max(event.start, weekBegin)))));
        bar.endCol = int(std::min<qint64>(7, weekStart.daysTo(localDays.dateOf(std::min(event.end, weekEnd)))));
        // At least one column, even when the clipped end falls on the start's date.
        if (bar.endCol <= bar.startCol)
            bar.endCol = bar.startCol + 1;
        // Each bar gets its own row, so the bar area's height grows with the number of bars.
        bar.row = int(layout.bars.size());
        layout.bars.append(bar);
    }

    // Each day's all-day chips and timed items.
    QList<QList<CalendarEvent>> timed;
    for (int i = 0; i < 7; ++i) {
        const QList<CalendarEvent> dayItems = calendarDayItems(layout.days[i], events);
        AllDayCell cell;
        QList<CalendarEvent> dayTimed;
        for (const CalendarEvent &event : dayItems) {
            if (!event.isAllDay) {
                dayTimed.append(event);
            } else if (!event.spansMultipleDays()) {
                if (cell.chips.size() < week::chipsPerDay)
                    cell.chips.append(event);
                else
                    ++cell.more;
            }
        }
        layout.allDay.append(cell);
        timed.append(dayTimed);
    }

    // The hours: at least 8 to 18, widened by each day's part of an item.
    bool any = false;
    for (int i = 0; i < 7; ++i) {
        const QDateTime dayStart = layout.days[i].startOfDay(zone);
        for (const CalendarEvent &event : timed[i]) {
            any = true;
            // The start is clipped to the day's midnight, so an item carried over from the day
            // before pulls firstHour to 0.
            const QDateTime start = std::max(event.start, dayStart).toTimeZone(zone);
            layout.firstHour = std::min(layout.firstHour, start.time().hour());
            const QDateTime end = event.end.toTimeZone(zone);
            // On the same local date, a partial hour rounds up (18:30 gives 19, while seconds are
            // ignored). An end on a later date opens the grid to midnight.
            if (end.date() == start.date())
                layout.lastHour = std::max(layout.lastHour, end.time().hour() + (end.time().minute() > 0 ? 1 : 0));
            else
                layout.lastHour = 24;
        }
    }
    // With no timed items, the range stays at 8 to 18. Otherwise it only widens from the struct's
    // defaults of 8 and 18.
    if (!any) {
        layout.firstHour = 8;
        layout.lastHour = 18;
    }
    layout.firstHour = std::max(0, layout.firstHour);
    layout.lastHour = std::min(24, layout.lastHour);

    for (int i = 0; i < 7; ++i) {
        for (WeekSlot slot : daySlots(timed[i], layout.days[i], i, zone)) {
            const qreal top = clockHours(slot.start, layout.days[i], zone);
            const qreal bottom = clockHours(slot.end, layout.days[i], zone);
            slot.y = (top - layout.firstHour) * week::hourHeight;
            // With firstHour 8, a 9:30–10:15 block gets y = 1.5 × 44 = 66 and height 0.75 × 44 =
            // 33. A block is never shorter than 16.
            slot.height = std::max(week::minimumBlockHeight, (bottom - top) * week::hourHeight);
            layout.blocks.append(slot);
        }
    }

    const QDateTime localNow = now.toTimeZone(zone);
    const qint64 todayColumn = weekStart.daysTo(localNow.date());
    const qreal nowHours = localNow.time().hour() + localNow.time().minute() / 60.0;
    // The line is shown only when today is in this week and the time falls within the hours drawn.
    // Seconds are ignored.
    if (todayColumn >= 0 && todayColumn < 7 && layout.firstHour <= nowHours && nowHours <= layout.lastHour) {
        layout.nowColumn = int(todayColumn);
        layout.nowY = week::hourHeight * (nowHours - layout.firstHour) - 1;
    }
    return layout;
}

qreal weekColumnWidth(qreal width)
{
    // For example, a width of 734 gives 100 per column.
    return (width - week::gutter) / 7;
}

QRectF weekBlockRect(const WeekSlot &slot, qreal width)
{
    const qreal column = weekColumnWidth(width);
    const qreal lane = column / slot.lanes;
    // The lane is inset by 1 on each side and is never narrower than 4. With column 100, 2 lanes,
    // lane 1 and column 3, x is 34 + 300 + 50 + 1 = 385 and the width is 48.
    return QRectF(week::gutter + slot.column * column + slot.lane * lane + 1, slot.y, std::max<qreal>(4, lane - 2),
                  slot.height);
}

QRectF weekBarRect(const PeriodBar &bar, qreal width)
{
    const qreal column = weekColumnWidth(width);
    // Rows are stacked barPitch apart, and the width spans the covered columns minus 2.
    return QRectF(week::gutter + 1 + bar.startCol * column, week::barPitch * bar.row,
                  std::max<qreal>(4, (bar.endCol - bar.startCol) * column - 2), week::barHeight);
}

int weekBlockTitleLines(qreal height)
{
    // One line per 11 units after 4 of padding, at least 1; a height of 44 gives 3.
    return std::max(1, int((height - 4) / 11));
}

bool weekBlockShowsTime(qreal height)
{
    return height > 40;
}

QString weekItemLabel(const CalendarEvent &event)
{
    return eventTitleText(event).title;
}

QString weekTitle(QDate weekStart)
{
    return monthDayText(weekStart) + QStringLiteral(" – ") + monthDayText(weekStart.addDays(6));
}

bool weekCanGoBack(QDate weekStart, const QDateTime &now)
{
    // Going back is allowed while this week starts after the week holding the first loaded day.
    return weekStart > startOfWeek(firstLoadedDay(now));
}

bool weekCanGoForward(QDate weekStart, const QDateTime &now)
{
    // Going forward is allowed while next week's first day is still loaded.
    return weekStart.addDays(7) <= lastLoadedDay(now);
}

const PageRules &weekPages()
{
    static constexpr PageRules rules{
        [](QDate weekStart, int pages) { return weekStart.addDays(7 * pages); },
        weekTitle,
        weekCanGoBack,
        weekCanGoForward,
    };
    return rules;
}

} // namespace vandrel::views
