#pragma once

// Internal to the .ics reader: a file's text cut into the blocks it is read by.

#include <QByteArray>
#include <QHash>
#include <QList>

namespace platform::ical {

// The text of a file cut into the components it is read by: libical's
// parser slows down more than linearly with the size of what it is given.
struct Blocks {
    QList<QByteArray> events;
    QHash<QByteArray, QByteArray> zones; // by TZID, the first of each
    bool isCalendar = false;
    bool unfinished = false;
    bool longLines = false;
};

// The VEVENT and VTIMEZONE blocks of a file, without parsing them. A line
// longer than ICalendarReader::maxLineLength is cut out of its block.
Blocks splitBlocks(const QByteArray &text);

} // namespace platform::ical
