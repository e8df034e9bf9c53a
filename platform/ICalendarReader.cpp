#include "platform/ICalendarReader.h"

#include "platform/ICalendarTime.h"
#include "platform/ICalendarZones.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <functional>

#include <libical/ical.h>
#include <time.h>

namespace platform {

namespace ical {

struct Fields {
    QString uid;
    std::optional<QString> title;
    std::optional<QString> location;
    std::optional<QString> notes;
    bool isFree = false;
};

// Which occurrence an EXDATE or a RECURRENCE-ID names: an instant, or a day
// for date values.
struct Key {
    Seconds instant = 0;
    qint64 day = 0;
    bool isDate = false;

    bool names(Seconds start, qint64 startDay) const { return isDate ? day == startDay : instant == start; }
    bool atOrBefore(Seconds start, qint64 startDay) const
    {
        return isDate ? day <= startDay : instant <= start;
    }
};

// SEQUENCE, then LAST-MODIFIED (or DTSTAMP when there is none).
struct Revision {
    int sequence = 0;
    Seconds modified = LLONG_MIN;

    bool isNewerThan(const Revision &other) const
    {
        return sequence != other.sequence ? sequence > other.sequence : modified > other.modified;
    }
};

struct Occurrence {
    Seconds start;
    qint64 day; // of the wall-clock start, for date EXDATEs and RECURRENCE-IDs
    Seconds end;
};

struct Master {
    Fields fields;
    bool isAllDay = false;
    Revision revision;
    QList<Occurrence> occurrences; // inside the window, EXDATEs removed, by start
};

struct Override {
    Fields fields;
    Key replaces;
    bool thisAndFuture = false;
    Seconds start = 0;
    Seconds end = 0;
    qint64 startDay = 0;
    qint64 lengthDays = 0; // all-day only
    bool isAllDay = false;
    Revision revision;
};

struct FileEvents {
    QList<Master> masters;
    QList<Override> overrides;
};

} // namespace ical

namespace {

using namespace ical;

constexpr qint64 maxFileMilliseconds = 1000;

// The processor time this thread has had: a busy machine does not make a
// file take longer by this clock.
qint64 threadMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct ComponentDeleter {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// The text of a file cut into the components it is read by: libical's
// parser slows down more than linearly with the size of what it is given.
struct Blocks {
    QList<QByteArray> events;
    QHash<QByteArray, QByteArray> zones; // by TZID, the first of each
    bool isCalendar = false;
    bool unfinished = false;
    bool longLines = false;
};

// The TZID a VTIMEZONE block names, found without parsing it: a file may
// hold thousands of blocks it never uses.
QByteArray zoneNameOf(QByteArrayView block)
{
    for (qsizetype pos = 0; pos < block.size();) {
        qsizetype newline = block.indexOf('\n', pos);
        const qsizetype end = newline < 0 ? block.size() : newline;
        QByteArrayView line = block.sliced(pos, end - pos);
        if (line.size() > 5 && qstrnicmp(line.data(), "TZID", 4) == 0 && (line[4] == ':' || line[4] == ';')) {
            const qsizetype colon = line.indexOf(':');
            return line.sliced(colon + 1).trimmed().toByteArray();
        }
        pos = end + 1;
    }
    return QByteArray();
}

bool lineIs(const char *line, qsizetype length, QByteArrayView word)
{
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == ' ' || line[length - 1] == '\t'))
        --length;
    return length == word.size() && qstrnicmp(line, word.data(), size_t(length)) == 0;
}

Blocks splitBlocks(const QByteArray &text)
{
    enum class In { Nothing, Event, Zone } in = In::Nothing;
    Blocks blocks;
    qsizetype blockStart = 0;
    QList<std::pair<qsizetype, qsizetype>> cuts; // over-long lines of the current block
    qsizetype logicalStart = -1;
    auto closeLogical = [&](qsizetype end) {
        if (in != In::Nothing && logicalStart >= 0 && end - logicalStart > ICalendarReader::maxLineLength) {
            cuts.append({logicalStart, end});
            blocks.longLines = true;
        }
    };
    auto finishBlock = [&](qsizetype end) {
        QByteArray block;
        if (cuts.isEmpty()) {
            block = text.mid(blockStart, end - blockStart);
        } else {
            qsizetype from = blockStart;
            for (const auto &[cutStart, cutEnd] : std::as_const(cuts)) {
                block += QByteArrayView(text).sliced(from, cutStart - from);
                from = cutEnd;
            }
            block += QByteArrayView(text).sliced(from, end - from);
        }
        if (in == In::Event) {
            blocks.events.append(block);
        } else {
            const QByteArray name = zoneNameOf(block);
            if (!name.isEmpty() && !blocks.zones.contains(name))
                blocks.zones.insert(name, block);
        }
        cuts.clear();
        in = In::Nothing;
        logicalStart = -1;
    };

    const char *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype pos = 0; pos < size;) {
        qsizetype newline = text.indexOf('\n', pos);
        const qsizetype next = newline < 0 ? size : newline + 1;
        const qsizetype length = (newline < 0 ? size : newline) - pos;
        const char first = data[pos];
        if (first == ' ' || first == '\t') {
            pos = next; // a folded line continues the logical line
            continue;
        }
        closeLogical(pos);
        logicalStart = pos;
        if (first == 'B' || first == 'b' || first == 'E' || first == 'e') {
            const char *line = data + pos;
            if (in == In::Nothing) {
                if (lineIs(line, length, "BEGIN:VEVENT")) {
                    in = In::Event;
                    blockStart = pos;
                    blocks.isCalendar = true;
                } else if (lineIs(line, length, "BEGIN:VTIMEZONE")) {
                    in = In::Zone;
                    blockStart = pos;
                } else if (lineIs(line, length, "BEGIN:VCALENDAR")) {
                    blocks.isCalendar = true;
                }
            } else if ((in == In::Event && lineIs(line, length, "END:VEVENT"))
                       || (in == In::Zone && lineIs(line, length, "END:VTIMEZONE"))) {
                finishBlock(next);
            }
        }
        pos = next;
    }
    closeLogical(size);
    if (in != In::Nothing)
        blocks.unfinished = true;
    return blocks;
}

