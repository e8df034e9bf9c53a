#include "platform/ICalendarReader.h"

#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>

#include <libical/ical.h>

namespace platform {

namespace {

// A rule that yields more than this many occurrences before the window ends
// is cut short; without a bound a FREQ=SECONDLY rule would run for minutes.
constexpr int maxRuleSteps = 100000;

struct ComponentDeleter {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

QDate dateOf(const icaltimetype &t)
{
    return QDate(t.year, t.month, t.day);
}

QTime timeOf(const icaltimetype &t)
{
    return QTime(t.hour, t.minute, qMin(t.second, 59));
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

// Qt gives no time for a wall-clock time that a spring-forward gap skips;
// such a time is read with the offset in force before the gap, so 02:30 on
// that day becomes 03:30 summer time.
QDateTime acrossGap(const QDate &date, const QTime &time, const QDateTime &dayBefore)
{
    return QDateTime(date, time, QTimeZone::utc()).addSecs(-dayBefore.offsetFromUtc());
}

QDateTime zonedTime(const QDate &date, const QTime &time, const QTimeZone &zone)
{
    const QDateTime placed(date, time, zone);
    if (placed.isValid())
        return placed;
    return acrossGap(date, time, QDateTime(date.addDays(-1), time, zone)).toTimeZone(zone);
}

QDateTime localTime(const QDate &date, const QTime &time)
{
    const QDateTime placed(date, time, Qt::LocalTime);
    if (placed.isValid())
        return placed;
    return acrossGap(date, time, QDateTime(date.addDays(-1), time, Qt::LocalTime)).toLocalTime();
}

icaltimetype floatingTime(const QDateTime &wall)
{
    icaltimetype t = icaltime_null_time();
    t.year = wall.date().year();
    t.month = wall.date().month();
    t.day = wall.date().day();
    t.hour = wall.time().hour();
    t.minute = wall.time().minute();
    t.second = wall.time().second();
    return t;
}

// A wall-clock time of the file together with the zone it is written in.
struct WallTime {
    icaltimetype time = icaltime_null_time();
    QByteArray tzid; // empty: UTC when time is UTC, else floating
};

// The length of an event: whole days keep the wall-clock time across a
// daylight-saving change, seconds are exact.
struct Length {
    qint64 days = 0;
    qint64 seconds = 0;
};

// Where a moved occurrence came from: an instant, or a day for date values.
struct OccurrenceKey {
    QDateTime instant;
    QDate day;
};

struct Occurrence {
    OccurrenceKey key;
    QDateTime start;
    QDateTime end;
};

struct Fields {
    QString uid;
    std::optional<QString> title;
    std::optional<QString> location;
    std::optional<QString> notes;
    bool isFree = false;
};

struct Series {
    Fields fields;
    bool isAllDay = false;
    QList<Occurrence> occurrences; // inside the window, exceptions removed
};

struct Moved {
    Fields fields;
    OccurrenceKey replaces;
    ICalendarInstance instance;
    bool overlaps = false;
};

struct Group {
    QList<Series> series;
    QList<Moved> moved;
};

// Zones by TZID. What the system zone database says of a name holds for
// every file; a zone a file defines itself holds only for that file (Outlook
// calls a different zone "Customized Time Zone" in each).
class ZoneCache
{
public:
    ~ZoneCache() { forgetFileZones(); }

    // The VTIMEZONE blocks of the file being read, parsed only when a TZID
    // is not in the system zone database.
    void setFile(QByteArray zoneBlocks)
    {
        forgetFileZones();
        m_fileZones = std::move(zoneBlocks);
    }

    QDateTime toDateTime(const WallTime &wall)
    {
        const icaltimetype &t = wall.time;
        if (t.is_date)
            return dateOf(t).startOfDay();
        const QDate date = dateOf(t);
        const QTime time = timeOf(t);
        if (icaltime_is_utc(t))
            return QDateTime(date, time, QTimeZone::utc());
        if (wall.tzid.isEmpty())
            return localTime(date, time);
        const QTimeZone &zone = systemZone(wall.tzid);
        if (zone.isValid())
            return zonedTime(date, time, zone);
        if (icaltimezone *own = fileZone(wall.tzid)) {
            icaltimetype converted = t;
            icaltimezone_convert_time(&converted, own, icaltimezone_get_utc_timezone());
            return QDateTime(dateOf(converted), timeOf(converted), QTimeZone::utc());
        }
        return localTime(date, time);
    }

    // A UTC time as the wall-clock time of the zone `tzid` names (local
    // time when empty), without a zone of its own.
    icaltimetype toWallTime(const icaltimetype &utc, const QByteArray &tzid)
    {
        const QDateTime instant(dateOf(utc), timeOf(utc), QTimeZone::utc());
        if (!tzid.isEmpty()) {
            const QTimeZone &zone = systemZone(tzid);
            if (zone.isValid())
                return floatingTime(instant.toTimeZone(zone));
            if (icaltimezone *own = fileZone(tzid)) {
                icaltimetype converted = utc;
                icaltimezone_convert_time(&converted, icaltimezone_get_utc_timezone(), own);
                converted.zone = nullptr;
                return converted;
            }
        }
        return floatingTime(instant.toLocalTime());
    }

private:
    // The system zone database by name, by the name's IANA tail
    // ("/mozilla.org/20050126_1/Europe/Berlin") or as a Windows name; an
    // invalid zone when it knows none of them.
    const QTimeZone &systemZone(const QByteArray &tzid)
    {
        auto found = m_systemZones.constFind(tzid);
        if (found != m_systemZones.constEnd())
            return *found;
        return *m_systemZones.insert(tzid, resolve(tzid));
    }

    static QTimeZone resolve(const QByteArray &tzid)
    {
        for (qsizetype from = 0; from >= 0 && from < tzid.size();) {
            QTimeZone candidate(tzid.mid(from));
            if (candidate.isValid())
                return candidate;
            const qsizetype slash = tzid.indexOf('/', from);
            from = slash < 0 ? -1 : slash + 1;
        }
        const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(tzid);
        return iana.isEmpty() ? QTimeZone() : QTimeZone(iana);
    }

    // The file's own VTIMEZONE of that name, costly to expand, so only
    // after the system database; null when the file has none.
    icaltimezone *fileZone(const QByteArray &tzid)
    {
        auto found = m_ownZones.constFind(tzid);
        if (found != m_ownZones.constEnd())
            return *found;
        return *m_ownZones.insert(tzid, fromFile(tzid));
    }

    icaltimezone *fromFile(const QByteArray &tzid) const
    {
        if (m_fileZones.isEmpty())
            return nullptr;
        const QByteArray text = "BEGIN:VCALENDAR\r\n" + m_fileZones + "END:VCALENDAR\r\n";
        ComponentPtr zones(icalparser_parse_string(text.constData()));
        if (!zones)
            return nullptr;
        for (icalcomponent *c = icalcomponent_get_first_component(zones.get(), ICAL_VTIMEZONE_COMPONENT);
             c; c = icalcomponent_get_next_component(zones.get(), ICAL_VTIMEZONE_COMPONENT)) {
            icalproperty *id = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY);
            if (!id || tzid != icalproperty_get_tzid(id))
                continue;
            icaltimezone *zone = icaltimezone_new();
            if (icaltimezone_set_component(zone, icalcomponent_new_clone(c)))
                return zone;
            icaltimezone_free(zone, 1);
            return nullptr;
        }
        return nullptr;
    }

    void forgetFileZones()
    {
        for (icaltimezone *zone : std::as_const(m_ownZones)) {
            if (zone)
                icaltimezone_free(zone, 1);
        }
        m_ownZones.clear();
    }

    QByteArray m_fileZones;
    QHash<QByteArray, QTimeZone> m_systemZones;
    QHash<QByteArray, icaltimezone *> m_ownZones; // of the current file
};

// Moves the VTIMEZONE blocks out of a file's text. Parsing them costs more
// than the events themselves, and the system zone database nearly always
// knows the zone by name, so they are parsed only when it does not.
QByteArray takeZoneBlocks(QByteArray &text)
{
    static const QByteArray begin = QByteArrayLiteral("BEGIN:VTIMEZONE");
    static const QByteArray end = QByteArrayLiteral("END:VTIMEZONE");
    QByteArray blocks;
    qsizetype from = 0;
    while (true) {
        qsizetype start = text.indexOf(begin, from);
        while (start > 0 && text.at(start - 1) != '\n')
            start = text.indexOf(begin, start + 1);
        if (start < 0)
            break;
        qsizetype stop = text.indexOf(end, start);
        while (stop >= 0 && text.at(stop - 1) != '\n')
            stop = text.indexOf(end, stop + 1);
        if (stop < 0)
            break;
        qsizetype lineEnd = text.indexOf('\n', stop);
        lineEnd = lineEnd < 0 ? text.size() : lineEnd + 1;
        blocks += text.mid(start, lineEnd - start);
        if (!blocks.endsWith('\n'))
            blocks += "\r\n";
        text.remove(start, lineEnd - start);
        from = start;
    }
    return blocks;
}

WallTime wallTimeOf(icalproperty *property, icaltimetype time)
{
    WallTime wall;
    wall.time = time;
    if (!icaltime_is_utc(time)) {
        if (const char *tzid = tzidOf(property))
            wall.tzid = tzid;
    }
    return wall;
}

OccurrenceKey keyOf(ZoneCache &zones, const WallTime &wall)
{
    if (wall.time.is_date)
        return {QDateTime(), dateOf(wall.time)};
    return {zones.toDateTime(wall), QDate()};
}

bool matches(const OccurrenceKey &exception, const OccurrenceKey &occurrence)
{
    if (exception.day.isValid())
        return exception.day == occurrence.day;
    return exception.instant == occurrence.instant;
}

// The parts of one VEVENT that every instance of it shares.
struct EventReading {
    Fields fields;
    WallTime start;
    Length length;
    bool isAllDay = false;
    std::optional<WallTime> recurrenceId;
};

std::optional<EventReading> readEvent(icalcomponent *event, ZoneCache &zones,
                                      const QString &fallbackUid)
{
    icalproperty *dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!dtstart)
        return std::nullopt;
    const icaltimetype start = icalproperty_get_dtstart(dtstart);
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start) || !dateOf(start).isValid())
        return std::nullopt;

