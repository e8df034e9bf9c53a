/*
 * Turns one .ics text into the series and overrides it holds for the reader's window, within the
 * file's step and item limits. read splits the text into blocks, keeps the VTIMEZONE blocks by
 * TZID, then parses each VEVENT with libical. readEvent gathers its start, length, fields and any
 * RECURRENCE-ID, calling place to find each time's zone: the file's own definition, else a system
 * zone, else local time, cached per name in m_resolved. Events without a RECURRENCE-ID go to
 * expand; those with one become overrides through overrideOf and endOf. Whatever is skipped or cut
 * is noted in m_limits, whose problem() text is returned with the events.
 */
#include "platform/ICalendarFileReader.h"

#include "platform/ICalendarBlocks.h"
#include "platform/ICalendarTime.h"

namespace platform::ical {

namespace {

// Lets unique_ptr free a parsed component with icalcomponent_free, so the event parsed in read is
// released on every continue and break path.
struct ComponentDeleter {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Gives nullptr when the property has no TZID parameter; place treats that the same as an empty
// TZID, as local time.
const char *tzidOf(icalproperty *property)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter ? icalparameter_get_tzid(parameter) : nullptr;
}

// Gives nullopt both when the property is absent and when its value holds no text, so a missing
// SUMMARY and an unreadable one read alike; present text is taken as UTF-8.
std::optional<QString> textOf(icalcomponent *event, icalproperty_kind kind)
{
    icalproperty *property = icalcomponent_get_first_property(event, kind);
    if (!property)
        return std::nullopt;
    const char *text = icalvalue_get_text(icalproperty_get_value(property));
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// The modified time comes from LAST-MODIFIED, or from DTSTAMP when LAST-MODIFIED is absent or not
// usable; when neither is usable, revision.modified keeps its default. SEQUENCE is read on its
// own.
Revision revisionOf(icalcomponent *event)
{
    Revision revision;
    if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY))
        revision.sequence = icalproperty_get_sequence(p);
    icaltimetype modified = icaltime_null_time();
    if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_LASTMODIFIED_PROPERTY))
        modified = icalproperty_get_lastmodified(p);
    if (!isUsable(modified)) {
        if (icalproperty *p = icalcomponent_get_first_property(event, ICAL_DTSTAMP_PROPERTY))
            modified = icalproperty_get_dtstamp(p);
    }
    if (isUsable(modified))
        revision.modified = wallSeconds(modified);
    return revision;
}

} // namespace

// A TZID the file defines is that definition; one it does not define is
// the system zone of that name, else local time.
bool FileReader::place(icalproperty *property, const icaltimetype &t, Place *place)
{
    *place = Place();
    // A date has no zone of its own: it is placed in local time, and instant later maps its
    // midnight with the FirstInstantAfter gap rule.
    if (t.is_date) {
        place->isDate = true;
        place->zone = m_local.get();
        return true;
    }
    // UTC needs no table, so zone stays null; callers must test isUtc before they dereference
    // zone.
    if (icaltime_is_utc(t)) {
        place->isUtc = true;
        return true;
    }
    const char *tzid = tzidOf(property);
    if (!tzid || !*tzid) {
        place->zone = m_local.get();
        return true;
    }
    const QByteArray name(tzid);
    // An overlong name is refused before any lookup; read tells this failure from others by the
    // change in longTzids().
    if (name.size() > ICalendarReader::maxTzidLength) {
        m_limits.noteLongTzid();
        return false;
    }
    // Each name is resolved once per file; later properties with the same TZID reuse the cached
    // table, the local fallback included.
    auto found = m_resolved.constFind(name);
    if (found == m_resolved.constEnd()) {
        std::shared_ptr<const ZoneTable> zone;
        const auto block = m_definitions.constFind(name);
        if (block != m_definitions.constEnd()) {
            const ZoneCache::Definition definition = m_zones.defined(*block, m_limits.budget());
            // Following a VTIMEZONE may spend the file's budget; the event is then dropped, and
            // read stops right after readEvent returns.
            if (m_limits.stepsSpent())
                return false;
            // A definition is used only when the TZID it declares is the name looked up.
            if (definition.tzid == name)
                zone = definition.zone;
        }
        if (!zone)
            zone = m_zones.system(systemZoneName(name));
        // A name with neither a usable definition nor a system zone is cached as local time, so
        // its later uses fall back without another lookup.
        found = m_resolved.insert(name, zone ? zone : m_local);
    }
    place->zone = found->get();
    return true;
}

