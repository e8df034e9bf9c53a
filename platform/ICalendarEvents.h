#pragma once

// Internal to the .ics reader: what a file holds for the window, as the
// reading leaves it and the combining takes it.

#include "platform/ICalendarZones.h"

#include <QList>
#include <QString>

#include <climits>
#include <optional>

namespace platform::ical {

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

} // namespace platform::ical