    EventReading reading;
    reading.start = wallTimeOf(dtstart, start);
    reading.isAllDay = start.is_date;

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

    if (icalproperty *dtend = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        const icaltimetype end = icalproperty_get_dtend(dtend);
        if (icaltime_is_null_time(end) || !dateOf(end).isValid())
            return std::nullopt;
        if (reading.isAllDay && end.is_date) {
            reading.length.days = qMax<qint64>(0, dateOf(start).daysTo(dateOf(end)));
        } else {
            const QDateTime from = zones.toDateTime(reading.start);
            const QDateTime to = zones.toDateTime(wallTimeOf(dtend, end));
            reading.length.seconds = qMax<qint64>(0, from.secsTo(to));
        }
    } else if (icalproperty *duration =
                   icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype d = icalproperty_get_duration(duration);
        if (!d.is_neg) {
            reading.length.days = qint64(d.days) + 7 * qint64(d.weeks);
            reading.length.seconds = qint64(d.hours) * 3600 + qint64(d.minutes) * 60 + d.seconds;
        }
    } else if (reading.isAllDay) {
        reading.length.days = 1;
    }

    if (icalproperty *rid = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
        const icaltimetype time = icalproperty_get_recurrenceid(rid);
        if (icaltime_is_null_time(time) || !dateOf(time).isValid())
            return std::nullopt;
        reading.recurrenceId = wallTimeOf(rid, time);
    }
    return reading;
}

} // namespace

