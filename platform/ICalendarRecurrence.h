#pragma once

// Internal to the .ics reader: the starts a repeating rule gives, found by a
// walk of its own over the rule's days, so that every piece of its work is
// counted. libical's iterator tries every second, minute or month a rule's
// frequency allows until its filters pass one, and one call of it may take
// minutes; this walk looks at a day once, and only at the times a day can
// hold.

#include "platform/CalendarReads.h"
#include "platform/ICalendarZones.h"

#include <libical/ical.h>

#include <limits>
#include <optional>
#include <vector>

namespace platform::ical {

// What reading one file may still do, in steps: a day, week, month or year
// looked at, a time tried, an event read. Once spent it stays spent; an
// abandoned read spends it at its next step.
class StepBudget
{
public:
    explicit StepBudget(qint64 steps) : m_left(steps) {}

    bool take(qint64 steps = 1)
    {
        if (m_left < steps || CalendarReads::areAbandoned()) {
            m_left = 0;
            m_spent = true;
            return false;
        }
        m_left -= steps;
        return true;
    }
    bool isSpent() const { return m_spent; }

private:
    qint64 m_left;
    bool m_spent = false;
};

// The starts of one RRULE, in order, as wall-clock times (a date as its
// midnight): the times the rule gives from the series' start on, up to COUNT,
// UNTIL or the horizon. As with libical, the series' start is among them
// only when the rule gives it, and COUNT counts only the rule's times.
class RuleWalk
{
public:
    // `rule`'s UNTIL is read as a wall-clock time; a rule in a calendar
    // other than the Gregorian one is not followed (isFollowable).
    RuleWalk(const icalrecurrencetype &rule, Seconds start, bool isDate, Seconds horizon, StepBudget &budget);

    bool isFollowable() const { return m_followable; }
    // Begins at the first period that can hold a time at `wall` or after
    // it, without the series' start; for a rule without COUNT.
    void skipTo(Seconds wall);
    // None at the end of the rule, past the horizon, or with the budget spent.
    std::optional<Seconds> next();

    // A day, with what the rules ask of it.
    struct Day;

private:
    struct Weekday {
        int position; // 0: every one; n: the n-th of its month or year; -n: n-th from the end
        int weekday;  // 0 is Monday
    };

    bool readLists(const icalrecurrencetype &rule, bool isDate);
    void fillInFromStart(const Day &first);
    void setUpDays(const Day &first, int startTime);
    void setUpShortPeriods(Seconds start, int startTime);
    bool fillPeriod();
    bool fillDays();
    bool fillDayOfShortPeriods();
    void addPeriodDays(qint64 first, qint64 count);
    bool passes(const Day &day) const;
    bool weekdayPasses(const Day &day) const;
    bool timePasses(int secondOfDay) const;
    void select(const std::vector<Seconds> &candidates);
    std::vector<qint64> chosen(qint64 total);

    StepBudget &m_budget;
    bool m_followable = true;
    bool m_never = false; // a list of times that holds none
    icalrecurrencetype_frequency m_freq;
    qint64 m_interval = 1;
    int m_count = 0;
    std::optional<Seconds> m_until;
    Seconds m_start;
    Seconds m_horizon;
    int m_weekStart = 0;

    std::vector<int> m_hours, m_minutes, m_seconds; // listed, sorted; empty: not listed
    std::vector<int> m_months, m_monthDays, m_yearDays, m_weekNumbers, m_setPositions;
    std::vector<Weekday> m_weekdays;
    bool m_weekdaysInMonth = false; // numbered weekdays count within the month, else the year
    bool m_numberedWeekdaysMeetNothing = false;
    qint64 m_dayCost = 1; // steps of looking at one day

    // Days and longer: the times of a day, and the period being given.
    std::vector<int> m_times;
    qint64 m_period = 0;
    qint64 m_firstDay = 0; // of the first period (days, weeks), or its month or year
    std::vector<qint64> m_days;
    size_t m_dayCursor = 0;
    qint64 m_skipDay = std::numeric_limits<qint64>::min(); // days before it are not given

    // Hours, minutes and seconds: one day at a time.
    qint64 m_unit = 0;                // seconds in a period
    Seconds m_firstPeriod = 0;        // the start's period
    qint64 m_day = 0;                 // the day being given
    std::vector<int> m_periodStarts;  // of a day, when the filters list fewer than the grid holds
    std::vector<int> m_withinPeriod;  // the times of a period from its start

    std::vector<Seconds> m_pending; // of the current period or day, in order
    size_t m_next = 0;
    int m_given = 0;
    bool m_ended = false;
};

} // namespace platform::ical