const char *tzidOf(icalproperty *property)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter ? icalparameter_get_tzid(parameter) : nullptr;
}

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

QDateTime utcTime(Seconds instant)
{
    return QDateTime::fromSecsSinceEpoch(instant, Qt::UTC);
}

// Where a wall-clock time of the file lies: in UTC, in a zone, or a date
// (local midnight).
struct Place {
    const ZoneTable *zone = nullptr;
    bool isUtc = false;
    bool isDate = false;
};

// The length of an event: whole days keep the wall-clock time across a
// daylight-saving change, seconds are exact.
struct Length {
    qint64 days = 0;
    Seconds seconds = 0;
};

// The parts of one VEVENT that every instance of it shares.
struct EventReading {
    Fields fields;
    icaltimetype start;
    Seconds startWall = 0;
    Place place;
    Length length;
    bool isAllDay = false;
    std::optional<Key> replaces;
    bool thisAndFuture = false;
    Revision revision;
};

// One file being read: its zones, what it has cost so far, what went wrong.
class FileReader
{
public:
    FileReader(Seconds from, Seconds to, ZoneCache &zones)
        : m_from(from), m_to(to), m_zones(zones), m_local(zones.local())
    {
        m_started = threadMilliseconds();
    }

    ICalendarFile read(const QByteArray &text, const QString &fallbackUid);

private:
    bool place(icalproperty *property, const icaltimetype &t, Place *place);
    Seconds instant(Seconds wall, const Place &place) const;
    Seconds endOf(Seconds start, Seconds startWall, const Place &place, const Length &length,
                  bool isAllDay) const;
    bool overlaps(Seconds start, Seconds end) const
    {
        return start < m_to && (end > m_from || (end == start && start >= m_from));
    }
    bool outOfTime();
    std::optional<EventReading> readEvent(icalcomponent *event, const QString &fallbackUid);
    Master expand(icalcomponent *event, const EventReading &reading);
    void addRuleOccurrences(icalcomponent *event, const EventReading &reading,
                            const std::function<bool(Seconds, qint64, std::optional<Seconds>)> &add);
    Override overrideOf(const EventReading &reading);
    std::optional<QString> problem() const;