struct ICalendarReader::Private {
    QDateTime from;
    QDateTime to;
    ZoneCache zones;
    QHash<QString, Group> groups;
    QList<QString> order; // UIDs in the order they first appeared

    QDateTime startOf(const WallTime &wall) { return zones.toDateTime(wall); }

    static QDateTime endOf(const QDateTime &start, const Length &length, bool isAllDay)
    {
        if (isAllDay)
            return start.date().addDays(length.days).startOfDay().addSecs(length.seconds);
        return start.addDays(length.days).addSecs(length.seconds);
    }

    bool overlaps(const QDateTime &start, const QDateTime &end) const
    {
        if (start >= to)
            return false;
        return end > from || (end == start && start >= from);
    }

    // The first wall-clock time from which the rule can still reach the
    // window: zone offsets stay within a day, so two days of slack suffice.
    icaltimetype skipTo(const EventReading &event) const
    {
        const QDateTime earliest =
            from.addDays(-event.length.days - 2).addSecs(-event.length.seconds);
        icaltimetype t = event.start.time;
        t.year = earliest.date().year();
        t.month = earliest.date().month();
        t.day = earliest.date().day();
        if (!t.is_date) {
            t.hour = 0;
            t.minute = 0;
            t.second = 0;
        }
        return t;
    }

