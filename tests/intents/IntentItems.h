#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QDateTime>

// Small items for the answers' tests, at local wall-clock times.
namespace intent_items {

using vandrel::CalendarEvent;

inline QDateTime at(QDate day, int h, int m = 0)
{
    return QDateTime(day, QTime(h, m), Qt::LocalTime);
}

// A class of another calendar.
inline CalendarEvent lesson(const QString &id, const QString &title, QDateTime start, QDateTime end,
                            std::optional<QString> location = std::nullopt)
{
    CalendarEvent item(id, title, std::move(location), start, end, false);
    item.calendarName = QStringLiteral("Classes");
    return item;
}

// An all-day item of the primary calendar: a task when it lasts one day.
inline CalendarEvent allDayItem(const QString &id, const QString &title, QDate first, int days = 1)
{
    return CalendarEvent(id, title, std::nullopt, first.startOfDay(), first.addDays(days).startOfDay(), true);
}

// A Google Task: all-day when `time` is invalid, else timed for 30 minutes.
inline CalendarEvent googleTask(const QString &id, const QString &title, QDate day, QTime time = {})
{
    const bool allDay = !time.isValid();
    const QDateTime start = allDay ? day.startOfDay() : QDateTime(day, time, Qt::LocalTime);
    CalendarEvent item(id, title, std::nullopt, start, allDay ? day.addDays(1).startOfDay() : start.addSecs(1800), allDay);
    item.googleTask = true;
    return item;
}

// A free timed item of the primary calendar: coursework, so a task.
inline CalendarEvent coursework(const QString &id, const QString &title, QDateTime start, QDateTime end)
{
    CalendarEvent item(id, title, std::nullopt, start, end, false);
    item.isFree = true;
    return item;
}

inline CalendarEvent completed(CalendarEvent item)
{
    item.completed = true;
    return item;
}

} // namespace intent_items
