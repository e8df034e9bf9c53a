#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace vandrel::views {

// An item's row identifier on `day`: its id, or for the later days of a
// multi-day item the id, "-" and the day's start in seconds since 1970.
QString dayRowID(const CalendarEvent &event, const QDateTime &dayStart, bool firstShownDay);

// One row of the day list.
struct DayListRow {
    enum class Kind { Heading, Item, Empty };
    Kind kind = Kind::Heading;
    QDate day;
    QDateTime dayStart; // the day's local midnight
    int item = -1;      // into DayList::items, for an item row
    QString rowID;      // item rows only
    QList<CalendarEvent> topicTasks;
    QString text; // empty rows: "No events", or why nothing is shown
};

struct DayList {
    QList<CalendarEvent> items; // the upcoming items the rows point into
    QList<QDate> days;
    QList<DayListRow> rows;

    // The first row whose identifier is `rowID`, or -1.
    int rowOf(const QString &rowID) const;
};

// Today and the 123 days after it, the days items are fetched for; each
// day's heading, then the rows of the items it shows (tasks shown inside a
// class left out) or one empty row. An item is listed on the days of the
// list it covers. `upcoming` must be what upcomingEvents() gives.
DayList buildDayList(const QList<CalendarEvent> &upcoming, const QDateTime &now);

inline constexpr int dayListDays = 124;

QString noEventsText();

} // namespace vandrel::views