    QList<WallTime> ruleStarts(icalcomponent *event, const EventReading &reading,
                               bool *cutShort)
    {
        QList<WallTime> starts{reading.start};
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
            icalrecurrencetype rule = icalproperty_get_rrule(p);
            // UNTIL is written in UTC when the start has a zone, but the
            // iterator compares it with the start's wall-clock time.
            if (!icaltime_is_null_time(rule.until) && !rule.until.is_date
                && icaltime_is_utc(rule.until) && !icaltime_is_utc(reading.start.time)) {
                rule.until = zones.toWallTime(rule.until, reading.start.tzid);
            }
            icalrecur_iterator *it = icalrecur_iterator_new(rule, reading.start.time);
            if (!it)
                continue;
            const icaltimetype skip = skipTo(reading);
            if (rule.count == 0 && icaltime_compare(skip, reading.start.time) > 0)
                icalrecur_iterator_set_start(it, skip);
            int steps = 0;
            for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
                 t = icalrecur_iterator_next(it)) {
                if (++steps > maxRuleSteps) {
                    *cutShort = true;
                    break;
                }
                const WallTime wall{t, reading.start.tzid};
                if (startOf(wall) >= to)
                    break;
                starts.append(wall);
            }
            icalrecur_iterator_free(it);
        }
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
            const icaltimetype t =
                icaltime_is_null_time(rdate.time) ? rdate.period.start : rdate.time;
            if (!icaltime_is_null_time(t) && dateOf(t).isValid())
                starts.append(wallTimeOf(p, t));
        }
        return starts;
    }

    QList<OccurrenceKey> exceptions(icalcomponent *event)
    {
        QList<OccurrenceKey> keys;
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype t = icalproperty_get_exdate(p);
            if (!icaltime_is_null_time(t) && dateOf(t).isValid())
                keys.append(keyOf(zones, wallTimeOf(p, t)));
        }
        return keys;
    }

    Series expand(icalcomponent *event, const EventReading &reading, bool *cutShort)
    {
        Series series{reading.fields, reading.isAllDay, {}};
        const QList<OccurrenceKey> excluded = exceptions(event);
        QSet<qint64> seen;
        for (const WallTime &wall : ruleStarts(event, reading, cutShort)) {
            Occurrence occurrence;
            occurrence.start = startOf(wall);
            occurrence.key = {occurrence.start, dateOf(wall.time)};
            if (!occurrence.start.isValid() || seen.contains(occurrence.start.toMSecsSinceEpoch()))
                continue;
            seen.insert(occurrence.start.toMSecsSinceEpoch());
            occurrence.end = endOf(occurrence.start, reading.length, reading.isAllDay);
            if (!overlaps(occurrence.start, occurrence.end))
                continue;
            const bool isExcluded = std::any_of(excluded.begin(), excluded.end(),
                                                [&](const OccurrenceKey &key) {
                                                    return matches(key, occurrence.key);
                                                });
            if (!isExcluded)
                series.occurrences.append(occurrence);
        }
        std::sort(series.occurrences.begin(), series.occurrences.end(),
                  [](const Occurrence &a, const Occurrence &b) { return a.start < b.start; });
        return series;
    }

    Moved moved(const EventReading &reading)
    {
        Moved moved;
        moved.fields = reading.fields;
        moved.replaces = keyOf(zones, *reading.recurrenceId);
        ICalendarInstance &instance = moved.instance;
        instance.start = startOf(reading.start);
        instance.end = endOf(instance.start, reading.length, reading.isAllDay);
        instance.isAllDay = reading.isAllDay;
        moved.overlaps = instance.start.isValid() && overlaps(instance.start, instance.end);
        return moved;
    }

    Group &groupOf(const QString &uid)
    {
        auto found = groups.find(uid);
        if (found == groups.end()) {
            order.append(uid);
            found = groups.insert(uid, Group());
        }
        return *found;
    }
};

