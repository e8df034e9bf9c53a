#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QDate>
#include <QList>
#include <QRectF>

#include <optional>

namespace vandrel::views {

struct PageRules;

// Fixed measures of the week page, in device-independent pixels.
namespace week {
inline constexpr qreal gutter = 34;
inline constexpr qreal hourHeight = 44;
inline constexpr qreal minimumBlockHeight = 16;
inline constexpr qreal barPitch = 16;
inline constexpr qreal barHeight = 14;
inline constexpr qreal gridPadding = 8; // above the first hour line, and below the last
inline constexpr int chipsPerDay = 3;
} // namespace week

// An all-day item of two or more days, across the columns it covers.
struct PeriodBar {
    CalendarEvent event;
    int startCol = 0; // 0..6
    int endCol = 1;   // 1..7, after the last column covered
    int row = 0;
};

// A timed item on one day, placed by the local clock.
struct WeekSlot {
    QString id; // the item's id, "-", the day's start in seconds since 1970
    CalendarEvent event;
    int column = 0;
    qreal y = 0; // from the first hour line
    qreal height = 0;
    int lane = 0;
    int lanes = 1;
    QDateTime start; // clipped to the day
    QDateTime end;
};

struct AllDayCell {
    QList<CalendarEvent> chips; // at most three
    int more = 0;               // the rest, shown as "+n"
};

struct WeekLayout {
    QList<QDate> days;
    QList<PeriodBar> bars;
    QList<AllDayCell> allDay;
    int firstHour = 8;
    int lastHour = 18;
    QList<WeekSlot> blocks;
    // The current-time line, when today is in the week and inside the hours.
    std::optional<int> nowColumn;
    qreal nowY = 0;

    qreal gridHeight() const { return week::hourHeight * (lastHour - firstHour) + 2 * week::gridPadding; }
    qreal barAreaHeight() const { return week::barPitch * bars.size(); }
};

// Everything the week page draws, from its items, its first day and now.
// Blocks and the first hour follow the local clock of the day's part of an
// item: one carried over from the day before starts the grid at midnight.
WeekLayout weekLayout(const QList<CalendarEvent> &events, QDate weekStart, const QDateTime &now);

qreal weekColumnWidth(qreal width);
// Where a block and a bar go in an area of `width` (blocks from the first
// hour line, bars from the top of the bar area).
QRectF weekBlockRect(const WeekSlot &slot, qreal width);
QRectF weekBarRect(const PeriodBar &bar, qreal width);

// Lines a block's title may take, and whether it shows its start time.
int weekBlockTitleLines(qreal height);
bool weekBlockShowsTime(qreal height);

// The label of a bar, chip or block: a task's display title, else the title,
// cut as the views cut it.
QString weekItemLabel(const CalendarEvent &event);

// "Mar 3 – Mar 9" or "3 Mar – 9 Mar".
QString weekTitle(QDate weekStart);
bool weekCanGoBack(QDate weekStart, const QDateTime &now);
bool weekCanGoForward(QDate weekStart, const QDateTime &now);
// The week view's pages, a week each.
const PageRules &weekPages();

} // namespace vandrel::views
