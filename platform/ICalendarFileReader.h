#pragma once

// Internal to the .ics reader: reading one file into the series and overrides
// it holds for the window. Its events are read in ICalendarFileReader.cpp,
// repeating ones expanded in ICalendarExpansion.cpp.

#include "platform/ICalendarEvents.h"
#include "platform/ICalendarLimits.h"
#include "platform/ICalendarReader.h"
#include "platform/ICalendarZones.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <functional>
#include <memory>

#include <libical/ical.h>

namespace platform::ical {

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
    FileReader(Seconds from, Seconds to, ZoneCache &zones, qint64 steps)
        : m_from(from), m_to(to), m_zones(zones), m_local(zones.local()), m_limits(steps)
    {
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
    // The whole days of the window an item overlapping it takes, at least
    // one: what it costs the lists that show it once a day.
    int daysInWindow(Seconds start, Seconds end) const
    {
        const Seconds shown = std::min(end, m_to) - std::max(start, m_from);
        return int(std::max<Seconds>(1, (shown + 86399) / 86400));
    }
    std::optional<EventReading> readEvent(icalcomponent *event, const QString &fallbackUid);
    Master expand(icalcomponent *event, const EventReading &reading);
    void addRuleOccurrences(icalcomponent *event, const EventReading &reading,
                            const std::function<bool(Seconds, qint64, std::optional<Seconds>)> &add);
    Override overrideOf(const EventReading &reading);

    Seconds m_from;
    Seconds m_to;
    ZoneCache &m_zones;
    std::shared_ptr<const ZoneTable> m_local;
    QHash<QByteArray, QByteArray> m_definitions; // VTIMEZONE blocks by TZID
    QHash<QByteArray, std::shared_ptr<const ZoneTable>> m_resolved;
    ReadLimits m_limits;
    FileEvents m_events;
};

} // namespace platform::ical