ICalendarReader::ICalendarReader(QDateTime from, QDateTime to) : d(new Private)
{
    // Instants in UTC: a local-time QDateTime asks the C library for the zone
    // at every comparison.
    d->from = from.toUTC();
    d->to = to.toUTC();
}

ICalendarReader::~ICalendarReader() = default;

std::optional<QString> ICalendarReader::addFile(QByteArray text, const QString &fallbackUid)
{
    QByteArray zoneBlocks = takeZoneBlocks(text);
    ComponentPtr root(icalparser_parse_string(text.constData()));
    if (!root)
        return QStringLiteral("skipped, not iCalendar text");

    QList<icalcomponent *> events;
    switch (icalcomponent_isa(root.get())) {
    case ICAL_VCALENDAR_COMPONENT:
        for (icalcomponent *c = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
             c; c = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT))
            events.append(c);
        break;
    case ICAL_VEVENT_COMPONENT:
        events.append(root.get());
        break;
    default:
        return QStringLiteral("skipped, no calendar in it");
    }

    d->zones.setFile(std::move(zoneBlocks));
    bool unreadable = false;
    bool cutShort = false;
    for (icalcomponent *event : std::as_const(events)) {
        const std::optional<EventReading> reading = readEvent(event, d->zones, fallbackUid);
        if (!reading) {
            unreadable = true;
            continue;
        }
        Group &group = d->groupOf(reading->fields.uid);
        if (reading->recurrenceId)
            group.moved.append(d->moved(*reading));
        else
            group.series.append(d->expand(event, *reading, &cutShort));
    }
    d->zones.setFile(QByteArray());

    QStringList problems;
    if (unreadable)
        problems.append(QStringLiteral("an event without a readable start or end, skipped"));
    if (cutShort)
        problems.append(QStringLiteral("a repeating event with too many occurrences, cut short"));
    if (problems.isEmpty())
        return std::nullopt;
    return problems.join(QStringLiteral("; "));
}

QList<ICalendarInstance> ICalendarReader::takeInstances()
{
    QList<ICalendarInstance> instances;
    for (const QString &uid : std::as_const(d->order)) {
        Group &group = d->groups[uid];
        for (Series &series : group.series) {
            for (const Moved &moved : std::as_const(group.moved)) {
                series.occurrences.removeIf(
                    [&](const Occurrence &o) { return matches(moved.replaces, o.key); });
            }
            for (const Occurrence &occurrence : std::as_const(series.occurrences)) {
                const Fields &f = series.fields;
                instances.append({f.uid, f.title, f.location, f.notes, occurrence.start,
                                  occurrence.end, series.isAllDay, f.isFree});
            }
        }
        for (const Moved &moved : std::as_const(group.moved)) {
            if (!moved.overlaps)
                continue;
            ICalendarInstance instance = moved.instance;
            const Fields &f = moved.fields;
            instance.uid = f.uid;
            instance.title = f.title;
            instance.location = f.location;
            instance.notes = f.notes;
            instance.isFree = f.isFree;
            instances.append(instance);
        }
    }
    d->groups.clear();
    d->order.clear();
    return instances;
}

} // namespace platform