    Seconds m_from;
    Seconds m_to;
    ZoneCache &m_zones;
    std::shared_ptr<const ZoneTable> m_local;
    QHash<QByteArray, QByteArray> m_definitions; // VTIMEZONE blocks by TZID
    QHash<QByteArray, std::shared_ptr<const ZoneTable>> m_resolved;
    qint64 m_started = 0;
    int m_steps = 0;
    int m_items = 0;
    FileEvents m_events;

    bool m_unreadable = false;
    int m_longTzids = 0;
    bool m_longLines = false;
    bool m_cutOccurrences = false;
    bool m_cutSteps = false;
    bool m_cutItems = false;
    bool m_tooSlow = false;
};

// A TZID the file defines is that definition; one it does not define is
// the system zone of that name, else local time.
bool FileReader::place(icalproperty *property, const icaltimetype &t, Place *place)
{
    *place = Place();
    if (t.is_date) {
        place->isDate = true;
        place->zone = m_local.get();
        return true;
    }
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
    if (name.size() > ICalendarReader::maxTzidLength) {
        ++m_longTzids;
        return false;
    }
    auto found = m_resolved.constFind(name);
    if (found == m_resolved.constEnd()) {
        std::shared_ptr<const ZoneTable> zone;
        const auto block = m_definitions.constFind(name);
        if (block != m_definitions.constEnd()) {
            const ZoneCache::Definition definition = m_zones.defined(*block);
            if (definition.tzid == name)
                zone = definition.zone;
        }
        if (!zone)
            zone = m_zones.system(systemZoneName(name));
        found = m_resolved.insert(name, zone ? zone : m_local);
    }
    place->zone = found->get();
    return true;
}

Seconds FileReader::instant(Seconds wall, const Place &place) const
{
    if (place.isUtc)
        return wall;
    if (place.isDate)
        return instantOf(wall, *m_local, InGap::FirstInstantAfter);
    return instantOf(wall, *place.zone);
}

Seconds FileReader::endOf(Seconds start, Seconds startWall, const Place &place, const Length &length,
                          bool isAllDay) const
{
    if (isAllDay) {
        const Seconds dayWall = (julianDayOfWall(startWall) - unixEpochJulianDay + length.days) * 86400;
        return instantOf(dayWall, *m_local, InGap::FirstInstantAfter) + length.seconds;
    }
    if (length.days == 0 || place.isUtc)
        return start + length.days * 86400 + length.seconds;
    const ZoneTable &zone = *place.zone;
    return instantOf(wallOf(start, zone) + length.days * 86400, zone) + length.seconds;
}

bool FileReader::outOfTime()
{
    if (!m_tooSlow && threadMilliseconds() - m_started > maxFileMilliseconds)
        m_tooSlow = true;
    return m_tooSlow;
}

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
    reading.fields.uid = uidText && *uidText ? QString::fromUtf8(uidText) : fallbackUid;
    reading.fields.title = textOf(event, ICAL_SUMMARY_PROPERTY);
    reading.fields.location = textOf(event, ICAL_LOCATION_PROPERTY);
    reading.fields.notes = textOf(event, ICAL_DESCRIPTION_PROPERTY);
    if (icalproperty *transp = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY)) {
        const icalproperty_transp value = icalproperty_get_transp(transp);
        reading.fields.isFree =
            value == ICAL_TRANSP_TRANSPARENT || value == ICAL_TRANSP_TRANSPARENTNOCONFLICT;
    }
    reading.revision = revisionOf(event);

    if (icalproperty *dtend = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const icaltimetype end = icalproperty_get_dtend(dtend);
        if (!isUsable(end))
            return std::nullopt;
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
            reading.length.days = qint64(d.days) + 7 * qint64(d.weeks);
            reading.length.seconds = Seconds(d.hours) * 3600 + Seconds(d.minutes) * 60 + d.seconds;
        }
    } else if (reading.isAllDay) {
        reading.length.days = 1;
    }

    if (icalproperty *rid = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
        const icaltimetype time = icalproperty_get_recurrenceid(rid);
        Place ridPlace;
        if (!isUsable(time) || !place(rid, time, &ridPlace))
            return std::nullopt;
        const Seconds wall = wallSeconds(time);
        reading.replaces = Key{instant(wall, ridPlace), julianDayOfWall(wall), bool(time.is_date)};
        icalparameter *range = icalproperty_get_first_parameter(rid, ICAL_RANGE_PARAMETER);
        reading.thisAndFuture = range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
    }
    return reading;
}

