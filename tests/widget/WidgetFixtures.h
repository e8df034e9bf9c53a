/*
 * Builds events for the widget tests from wall-clock times on one fixed day in the Berlin zone,
 * shifted by a day count, and stores each start and end in UTC. The timed, all-day, task and local
 * builders all start from a plain timed event and differ only in the fields they set afterwards.
 * entry wraps a date and its events into a CalendarEntry.
 */
#pragma once

// Items and entries of 2026-03-02 in Berlin for the widget's model tests.
#include "Tessaly/core/Timeline.h"

#include <QDateTime>
#include <QTimeZone>

namespace widgettest {

using tessaly::CalendarEntry;
using tessaly::CalendarEvent;

inline const QTimeZone berlin("Europe/Berlin");

// "HH:mm" on 2026-03-02 plus `days`, Berlin time.
inline QDateTime at(const QString &hhmm, int days = 0)
{
    return QDateTime(QDate(2026, 3, 2).addDays(days), QTime::fromString(hhmm, QStringLiteral("HH:mm")), berlin);
}

inline CalendarEvent timed(const QString &id, const QString &title, const QString &from, const QString &to, int days = 0)
{
    return CalendarEvent(id, title, std::nullopt, at(from, days).toUTC(), at(to, days).toUTC(), false);
}

inline CalendarEvent allDay(const QString &id, const QString &title, int days = 0)
{
    // Runs from midnight to the next midnight, so the span follows that day's real length in the
    // zone.
    return CalendarEvent(id, title, std::nullopt, at(QStringLiteral("00:00"), days).toUTC(),
                         at(QStringLiteral("00:00"), days + 1).toUTC(), true);
}

// A timed task of the primary calendar (a free item).
inline CalendarEvent timedTask(const QString &id, const QString &title, const QString &from, int days = 0)
{
    // Built with start equal to end, then given a fixed length of 30 minutes (1800 seconds);
    // `from` sets only the start.
    CalendarEvent e = timed(id, title, from, from, days);
    e.end = e.start.addSecs(1800);
    e.isFree = true;
    return e;
}

inline CalendarEvent local(const QString &id, const QString &title, const QString &from, const QString &to)
{
    CalendarEvent e = timed(id, title, from, to);
    e.appleCalendar = true;
    e.calendarName = QStringLiteral("Choir");
    e.calendarColour = QStringLiteral("#33b679");
    return e;
}

inline CalendarEntry entry(const QDateTime &date, const QList<CalendarEvent> &events)
{
    return CalendarEntry{date, events, true};
}

} // namespace widgettest
