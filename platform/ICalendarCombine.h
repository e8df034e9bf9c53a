#pragma once

// Internal to the .ics reader: the events of one UID gathered across a
// calendar's files, their overrides put in place.

#include "platform/ICalendarReader.h"
#include "platform/ICalendarZones.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace platform::ical {

// See ICalendarReader::combine; `local` is the zone of all-day dates.
QHash<QString, QList<ICalendarInstance>> combine(const QSet<QString> &uids, const QList<ICalendarFile> &files,
                                                 Seconds from, Seconds to, const ZoneTable &local);

} // namespace platform::ical