void FileReader::addRuleOccurrences(icalcomponent *event, const EventReading &reading,
                                    const std::function<bool(Seconds, qint64, std::optional<Seconds>)> &add)
{
    // The first wall-clock day from which the rule can still reach the
    // window: zone offsets stay within a day, so two days of slack suffice.
    const Seconds earliest = m_from - reading.length.days * 86400 - reading.length.seconds - 2 * 86400;
    const Seconds skipTo = earliest - ((earliest % 86400) + 86400) % 86400;
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(p);
        // UNTIL is written in UTC when the start has a zone, but the
        // iterator compares it with the start's wall-clock time.
        if (isUsable(rule.until) && !rule.until.is_date && icaltime_is_utc(rule.until)
            && !reading.place.isUtc) {
            rule.until = floatingTime(wallOf(wallSeconds(rule.until), *reading.place.zone), false);
        }
        if (!canOccur(rule))
            continue;
        icalrecur_iterator *it = icalrecur_iterator_new(rule, reading.start);
        if (!it)
            continue;
        if (rule.count == 0 && skipTo > reading.startWall)
            icalrecur_iterator_set_start(it, floatingTime(skipTo, reading.isAllDay));
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
             t = icalrecur_iterator_next(it)) {
            if (++m_steps > ICalendarReader::maxRuleStepsPerFile) {
                m_cutSteps = true;
                break;
            }
            if (m_steps % 4096 == 0 && outOfTime())
                break;
            const Seconds wall = wallSeconds(t);
            const Seconds start = instant(wall, reading.place);
            if (start >= m_to || !add(start, julianDayOfWall(wall), std::nullopt))
                break;
        }
        icalrecur_iterator_free(it);
    }
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
        if (++m_steps > ICalendarReader::maxRuleStepsPerFile) {
            m_cutSteps = true;
            break;
        }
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
    const bool mayRepeat = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)
        || icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
    auto add = [&](Seconds start, qint64 day, std::optional<Seconds> ownEnd) {
        if (mayRepeat) {
            if (seen.contains(start))
                return true;
            seen.insert(start);
        }
        const Seconds end = ownEnd ? *ownEnd
                                   : endOf(start, reading.isAllDay ? (day - unixEpochJulianDay) * 86400
                                                                   : wallOf(start, reading.place.isUtc ? *m_local : *reading.place.zone),
                                           reading.place, reading.length, reading.isAllDay);
        if (!overlaps(start, end) || excludedInstants.contains(start) || excludedDays.contains(day))
            return true;
        if (master.occurrences.size() >= ICalendarReader::maxOccurrencesPerEvent) {
            m_cutOccurrences = true;
            return false;
        }
        if (m_items >= ICalendarReader::maxItemsPerFile) {
            m_cutItems = true;
            return false;
        }
        master.occurrences.append({start, day, end});
        ++m_items;
        return true;
    };
    const Seconds start = instant(reading.startWall, reading.place);
    if (add(start, julianDayOfWall(reading.startWall), std::nullopt))
        addRuleOccurrences(event, reading, add);
    std::sort(master.occurrences.begin(), master.occurrences.end(),
              [](const Occurrence &a, const Occurrence &b) { return a.start < b.start; });
    return master;
}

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

ICalendarFile FileReader::read(const QByteArray &text, const QString &fallbackUid)
{
    const Blocks blocks = splitBlocks(text);
    if (!blocks.isCalendar)
        return {std::make_shared<FileEvents>(), QStringLiteral("skipped, not iCalendar text")};
    m_longLines = blocks.longLines;
    m_unreadable = blocks.unfinished;
    m_definitions = blocks.zones;

    for (qsizetype i = 0; i < blocks.events.size(); ++i) {
        if ((i % 16 == 15 && outOfTime()) || m_tooSlow || m_cutItems)
            break;
        const QByteArray &block = blocks.events[i];
        ComponentPtr event(icalparser_parse_string(block.constData()));
        if (!event || icalcomponent_isa(event.get()) != ICAL_VEVENT_COMPONENT) {
            m_unreadable = true;
            continue;
        }
        const int longTzids = m_longTzids;
        const std::optional<EventReading> reading = readEvent(event.get(), fallbackUid);
        if (!reading) {
            m_unreadable = m_unreadable || m_longTzids == longTzids;
            continue;
        }
        if (!reading->replaces) {
            m_events.masters.append(expand(event.get(), *reading));
            continue;
        }
        Override o = overrideOf(*reading);
        if (overlaps(o.start, o.end)) {
            if (m_items >= ICalendarReader::maxItemsPerFile) {
                m_cutItems = true;
                continue;
            }
            ++m_items;
        }
        m_events.overrides.append(std::move(o));
    }
    return {std::make_shared<FileEvents>(std::move(m_events)), problem()};
}