// UTC walls are already instants; dates are mapped in local time with the first instant after a
// gap; other times use their zone with instantOf's default gap handling.
Seconds FileReader::instant(Seconds wall, const Place &place) const
{
    if (place.isUtc)
        return wall;
    if (place.isDate)
        return instantOf(wall, *m_local, InGap::FirstInstantAfter);
    return instantOf(wall, *place.zone);
}

// Whole days move the wall clock and seconds move the instant. For a one-day timed event starting
// 01:30 before a night that springs forward, the end is 01:30 local the next day, 23 hours later,
// not start + 86400.
Seconds FileReader::endOf(Seconds start, Seconds startWall, const Place &place, const Length &length,
                          bool isAllDay) const
{
    if (isAllDay) {
        // Counts days on the start's wall date: an all-day event on Unix day 100 with length.days
        // 2 gets dayWall 102 * 86400, whose local midnight is its end.
        const Seconds dayWall = (julianDayOfWall(startWall) - unixEpochJulianDay + length.days) * 86400;
        return instantOf(dayWall, *m_local, InGap::FirstInstantAfter) + length.seconds;
    }
    // With no whole days, or in UTC, the length is plain arithmetic on the instant.
    if (length.days == 0 || place.isUtc)
        return start + length.days * 86400 + length.seconds;
    const ZoneTable &zone = *place.zone;
    return instantOf(wallOf(start, zone) + length.days * 86400, zone) + length.seconds;
}

// Returns nullopt when DTSTART is missing or unusable, when any of its times cannot be placed, or
// when DTEND or RECURRENCE-ID is unusable; a negative DURATION only leaves the length at zero.
std::optional<EventReading> FileReader::readEvent(icalcomponent *event, const QString &fallbackUid)
{
    icalproperty *dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!dtstart)
        return std::nullopt;
    const icaltimetype start = icalproperty_get_dtstart(dtstart);
    if (!isUsable(start) || !icaltime_is_valid_time(start))
        return std::nullopt;

    EventReading reading;
    reading.start = start;
    reading.startWall = wallSeconds(start);
    reading.isAllDay = start.is_date;
    if (!place(dtstart, start, &reading.place))
        return std::nullopt;

    icalproperty *uid = icalcomponent_get_first_property(event, ICAL_UID_PROPERTY);
    const char *uidText = uid ? icalproperty_get_uid(uid) : nullptr;
    // The event's UID when it is present and non-empty, else fallbackUid.
    reading.fields.uid = uidText && *uidText ? QString::fromUtf8(uidText) : fallbackUid;
    reading.fields.title = textOf(event, ICAL_SUMMARY_PROPERTY);
    reading.fields.location = textOf(event, ICAL_LOCATION_PROPERTY);
    reading.fields.notes = textOf(event, ICAL_DESCRIPTION_PROPERTY);
    if (icalproperty *transp = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY)) {
        const icalproperty_transp value = icalproperty_get_transp(transp);
        // Only the two transparent values mark the event free; OPAQUE, another value or no TRANSP
        // at all leave isFree false.
        reading.fields.isFree =
            value == ICAL_TRANSP_TRANSPARENT || value == ICAL_TRANSP_TRANSPARENTNOCONFLICT;
    }
    reading.revision = revisionOf(event);

    if (icalproperty *dtend = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const icaltimetype end = icalproperty_get_dtend(dtend);
        if (!isUsable(end))
            return std::nullopt;
        // Two dates count whole days, clamped at zero: DTSTART 1 March and DTEND 4 March give 3. A
        // date against a time, or two times, give exact seconds between their instants, also
        // clamped, so an end before the start gives zero length.
        if (reading.isAllDay && end.is_date) {
            reading.length.days = qMax<qint64>(0, julianDay(end) - julianDay(start));
        } else {
            Place endPlace;
            if (!place(dtend, end, &endPlace))
                return std::nullopt;
            const Seconds from = instant(reading.startWall, reading.place);
            const Seconds to = instant(wallSeconds(end), endPlace);
            reading.length.seconds = qMax<Seconds>(0, to - from);
        }
    } else if (icalproperty *duration =
                   icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype d = icalproperty_get_duration(duration);
        if (!d.is_neg) {
            // Weeks count as 7 days each: P1W2DT3H gives days 9 and seconds 10800.
            reading.length.days = qint64(d.days) + 7 * qint64(d.weeks);
            reading.length.seconds = Seconds(d.hours) * 3600 + Seconds(d.minutes) * 60 + d.seconds;
        }
    } else if (reading.isAllDay) {
        // An all-day event with neither DTEND nor DURATION lasts one day; a timed one lasts zero.
        reading.length.days = 1;
    }

    if (icalproperty *rid = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
        const icaltimetype time = icalproperty_get_recurrenceid(rid);
        Place ridPlace;
        if (!isUsable(time) || !place(rid, time, &ridPlace))
            return std::nullopt;
        const Seconds wall = wallSeconds(time);
        // The key holds the replaced instant, its wall day and whether the RECURRENCE-ID was a
        // date.
        reading.replaces = Key{instant(wall, ridPlace), julianDayOfWall(wall), bool(time.is_date)};
        icalparameter *range = icalproperty_get_first_parameter(rid, ICAL_RANGE_PARAMETER);
        // Only RANGE=THISANDFUTURE sets it; any other range or none leaves it false.
        reading.thisAndFuture = range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
    }
    return reading;
}

