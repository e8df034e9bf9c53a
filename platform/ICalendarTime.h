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

// False for a rule whose BYMONTHDAY no BYMONTH month has (30 February):
// libical searches such a rule for centuries before it gives up.
inline bool canOccur(const icalrecurrencetype &rule)
{
    if (rule.by_month_day[0] == ICAL_RECURRENCE_ARRAY_MAX || rule.by_month[0] == ICAL_RECURRENCE_ARRAY_MAX)
        return true;
    static constexpr int longest[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = 0;
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && rule.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int month = icalrecurrencetype_month_month(rule.by_month[i]);
        if (month >= 1 && month <= 12)
            days = qMax(days, longest[month - 1]);
    }
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && rule.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int day = rule.by_month_day[i];
        if ((day > 0 && day <= days) || (day < 0 && -day <= days))
            return true;
    }
    return false;
}

namespace detail {

inline int listed(const short *values, int size)
{
    int count = 0;
    while (count < size && values[count] != ICAL_RECURRENCE_ARRAY_MAX)
        ++count;
    return count;
}

} // namespace detail

// True for a daily or shorter rule of which one step may make libical walk
// for minutes: it tries every time the rule's frequency allows, one after
// the other, until the day filters let one through, and it reads no clock
// meanwhile. A step is bounded when the filters pass a day within a week;
// month, month-day, year-day and week-number filters may pass one in years
// or never (29 February, an interval that never meets them), so they are
// only followed where a walk to libical's last year costs as little as a
// plain daily rule's does.
inline bool hasUnboundedSteps(const icalrecurrencetype &rule)
{
    using detail::listed;
    qint64 secondsPerStep = 0;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE: secondsPerStep = 1; break;
    case ICAL_MINUTELY_RECURRENCE: secondsPerStep = 60; break;
    case ICAL_HOURLY_RECURRENCE: secondsPerStep = 3600; break;
    case ICAL_DAILY_RECURRENCE: secondsPerStep = 86400; break;
    default: return false;
    }
    secondsPerStep *= qMax<qint64>(1, rule.interval);
    const int weekdays = listed(rule.by_day, ICAL_BY_DAY_SIZE);
    for (int i = 0; i < weekdays; ++i) {
        // A numbered weekday ("1MO") is never met by these frequencies.
        if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
            return true;
    }
    const bool sparseDays = listed(rule.by_month, ICAL_BY_MONTH_SIZE) > 0
        || listed(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE) > 0
        || listed(rule.by_year_day, ICAL_BY_YEARDAY_SIZE) > 0
        || listed(rule.by_week_no, ICAL_BY_WEEKNO_SIZE) > 0;
    if (!sparseDays && weekdays == 0)
        return false;
    // The times libical tries in each step of the frequency: it walks the
    // listed seconds, minutes and hours below it.
    qint64 timesPerStep = 1;
    if (rule.freq != ICAL_SECONDLY_RECURRENCE)
        timesPerStep *= qMax(1, listed(rule.by_second, ICAL_BY_SECOND_SIZE));
    if (rule.freq == ICAL_HOURLY_RECURRENCE || rule.freq == ICAL_DAILY_RECURRENCE)
        timesPerStep *= qMax(1, listed(rule.by_minute, ICAL_BY_MINUTE_SIZE));
    if (rule.freq == ICAL_DAILY_RECURRENCE)
        timesPerStep *= qMax(1, listed(rule.by_hour, ICAL_BY_HOUR_SIZE));
    // Weekdays alone pass a day within a week, unless steps of a day or
    // more skip them for ever; anything else may take libical to its last
    // year, some 600 years of steps.
    constexpr qint64 week = 7 * 86400;
    constexpr qint64 libicalRange = qint64(600) * 366 * 86400;
    const qint64 walked = !sparseDays && secondsPerStep <= 86400 ? week : libicalRange;
    const qint64 tries = walked / secondsPerStep * timesPerStep;
    // A plain daily rule walking the whole range: about a third of a second.
    constexpr qint64 maxTriesPerStep = libicalRange / 86400;
    return tries > maxTriesPerStep;
}

// True for a weekly, monthly or yearly rule whose hours, minutes and seconds
// give it more than one time a minute in a day: libical walks every such
// time from the start of the period to the first occurrence, seconds of
// work for a single step.
inline bool isTooDense(const icalrecurrencetype &rule)
{
    if (rule.freq != ICAL_WEEKLY_RECURRENCE && rule.freq != ICAL_MONTHLY_RECURRENCE
        && rule.freq != ICAL_YEARLY_RECURRENCE)
        return false;
    const auto listed = [](const short *values, int size) { return qMax(detail::listed(values, size), 1); };
    return listed(rule.by_hour, ICAL_BY_HOUR_SIZE) * listed(rule.by_minute, ICAL_BY_MINUTE_SIZE)
        * listed(rule.by_second, ICAL_BY_SECOND_SIZE)
        > 24 * 60;
}

} // namespace platform::ical