std::optional<QString> FileReader::problem() const
{
    QStringList problems;
    if (m_unreadable)
        problems.append(QStringLiteral("an event without a readable start or end, skipped"));
    if (m_longTzids > 0)
        problems.append(QStringLiteral("an event whose time zone name is longer than %1 characters, skipped")
                            .arg(ICalendarReader::maxTzidLength));
    if (m_longLines)
        problems.append(QStringLiteral("a line longer than %1 KiB, left out").arg(ICalendarReader::maxLineLength / 1024));
    if (m_cutOccurrences)
        problems.append(QStringLiteral("a repeating event with more than %1 occurrences in the window, cut short")
                            .arg(ICalendarReader::maxOccurrencesPerEvent));
    if (m_cutSteps)
        problems.append(QStringLiteral("repeating events with too many occurrences, cut short"));
    if (m_cutItems)
        problems.append(QStringLiteral("more than %1 items in the window, the rest skipped")
                            .arg(ICalendarReader::maxItemsPerFile));
    if (m_tooSlow)
        problems.append(QStringLiteral("took more than a second to read, the rest skipped"));
    if (problems.isEmpty())
        return std::nullopt;
    return problems.join(QStringLiteral("; "));
}

ICalendarInstance instanceOf(const Fields &fields, Seconds start, Seconds end, bool isAllDay)
{
    return {fields.uid, fields.title, fields.location, fields.notes, utcTime(start), utcTime(end),
            isAllDay, fields.isFree};
}

// The events of one UID across a calendar's files.
struct Group {
    QList<std::pair<int, const Master *>> masters; // with the index of their file
    QList<std::pair<int, const Override *>> overrides;
};

} // namespace

struct ICalendarReader::Private {
    Seconds from = 0;
    Seconds to = 0;
    std::unique_ptr<ZoneCache> zones;

    bool overlaps(Seconds start, Seconds end) const
    {
        return start < to && (end > from || (end == start && start >= from));
    }
    void combineGroup(const Group &group, QList<ICalendarInstance> &instances) const;
};

ICalendarReader::ICalendarReader(QDateTime from, QDateTime to) : d(new Private)
{
    // libical loads its list of zones at its first use of UTC, which is not
    // safe on several threads at once: have it done here, before any read.
    static const bool zonesLoaded = icaltimezone_get_utc_timezone() != nullptr;
    Q_UNUSED(zonesLoaded);
    d->from = from.toSecsSinceEpoch();
    d->to = to.toSecsSinceEpoch();
    d->zones = std::make_unique<ZoneCache>(d->from, d->to);
}

ICalendarReader::~ICalendarReader() = default;

ICalendarFile ICalendarReader::read(const QByteArray &text, const QString &fallbackUid) const
{
    return FileReader(d->from, d->to, *d->zones).read(text, fallbackUid);
}

QStringList ICalendarReader::uids(const ICalendarFile &file)
{
    QStringList uids;
    if (!file.events)
        return uids;
    QSet<QString> seen;
    const auto add = [&](const QString &uid) {
        if (!seen.contains(uid)) {
            seen.insert(uid);
            uids.append(uid);
        }
    };
    for (const Master &master : file.events->masters)
        add(master.fields.uid);
    for (const Override &o : file.events->overrides)
        add(o.fields.uid);
    return uids;
}

QHash<QString, QList<ICalendarInstance>> ICalendarReader::combine(const QSet<QString> &uids,
                                                                  const QList<ICalendarFile> &files) const
{
    QHash<QString, Group> groups;
    for (int i = 0; i < files.size(); ++i) {
        if (!files[i].events)
            continue;
        for (const Master &master : files[i].events->masters) {
            if (uids.contains(master.fields.uid))
                groups[master.fields.uid].masters.append({i, &master});
        }
        for (const Override &o : files[i].events->overrides) {
            if (uids.contains(o.fields.uid))
                groups[o.fields.uid].overrides.append({i, &o});
        }
    }
    QHash<QString, QList<ICalendarInstance>> instances;
    instances.reserve(groups.size());
    for (auto group = groups.cbegin(); group != groups.cend(); ++group)
        d->combineGroup(group.value(), instances[group.key()]);
    return instances;
}

