/*
 * Walks an RFC 5545 recurrence rule over wall-clock seconds, giving occurrence starts in ascending
 * order and charging each piece of work to a shared StepBudget so any rule ends once the budget is
 * spent. The constructor reads the BY lists, fills in from the series' start what the rule leaves
 * out, then sets up either periods of days or longer (DAILY to YEARLY) or short periods (HOURLY
 * and finer). next drains m_pending and refills it through fillPeriod, which uses fillDays or
 * fillDayOfShortPeriods; passes, weekdayPasses and timePasses filter, and chosen applies BYSETPOS.
 * skipTo jumps ahead without a COUNT; days count from 1970-01-01 in the proleptic Gregorian
 * calendar.
 */
#include "platform/ICalendarRecurrence.h"

#include "platform/ICalendarTime.h"

#include <algorithm>

namespace platform::ical {

namespace {

constexpr qint64 secondsPerDay = 86400;

// Rounds toward negative infinity: floorDiv(-1, 86400) is -1, so the last second before 1970 falls
// on day -1 where plain division would give 0.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The result takes b's sign: floorMod(-4, 7) is 3.
qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

// Days since 1970-01-01 and back, in the proleptic Gregorian calendar.
qint64 daysFromCivil(qint64 year, int month, int day)
{
    // Moves January and February to the end of the year before, so a leap day is its last day. For
    // 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097
    // + 135080 - 719468 = 0.
    year -= month <= 2;
    const qint64 era = floorDiv(year, 400);
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The Gregorian rule: 2000 is a leap year, 1900 is not.
bool isLeapYear(qint64 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int monthLength(qint64 year, int month)
{
    // Expects month in 1 to 12, as it indexes the table with month - 1.
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

// 0 is Monday; 1970-01-01 was a Thursday.
int weekdayOf(qint64 day)
{
    // Day 0 gives (0 + 3) mod 7 = 3, a Thursday counted from Monday as 0.
    return int(floorMod(day + 3, 7));
}

// libical's weekdays run from Sunday (1) to Saturday (7).
int weekdayOfLibical(int weekday)
{
    // Sunday (1) gives (1 + 5) % 7 = 6 and Monday (2) gives 0, matching weekdayOf.
    return (weekday + 5) % 7;
}

// The values of a BY list inside [low, high], sorted, each once; `listed`
// tells whether the rule gave the list at all.
std::vector<int> valuesOf(const short *values, int size, int low, int high, bool *listed = nullptr)
{
    // Reading stops at the array's end or at the ICAL_RECURRENCE_ARRAY_MAX end marker, whichever
    // comes first.
    std::vector<int> kept;
    int i = 0;
    for (; i < size && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        // Counted values (-31…31) have no 0.
        if (values[i] >= low && values[i] <= high && (values[i] != 0 || low == 0))
            kept.push_back(values[i]);
    }
    // listed is true even when every value fell outside the range; the caller then makes the rule
    // meet nothing rather than read the list as absent.
    if (listed)
        *listed = i > 0;
    std::sort(kept.begin(), kept.end());
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
}

// Each hour at each minute at each second, as seconds of a day, in order.
std::vector<int> timesOfDay(const std::vector<int> &hours, const std::vector<int> &minutes,
                            const std::vector<int> &seconds)
{
    // Loops hours outermost, so sorted inputs give sorted times; the count is the product of the
    // three sizes.
    std::vector<int> times;
    times.reserve(hours.size() * minutes.size() * seconds.size());
    for (int h : hours)
        for (int m : minutes)
            for (int s : seconds)
                times.push_back(h * 3600 + m * 60 + s);
    return times;
}

// The values listed, or all of 0 to size - 1 when none are.
std::vector<int> listedOrAll(const std::vector<int> &listed, int size)
{
    if (!listed.empty())
        return listed;
    // With size 24, for example, this gives every hour 0 to 23.
    std::vector<int> all(size_t(size), 0);
    for (int i = 0; i < size; ++i)
        all[size_t(i)] = i;
    return all;
}

// Expects values sorted, as every list valuesOf returns is.
bool contains(const std::vector<int> &values, int value)
{
    return std::binary_search(values.begin(), values.end(), value);
}

// A value that counts from the start (1, 2…) or from the end (-1, -2…) of
// a run of `length`.
bool matchesCounted(const std::vector<int> &values, int at, int length)
{
    // In a 30-day month -1 matches day 30 and -2 day 29; values past the run's length match
    // nothing.
    return std::any_of(values.begin(), values.end(),
                       [at, length](int v) { return v > 0 ? v == at : length + v + 1 == at; });
}

} // namespace

// A day's calendar fields worked out once by dayAt, so each filter reads them without recomputing.
struct RuleWalk::Day {
    qint64 index;
    qint64 year;
    int month;
    int day;
    int weekday;
    int yearDay;
    int monthLength;
    int yearLength;
};

namespace {

// The first day of week 1 of `year`: the week, starting on `weekStart`,
// that holds at least four days of the year.
qint64 firstWeekStart(qint64 year, int weekStart)
{
    // into is how many days January 1 lies past the week's start. If 3 or fewer, that week holds
    // at least four days of the year and is week 1; else week 1 starts the week after. With a
    // Monday week start, 1970-01-01 (Thursday) gives into 3, so week 1 starts 1969-12-29.
    const qint64 january1 = daysFromCivil(year, 1, 1);
    const int into = int(floorMod(weekdayOf(january1) - weekStart, 7));
    return into <= 3 ? january1 - into : january1 + 7 - into;
}

int weeksIn(qint64 year, int weekStart)
{
    // Always 52 or 53, the whole weeks between two consecutive week-1 starts.
    return int((firstWeekStart(year + 1, weekStart) - firstWeekStart(year, weekStart)) / 7);
}

// yearDay counts from 1, so January 1 has yearDay 1.
RuleWalk::Day dayAt(qint64 index)
{
    // Howard Hinnant's civil_from_days.
    const qint64 z = index + 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 dayOfEra = z - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yearOfEra + era * 400 + (month <= 2);
    RuleWalk::Day result{};
    result.index = index;
    result.year = year;
    result.month = month;
    result.day = day;
    result.weekday = weekdayOf(index);
    result.yearDay = int(index - daysFromCivil(year, 1, 1) + 1);
    result.monthLength = monthLength(year, month);
    result.yearLength = isLeapYear(year) ? 366 : 365;
    return result;
}

} // namespace

// A frequency outside SECONDLY to YEARLY ends the walk at once; m_unit stays 0 for rules by the
// day or longer. INTERVAL below 1 reads as 1, COUNT 0 means no count.
RuleWalk::RuleWalk(const icalrecurrencetype &rule, Seconds start, bool isDate, Seconds horizon, StepBudget &budget)
    : m_budget(budget), m_freq(rule.freq), m_start(start), m_horizon(horizon)
{
    switch (m_freq) {
    case ICAL_SECONDLY_RECURRENCE: m_unit = 1; break;
    case ICAL_MINUTELY_RECURRENCE: m_unit = 60; break;
    case ICAL_HOURLY_RECURRENCE: m_unit = 3600; break;
    case ICAL_DAILY_RECURRENCE:
    case ICAL_WEEKLY_RECURRENCE:
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE: break;
    default: m_ended = true; return;
    }
    m_interval = qMax(1, int(rule.interval));
    m_count = qMax(0, rule.count);
    if (isUsable(rule.until))
        m_until = wallSeconds(rule.until);
    // Without WKST, weeks start on Monday (0).
    m_weekStart = rule.week_start == ICAL_NO_WEEKDAY ? 0 : weekdayOfLibical(rule.week_start);

    // A rule in another calendar is marked not followable and gives no occurrence.
    if (!readLists(rule, isDate)) {
        m_followable = false;
        m_ended = true;
        return;
    }
    const Day first = dayAt(floorDiv(start, secondsPerDay));
    fillInFromStart(first);
    // Seconds into the start's own day, 0 to 86399.
    const int startTime = int(start - first.index * secondsPerDay);
    if (m_unit == 0)
        setUpDays(first, startTime);
    else
        setUpShortPeriods(start, startTime);
}

// The rule's BY lists, each sorted and each value once; false for a rule
// in a calendar other than the Gregorian one.
bool RuleWalk::readLists(const icalrecurrencetype &rule, bool isDate)
{
    // RSCALE is compared without regard to case; an absent or empty one reads as Gregorian.
    if (rule.rscale && *rule.rscale && qstricmp(rule.rscale, "GREGORIAN") != 0)
        return false;
    // Leap seconds (60) never come: a list of them alone holds no time.
    bool hoursListed = false, minutesListed = false, secondsListed = false;
    m_hours = valuesOf(rule.by_hour, ICAL_BY_HOUR_SIZE, 0, 23, &hoursListed);
    m_minutes = valuesOf(rule.by_minute, ICAL_BY_MINUTE_SIZE, 0, 59, &minutesListed);
    m_seconds = valuesOf(rule.by_second, ICAL_BY_SECOND_SIZE, 0, 59, &secondsListed);
    // A date-valued series always falls at midnight, whatever its BYHOUR, BYMINUTE or BYSECOND
    // say.
    if (isDate) {
        m_hours = {0};
        m_minutes = {0};
        m_seconds = {0};
    } else if ((hoursListed && m_hours.empty()) || (minutesListed && m_minutes.empty())
               || (secondsListed && m_seconds.empty())) {
        // A list given with no value in range lets no time through, so the walk gives nothing.
        m_never = true;
    }
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && rule.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        // A leap month belongs to another calendar.
        if (icalrecurrencetype_month_is_leap(rule.by_month[i]))
            return false;
        const int month = icalrecurrencetype_month_month(rule.by_month[i]);
        if (month >= 1 && month <= 12)
            m_months.push_back(month);
    }
    std::sort(m_months.begin(), m_months.end());
    m_months.erase(std::unique(m_months.begin(), m_months.end()), m_months.end());
    // Tested on the raw array, so a BYMONTH holding only out-of-range months still counts as
    // given.
    const bool monthsListed = rule.by_month[0] != ICAL_RECURRENCE_ARRAY_MAX;
    bool monthDaysListed = false, yearDaysListed = false, weeksListed = false;
    m_monthDays = valuesOf(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE, -31, 31, &monthDaysListed);
    m_yearDays = valuesOf(rule.by_year_day, ICAL_BY_YEARDAY_SIZE, -366, 366, &yearDaysListed);
    m_weekNumbers = valuesOf(rule.by_week_no, ICAL_BY_WEEKNO_SIZE, -53, 53, &weeksListed);
    m_setPositions = valuesOf(rule.by_set_pos, ICAL_BY_SETPOS_SIZE, -366, 366);
    if ((monthsListed && m_months.empty()) || (monthDaysListed && m_monthDays.empty())
        || (yearDaysListed && m_yearDays.empty()) || (weeksListed && m_weekNumbers.empty())) {
        m_never = true;
    }
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int weekday = icalrecurrencetype_day_day_of_week(rule.by_day[i]);
        if (weekday >= ICAL_SUNDAY_WEEKDAY && weekday <= ICAL_SATURDAY_WEEKDAY)
            m_weekdays.push_back({icalrecurrencetype_day_position(rule.by_day[i]), weekdayOfLibical(weekday)});
    }

    // A day is looked at against every value listed for days.
    m_dayCost = 1 + qint64(m_weekdays.size() + m_monthDays.size() + m_yearDays.size() + m_weekNumbers.size()) / 4;
    return true;
}

// What the rule leaves out comes from the series' start, as RFC 5545 says.
void RuleWalk::fillInFromStart(const Day &first)
{
    // A YEARLY rule with no day lists from 15 March gets months {3} and month days {15}, one date
    // a year.
    const bool anyDay = !m_weekNumbers.empty() || !m_yearDays.empty() || !m_monthDays.empty() || !m_weekdays.empty();
    switch (m_freq) {
    case ICAL_YEARLY_RECURRENCE:
        if (!anyDay) {
            if (m_months.empty())
                m_months = {first.month};
            m_monthDays = {first.day};
        } else if (!m_weekNumbers.empty() && m_yearDays.empty() && m_monthDays.empty() && m_weekdays.empty()) {
            // BYWEEKNO alone keeps the start's weekday within each listed week.
            m_weekdays = {{0, first.weekday}};
        }
        // Numbered weekdays count within the month when months are listed,
        // and mean no more than their weekday within listed weeks.
        m_weekdaysInMonth = !m_months.empty();
        if (!m_weekNumbers.empty()) {
            for (Weekday &w : m_weekdays)
                w.position = 0;
        }
        break;
    case ICAL_MONTHLY_RECURRENCE:
        if (m_monthDays.empty() && m_weekdays.empty() && m_yearDays.empty())
            m_monthDays = {first.day};
        m_weekdaysInMonth = true;
        break;
    case ICAL_WEEKLY_RECURRENCE:
        if (m_weekdays.empty())
            m_weekdays = {{0, first.weekday}};
        // For WEEKLY and shorter rules weekdayPasses lets a numbered weekday such as 2MO match no
        // day.
        m_numberedWeekdaysMeetNothing = true;
        break;
    default:
        m_numberedWeekdaysMeetNothing = true;
        break;
    }
}

// Rules by the day or longer: the times of each day, and the first period.
void RuleWalk::setUpDays(const Day &first, int startTime)
{
    // Missing time lists come from the start's time: 09:30:15 (34215 seconds) gives hours {9},
    // minutes {30}, seconds {15}.
    const std::vector<int> hours = m_hours.empty() ? std::vector<int>{startTime / 3600} : m_hours;
    const std::vector<int> minutes = m_minutes.empty() ? std::vector<int>{startTime / 60 % 60} : m_minutes;
    const std::vector<int> seconds = m_seconds.empty() ? std::vector<int>{startTime % 60} : m_seconds;
    // The product is charged before the list is built, so a large combination fails without being
    // allocated.
    if (!m_budget.take(qint64(hours.size()) * qint64(minutes.size()) * qint64(seconds.size()))) {
        m_ended = true;
        return;
    }
    m_times = timesOfDay(hours, minutes, seconds);
    switch (m_freq) {
    case ICAL_DAILY_RECURRENCE: m_firstDay = first.index; break;
    // m_firstDay is a day index for DAILY, the day index of the start's week start for WEEKLY (a
    // Thursday start with Monday weeks goes back 3 days), a month count year * 12 + month - 1 for
    // MONTHLY, and a year for YEARLY.
    case ICAL_WEEKLY_RECURRENCE: m_firstDay = first.index - floorMod(first.weekday - m_weekStart, 7); break;
    case ICAL_MONTHLY_RECURRENCE: m_firstDay = first.year * 12 + first.month - 1; break;
    default: m_firstDay = first.year; break;
    }
}

// Rules by the hour, minute or second: each period's times from its start,
// and which starts of a day the filters let through when they list fewer
// than a day holds.
void RuleWalk::setUpShortPeriods(Seconds start, int startTime)
{
    // The start period is aligned to the unit: an HOURLY rule from 09:30:15 has its first period
    // at 09:00:00 and m_withinPeriod {1815}.
    m_firstPeriod = floorDiv(start, m_unit) * m_unit;
    const std::vector<int> ownMinutes = m_minutes.empty() ? std::vector<int>{startTime / 60 % 60} : m_minutes;
    const std::vector<int> ownSeconds = m_seconds.empty() ? std::vector<int>{startTime % 60} : m_seconds;
    if (m_freq == ICAL_HOURLY_RECURRENCE)
        m_withinPeriod = timesOfDay({0}, ownMinutes, ownSeconds);
    else if (m_freq == ICAL_MINUTELY_RECURRENCE)
        m_withinPeriod = ownSeconds;
    else
        m_withinPeriod = {0};
    const std::vector<int> hours = listedOrAll(m_hours, 24);
    const std::vector<int> minutes = m_freq == ICAL_HOURLY_RECURRENCE ? std::vector<int>{0} : listedOrAll(m_minutes, 60);
    const std::vector<int> seconds = m_freq == ICAL_SECONDLY_RECURRENCE ? listedOrAll(m_seconds, 60) : std::vector<int>{0};
    const qint64 combinations = qint64(hours.size()) * qint64(minutes.size()) * qint64(seconds.size());
    // How many period starts a day holds, rounded up: HOURLY with INTERVAL 5 gives 86400 / 18000,
    // rounded up to 5.
    const qint64 startsPerDay = (secondsPerDay + m_unit * m_interval - 1) / (m_unit * m_interval);
    // When the filters allow fewer starts than that, each day tries only those, each checked
    // against the grid; HOURLY with BYHOUR {9, 17} gives 2 offsets. Otherwise
    // fillDayOfShortPeriods walks the grid and filters each start.
    if (combinations < startsPerDay) {
        if (!m_budget.take(combinations)) {
            m_ended = true;
            return;
        }
        m_periodStarts = timesOfDay(hours, minutes, seconds);
    }
    // The walk of days begins on the day of the first period.
    m_day = floorDiv(m_firstPeriod, secondsPerDay);
}

// A rule with COUNT is never skipped, since its count must include the occurrences before `wall`.
// Every call drops what was pending.
void RuleWalk::skipTo(Seconds wall)
{
    if (m_ended || m_count > 0)
        return;
    const qint64 day = floorDiv(wall, secondsPerDay);
    m_pending.clear();
    m_next = 0;
    m_days.clear();
    m_dayCursor = 0;
    if (m_unit > 0) {
        // For short periods the day only ever moves forward.
        m_day = qMax(m_day, day);
        return;
    }
    // Days of that period before `wall` are left out, unless BYSETPOS
    // counts them.
    if (m_setPositions.empty())
        m_skipDay = day;
    const Day target = dayAt(day);
    qint64 behind = 0;
    switch (m_freq) {
    case ICAL_DAILY_RECURRENCE: behind = floorDiv(day - m_firstDay, m_interval); break;
    case ICAL_WEEKLY_RECURRENCE: behind = floorDiv(day - m_firstDay, 7 * m_interval); break;
    case ICAL_MONTHLY_RECURRENCE:
        behind = floorDiv(target.year * 12 + target.month - 1 - m_firstDay, m_interval);
        break;
    default: // a year's weeks reach into the next one
        behind = floorDiv(target.year - 1 - m_firstDay, m_interval);
        break;
    }
    // The period never moves back, so a skip to an earlier time than the walk has reached changes
    // nothing.
    m_period = qMax(m_period, behind);
}

// Times before the series start are charged a step but neither returned nor counted towards COUNT;
// a period can begin before the start, as a week does from its week start.
std::optional<Seconds> RuleWalk::next()
{
    while (!m_ended && !m_never && (m_count == 0 || m_given < m_count)) {
        if (m_next < m_pending.size()) {
            const Seconds time = m_pending[m_next++];
            if (!m_budget.take()) {
                m_ended = true;
                break;
            }
            if (time < m_start)
                continue;
            // The first time past UNTIL ends the walk, as the times that follow are later still.
            if (m_until && time > *m_until) {
                m_ended = true;
                break;
            }
            ++m_given;
            return time;
        }
        m_pending.clear();
        m_next = 0;
        if (!fillPeriod())
            m_ended = true;
    }
    return std::nullopt;
}

// The next day's times, or a period's chosen ones, into m_pending.
bool RuleWalk::fillPeriod()
{
    // Short-period rules fill m_pending for a whole passing day at once; other rules give one
    // passing day per call.
    if (m_unit > 0)
        return fillDayOfShortPeriods();
    while (true) {
        if (m_dayCursor < m_days.size()) {
            const qint64 day = m_days[m_dayCursor++];
            // Days before m_skipDay, set by skipTo, are passed over.
            if (day < m_skipDay)
                continue;
            for (int time : m_times)
                m_pending.push_back(day * secondsPerDay + time);
            return true;
        }
        // With BYSETPOS fillDays fills m_pending itself and leaves m_days empty, which the test
        // below catches; a period with no passing day loops to the next one.
        if (!fillDays())
            return false;
        if (!m_pending.empty())
            return true;
    }
}

// Stops quietly once the budget is out; fillDays then sees it spent and ends the walk.
void RuleWalk::addPeriodDays(qint64 first, qint64 count)
{
    for (qint64 day = first; day < first + count; ++day) {
        if (!m_budget.take(m_dayCost))
            return;
        const Day d = dayAt(day);
        if (passes(d))
            m_days.push_back(day);
    }
}

// The days of the next period that pass the rule, into m_days (or, with
// BYSETPOS, its chosen times into m_pending).
bool RuleWalk::fillDays()
{
    m_days.clear();
    m_dayCursor = 0;
    const qint64 step = m_period * m_interval;
    qint64 firstDay = 0;
    switch (m_freq) {
    case ICAL_DAILY_RECURRENCE:
        firstDay = m_firstDay + step;
        // A period starting after the horizon ends the walk.
        if (firstDay * secondsPerDay > m_horizon)
            return false;
        addPeriodDays(firstDay, 1);
        break;
    case ICAL_WEEKLY_RECURRENCE:
        firstDay = m_firstDay + 7 * step;
        if (firstDay * secondsPerDay > m_horizon)
            return false;
        addPeriodDays(firstDay, 7);
        break;
    case ICAL_MONTHLY_RECURRENCE: {
        const qint64 month = m_firstDay + step;
        const qint64 year = floorDiv(month, 12);
        const int monthOfYear = int(floorMod(month, 12)) + 1;
        firstDay = daysFromCivil(year, monthOfYear, 1);
        if (firstDay * secondsPerDay > m_horizon)
            return false;
        // BYMONTH is tested once per month, so the days of a month it leaves out are never looked
        // at or charged.
        if (m_months.empty() || contains(m_months, monthOfYear))
            addPeriodDays(firstDay, monthLength(year, monthOfYear));
        break;
    }
    default: {
        const qint64 year = m_firstDay + step;
        // Looks a week early, as week 1 can start in the last days of the year before.
        if ((daysFromCivil(year, 1, 1) - 7) * secondsPerDay > m_horizon)
            return false;
        if (!m_weekNumbers.empty()) {
            const qint64 week1 = firstWeekStart(year, m_weekStart);
            const int weeks = weeksIn(year, m_weekStart);
            std::vector<int> numbers;
            for (int v : m_weekNumbers) {
                // Negative numbers count from the year's last week: -1 in a 52-week year is week
                // 52. Numbers past the year's weeks are dropped.
                const int week = v > 0 ? v : weeks + v + 1;
                if (week >= 1 && week <= weeks)
                    numbers.push_back(week);
            }
            std::sort(numbers.begin(), numbers.end());
            numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
            for (int week : numbers)
                addPeriodDays(week1 + (week - 1) * 7, 7);
        } else {
            for (int month = 1; month <= 12; ++month) {
                if (m_months.empty() || contains(m_months, month))
                    addPeriodDays(daysFromCivil(year, month, 1), monthLength(year, month));
            }
        }
        break;
    }
    }
    ++m_period;
    // Each period costs one step even when no day passes it, so a rule whose periods are all empty
    // still ends; a budget spent while adding days also ends the walk here.
    if (!m_budget.take() || m_budget.isSpent())
        return false;
    if (!m_setPositions.empty()) {
        // Positions count over all the period's times, day by day: with 2 days of 3 times,
        // BYSETPOS -1 is index 5, the second day's third time.
        for (qint64 index : chosen(qint64(m_days.size()) * qint64(m_times.size()))) {
            const qint64 day = m_days[size_t(index / qint64(m_times.size()))];
            m_pending.push_back(day * secondsPerDay + m_times[size_t(index % qint64(m_times.size()))]);
        }
        m_days.clear();
    }
    return true;
}

// The times of the next day that passes the rule's days, for rules by the
// hour, minute or second, into m_pending.
bool RuleWalk::fillDayOfShortPeriods()
{
    // gridFrom rounds up onto the grid: with m_firstPeriod 0 and a step of 18000, a wall of 86400
    // gives 90000.
    const qint64 step = m_unit * m_interval;
    // The first start of a period at `wall` or after it.
    const auto gridFrom = [&](Seconds wall) {
        return wall <= m_firstPeriod ? m_firstPeriod
                                     : m_firstPeriod + (wall - m_firstPeriod + step - 1) / step * step;
    };
    while (true) {
        const Seconds dayStart = m_day * secondsPerDay;
        if (dayStart > m_horizon || !m_budget.take())
            return false;
        const Seconds dayEnd = dayStart + secondsPerDay;
        const Seconds firstStart = gridFrom(dayStart);
        // Days the grid skips are not looked at.
        if (firstStart >= dayEnd) {
            // Jumps straight to the day of the next start, so an HOURLY rule with INTERVAL 48
            // never looks at the day between.
            m_day = floorDiv(firstStart, secondsPerDay);
            continue;
        }
        // The day moves on before the filters run, so a day that fails is not looked at again.
        m_day = floorDiv(gridFrom(dayEnd), secondsPerDay);
        // One step was already taken for this day, so only m_dayCost - 1 is charged here.
        if (!m_budget.take(m_dayCost - 1) || !passes(dayAt(floorDiv(dayStart, secondsPerDay))))
            continue;
        const auto addPeriod = [&](Seconds periodStart) {
            std::vector<Seconds> times;
            times.reserve(m_withinPeriod.size());
            for (int offset : m_withinPeriod)
                times.push_back(periodStart + offset);
            select(times);
        };
        if (!m_periodStarts.empty()) {
            for (int offset : m_periodStarts) {
                if (!m_budget.take())
                    return false;
                const Seconds periodStart = dayStart + offset;
                // A listed start counts only when it lies on the rule's grid of periods at or
                // after the first one.
                if (periodStart >= m_firstPeriod && (periodStart - m_firstPeriod) % step == 0)
                    addPeriod(periodStart);
            }
        } else {
            for (Seconds periodStart = firstStart; periodStart < dayEnd; periodStart += step) {
                if (!m_budget.take())
                    return false;
                if (timePasses(int(periodStart - dayStart)))
                    addPeriod(periodStart);
            }
        }
        if (!m_pending.empty())
            return true;
    }
}

// A period's times into m_pending: all of them, or those BYSETPOS chooses.
void RuleWalk::select(const std::vector<Seconds> &candidates)
{
    // Without BYSETPOS every candidate is kept, each charged later when next gives it.
    if (m_setPositions.empty()) {
        m_pending.insert(m_pending.end(), candidates.begin(), candidates.end());
        return;
    }
    // Each is taken when given; those left out are counted here.
    if (!m_budget.take(qint64(candidates.size())))
        return;
    // Relies on candidates being in order, which m_withinPeriod keeps.
    for (qint64 index : chosen(qint64(candidates.size())))
        m_pending.push_back(candidates[size_t(index)]);
}

// The places BYSETPOS names in a period of `total` times, in order.
std::vector<qint64> RuleWalk::chosen(qint64 total)
{
    // Positions outside the period are dropped: with total 10, -1 gives 9 and 11 gives nothing.
    // The result is sorted and holds each index once.
    std::vector<qint64> indices;
    if (!m_budget.take(qint64(m_setPositions.size())))
        return indices;
    for (int position : m_setPositions) {
        const qint64 index = position > 0 ? position - 1 : total + position;
        if (index >= 0 && index < total)
            indices.push_back(index);
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

// Each given list must match; an empty list lets every day through.
bool RuleWalk::passes(const Day &day) const
{
    if (!m_months.empty() && !contains(m_months, day.month))
        return false;
    if (!m_monthDays.empty() && !matchesCounted(m_monthDays, day.day, day.monthLength))
        return false;
    if (!m_yearDays.empty() && !matchesCounted(m_yearDays, day.yearDay, day.yearLength))
        return false;
    // YEARLY rules chose their weeks in fillDays; for other frequencies a day's week number is
    // counted from the week-1 start of the year that owns its week.
    if (!m_weekNumbers.empty() && m_freq != ICAL_YEARLY_RECURRENCE) {
        qint64 year = day.year;
        qint64 week1 = firstWeekStart(year, m_weekStart);
        // A day before week 1 belongs to the last week of the year before; a day on or after the
        // next year's week 1 belongs to that year.
        if (day.index < week1)
            week1 = firstWeekStart(--year, m_weekStart);
        else if (day.index >= firstWeekStart(year + 1, m_weekStart))
            week1 = firstWeekStart(++year, m_weekStart);
        if (!matchesCounted(m_weekNumbers, int((day.index - week1) / 7 + 1), weeksIn(year, m_weekStart)))
            return false;
    }
    return m_weekdays.empty() || weekdayPasses(day);
}

// Position 0 matches every such weekday. A numbered one counts by sevens from the start or end of
// the month or year: day 10 is a 2nd weekday, and day 25 of a 31-day month is a last one, as (31 -
// 25) / 7 + 1 is 1.
bool RuleWalk::weekdayPasses(const Day &day) const
{
    for (const Weekday &w : m_weekdays) {
        if (w.weekday != day.weekday)
            continue;
        if (w.position == 0)
            return true;
        if (m_numberedWeekdaysMeetNothing)
            continue;
        const int at = m_weekdaysInMonth ? day.day : day.yearDay;
        const int length = m_weekdaysInMonth ? day.monthLength : day.yearLength;
        const int fromStart = (at - 1) / 7 + 1;
        const int fromEnd = (length - at) / 7 + 1;
        if (w.position > 0 ? w.position == fromStart : -w.position == fromEnd)
            return true;
    }
    return false;
}

// Whether a period's start passes the filters below the day (for rules by
// the hour, minute or second).
bool RuleWalk::timePasses(int secondOfDay) const
{
    // An hour is tested for every short frequency, minutes only below HOURLY, and seconds only for
    // SECONDLY.
    if (!m_hours.empty() && !contains(m_hours, secondOfDay / 3600))
        return false;
    if (m_freq == ICAL_HOURLY_RECURRENCE)
        return true;
    if (!m_minutes.empty() && !contains(m_minutes, secondOfDay / 60 % 60))
        return false;
    return m_freq == ICAL_MINUTELY_RECURRENCE || m_seconds.empty() || contains(m_seconds, secondOfDay % 60);
}

} // namespace platform::ical