// Expects reading.replaces to be set, as it is dereferenced. Timed starts pass endOf a wall time
// recomputed from the instant in the start's zone; UTC starts take local time there, which endOf
// does not read for them.
Override FileReader::overrideOf(const EventReading &reading)
{
    Override o;
    o.fields = reading.fields;
    o.replaces = *reading.replaces;
    o.thisAndFuture = reading.thisAndFuture;
    o.isAllDay = reading.isAllDay;
    o.revision = reading.revision;
    o.start = instant(reading.startWall, reading.place);
    o.startDay = julianDayOfWall(reading.startWall);
    o.end = endOf(o.start, reading.isAllDay ? reading.startWall
                                            : wallOf(o.start, reading.place.isUtc ? *m_local : *reading.place.zone),
                  reading.place, reading.length, reading.isAllDay);
    o.lengthDays = reading.length.days;
    return o;
}

// Each event costs one step before it is parsed, so even a file of events that expand to nothing
// ends within the budget.
ICalendarFile FileReader::read(const QByteArray &text, const QString &fallbackUid)
{
    const Blocks blocks = splitBlocks(text);
    // Text that is not iCalendar gives no events and a fixed problem, without touching the limits.
    if (!blocks.isCalendar)
        return {std::make_shared<FileEvents>(), QStringLiteral("skipped, not iCalendar text")};
    if (blocks.longLines)
        m_limits.noteLongLines();
    if (blocks.unfinished)
        m_limits.noteUnreadable();
    // Must be set before any readEvent, as place looks definitions up here.
    m_definitions = blocks.zones;

    for (qsizetype i = 0; i < blocks.events.size(); ++i) {
        // Reading an event is a step too.
        if (!m_limits.takeStep() || m_limits.itemsCut())
            break;
        const QByteArray &block = blocks.events[i];
        ComponentPtr event(icalparser_parse_string(block.constData()));
        if (!event || icalcomponent_isa(event.get()) != ICAL_VEVENT_COMPONENT) {
            m_limits.noteUnreadable();
            continue;
        }
        // Snapshot of the long-TZID count, to tell afterwards whether readEvent failed for that
        // reason.
        const int longTzids = m_limits.longTzids();
        const std::optional<EventReading> reading = readEvent(event.get(), fallbackUid);
        // A budget spent inside readEvent ends the whole file, and the event is not noted as
        // unreadable.
        if (m_limits.stepsSpent())
            break;
        if (!reading) {
            // An event refused only for an overlong TZID is reported under that count, not as
            // unreadable.
            if (m_limits.longTzids() == longTzids)
                m_limits.noteUnreadable();
            continue;
        }
        if (!reading->replaces) {
            // Masters are kept here whatever their dates; expand decides which occurrences fall in
            // the window.
            m_events.masters.append(expand(event.get(), *reading));
            continue;
        }
        Override o = overrideOf(*reading);
        // Overrides outside the window are kept without counting against the item limit; one
        // inside pays one unit for each window day it covers, and is dropped once the file's total
        // would pass the limit.
        if (overlaps(o.start, o.end) && !m_limits.takeItem(daysInWindow(o.start, o.end)))
            continue;
        m_events.overrides.append(std::move(o));
    }
    // m_events is moved out into the result, so each FileReader gives its events once.
    return {std::make_shared<FileEvents>(std::move(m_events)), m_limits.problem()};
}

} // namespace platform::ical
