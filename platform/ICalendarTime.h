#pragma once

// Internal to the .ics reader: libical's times as counts of seconds.

#include <QDate>

#include <libical/ical.h>

namespace platform::ical {

constexpr qint64 unixEpochJulianDay = 2440588;

inline bool isUsable(const icaltimetype &t)
{
    return !icaltime_is_null_time(t) && QDate(t.year, t.month, t.day).isValid();
}

inline qint64 julianDay(const icaltimetype &t)
{
    return QDate(t.year, t.month, t.day).toJulianDay();
}

// The wall-clock time, counted in seconds as if it were UTC (a leap second
// counts as the second before it).
inline qint64 wallSeconds(const icaltimetype &t)
{
    const qint64 days = julianDay(t) - unixEpochJulianDay;
    if (t.is_date)
        return days * 86400;
    return days * 86400 + t.hour * 3600 + t.minute * 60 + qMin(t.second, 59);
}

inline qint64 julianDayOfWall(qint64 wall)
{
    return unixEpochJulianDay + (wall >= 0 ? wall / 86400 : -((-wall + 86399) / 86400));
}

inline icaltimetype floatingTime(qint64 wall, bool isDate)
{
    const qint64 day = julianDayOfWall(wall);
    const qint64 secondOfDay = wall - (day - unixEpochJulianDay) * 86400;
    const QDate date = QDate::fromJulianDay(day);
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.is_date = isDate ? 1 : 0;
    if (!isDate) {
        t.hour = int(secondOfDay / 3600);
        t.minute = int(secondOfDay / 60 % 60);
        t.second = int(secondOfDay % 60);
    }
    return t;
}

} // namespace platform::ical