void ICalendarReader::Private::combineGroup(const Group &group, QList<ICalendarInstance> &instances) const
{
    // Of two series with one UID (a file replaced by a newer revision), the
    // newest wins; ties keep the first. The overrides of a file that held
    // only a losing series go with it.
    const std::pair<int, const Master *> *winner = nullptr;
    for (const auto &candidate : group.masters) {
        if (!winner || candidate.second->revision.isNewerThan(winner->second->revision))
            winner = &candidate;
    }
    QSet<int> losingFiles;
    for (const auto &[file, master] : group.masters) {
        if (file != winner->first)
            losingFiles.insert(file);
    }

    // One override per occurrence: the newest, ties keep the first.
    QList<const Override *> overrides;
    QHash<std::pair<bool, qint64>, qsizetype> overrideAt; // by what it replaces
    for (const auto &[file, o] : group.overrides) {
        if (losingFiles.contains(file))
            continue;
        const std::pair<bool, qint64> replaces{o->replaces.isDate,
                                               o->replaces.isDate ? o->replaces.day : o->replaces.instant};
        const auto same = overrideAt.constFind(replaces);
        if (same == overrideAt.constEnd()) {
            overrideAt.insert(replaces, overrides.size());
            overrides.append(o);
        } else if (o->revision.isNewerThan(overrides[*same]->revision)) {
            overrides[*same] = o;
        }
    }

    if (winner) {
        QSet<Seconds> singleInstants;
        QSet<qint64> singleDays;
        QList<const Override *> futures;
        for (const Override *o : std::as_const(overrides)) {
            if (o->thisAndFuture)
                futures.append(o);
            else if (o->replaces.isDate)
                singleDays.insert(o->replaces.day);
            else
                singleInstants.insert(o->replaces.instant);
        }
        std::sort(futures.begin(), futures.end(), [](const Override *a, const Override *b) {
            return a->replaces.isDate ? a->replaces.day < b->replaces.day
                                      : a->replaces.instant < b->replaces.instant;
        });
        auto isReplaced = [&](Seconds start, qint64 day) {
            return singleInstants.contains(start) || singleDays.contains(day);
        };
        const Master &master = *winner->second;
        for (const Occurrence &occurrence : master.occurrences) {
            if (isReplaced(occurrence.start, occurrence.day))
                continue;
            // THISANDFUTURE: the latest such override at or before this
            // occurrence moves it by the same amount and gives it its length.
            const Override *from = nullptr;
            for (const Override *f : std::as_const(futures)) {
                if (f->replaces.atOrBefore(occurrence.start, occurrence.day))
                    from = f;
            }
            if (!from) {
                if (overlaps(occurrence.start, occurrence.end))
                    instances.append(instanceOf(master.fields, occurrence.start, occurrence.end, master.isAllDay));
                continue;
            }
            if (from->replaces.names(occurrence.start, occurrence.day))
                continue;
            Seconds start;
            Seconds end;
            qint64 day;
            if (from->isAllDay && from->replaces.isDate) {
                day = occurrence.day + (from->startDay - from->replaces.day);
                const ZoneTable &local = *zones->local();
                start = instantOf((day - unixEpochJulianDay) * 86400, local, InGap::FirstInstantAfter);
                end = instantOf((day + from->lengthDays - unixEpochJulianDay) * 86400, local,
                                InGap::FirstInstantAfter);
            } else {
                start = occurrence.start + (from->start - from->replaces.instant);
                end = start + (from->end - from->start);
                day = occurrence.day + (from->startDay - from->replaces.day);
            }
            if (isReplaced(start, day) || !overlaps(start, end))
                continue;
            instances.append(instanceOf(from->fields, start, end, from->isAllDay));
        }
    }
    for (const Override *o : std::as_const(overrides)) {
        if (overlaps(o->start, o->end))
            instances.append(instanceOf(o->fields, o->start, o->end, o->isAllDay));
    }
}

} // namespace platform
