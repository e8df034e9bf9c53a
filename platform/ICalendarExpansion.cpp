#include "platform/ICalendarFileReader.h"

#include "platform/ICalendarRecurrence.h"
#include "platform/ICalendarTime.h"

#include <QSet>

#include <algorithm>

// Repeating events: the occurrences of a series inside the window.
namespace platform::ical {

void FileReader::addRuleOccurrences(icalcomponent *event, const EventReading &reading,
                                    const std::function<bool(Seconds, qint64, std::optional<Seconds>)> &add)
{
    // The first wall-clock day from which the rule can still reach the
    // window: zone offsets stay within a day, so two days of slack suffice.
    const Seconds earliest = m_from - reading.length.days * 86400 - reading.length.seconds - 2 * 86400;
    const Seconds skipTo = earliest - ((earliest % 86400) + 86400) % 86400;
    // Nor can a time past this reach into it.
    const Seconds horizon = m_to + 2 * 86400;
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(p);
        // UNTIL is written in UTC when the start has a zone, but the walk
        // compares it with the start's wall-clock time.
        if (isUsable(rule.until) && !rule.until.is_date && icaltime_is_utc(rule.until)
            && !reading.place.isUtc) {
            rule.until = floatingTime(wallOf(wallSeconds(rule.until), *reading.place.zone), false);
        }
        RuleWalk walk(rule, reading.startWall, reading.isAllDay, horizon, m_limits.budget());
        if (!walk.isFollowable()) {
            m_limits.noteRuleRefused();
            continue;
        }
        if (rule.count == 0 && skipTo > reading.startWall)
            walk.skipTo(skipTo);
        while (const std::optional<Seconds> wall = walk.next()) {
            const Seconds start = instant(*wall, reading.place);
            if (start >= m_to || !add(start, julianDayOfWall(*wall), std::nullopt))
                break;
        }
        if (m_limits.stepsSpent())
            return;
    }
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        if (!m_limits.takeStep())
            break;
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
        const bool isPeriod = icaltime_is_null_time(rdate.time);
        const icaltimetype t = isPeriod ? rdate.period.start : rdate.time;
        Place rdatePlace;
        if (!isUsable(t) || !place(p, t, &rdatePlace))
            continue;
        const Seconds wall = wallSeconds(t);
        const Seconds start = instant(wall, rdatePlace);
        // A period gives that occurrence its own end.
        std::optional<Seconds> end;
        if (isPeriod && isUsable(rdate.period.end)) {
            Place endPlace;
            if (place(p, rdate.period.end, &endPlace))
                end = qMax(start, instant(wallSeconds(rdate.period.end), endPlace));
        } else if (isPeriod && !icaldurationtype_is_null_duration(rdate.period.duration)
                   && !rdate.period.duration.is_neg) {
            end = start + icaldurationtype_as_int(rdate.period.duration);
        }
        if (!add(start, julianDayOfWall(wall), end))
            break;
    }
}

Master FileReader::expand(icalcomponent *event, const EventReading &reading)
{
    Master master{reading.fields, reading.isAllDay, reading.revision, {}};
    QSet<Seconds> excludedInstants;
    QSet<qint64> excludedDays;
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype t = icalproperty_get_exdate(p);
        Place exPlace;
        if (!isUsable(t) || !place(p, t, &exPlace))
            continue;
        if (t.is_date)
            excludedDays.insert(julianDay(t));
        else
            excludedInstants.insert(instant(wallSeconds(t), exPlace));
    }

    // Only a series with more than one start can repeat one.
    QSet<Seconds> seen;
    int occurrenceDays = 0;
    const bool mayRepeat = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)
        || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
    auto add = [&](Seconds start, qint64 day, std::optional<Seconds> ownEnd) {
        const Seconds end = ownEnd ? *ownEnd
                                   : endOf(start, reading.isAllDay ? (day - unixEpochJulianDay) * 86400
                                                                   : wallOf(start, reading.place.isUtc ? *m_local : *reading.place.zone),
                                           reading.place, reading.length, reading.isAllDay);
        // Only what the window shows is remembered: a rule may give
        // millions of times before it.
        if (!overlaps(start, end))
            return true;
        if (mayRepeat) {
            if (seen.contains(start))
                return true;
            seen.insert(start);
        }
        if (excludedInstants.contains(start) || excludedDays.contains(day))
            return true;
        // Occurrences that overlap each other (a daily item lasting years)
        // each take every day they cover in the lists: they count as much.
        const int days = daysInWindow(start, end);
        if (occurrenceDays + days > ICalendarReader::maxOccurrenceDaysPerEvent) {
            m_limits.noteOccurrencesCut();
            return false;
        }
        if (!m_limits.takeItem(days))
            return false;
        occurrenceDays += days;
        master.occurrences.append({start, day, end});
        return true;
    };
    const Seconds start = instant(reading.startWall, reading.place);
    if (add(start, julianDayOfWall(reading.startWall), std::nullopt))
        addRuleOccurrences(event, reading, add);
    std::sort(master.occurrences.begin(), master.occurrences.end(),
              [](const Occurrence &a, const Occurrence &b) { return a.start < b.start; });
    return master;
}

} // namespace platform::ical
