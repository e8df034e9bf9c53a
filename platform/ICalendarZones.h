#pragma once

// Internal to the .ics reader: time zones as tables of offsets, and the
// rules that turn a wall-clock time of a file into an instant.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QTimeZone>

#include <memory>
#include <vector>

namespace platform::ical {

// Seconds since 1970, UTC; a wall-clock time is counted the same way as if
// it were UTC.
using Seconds = qint64;

class StepBudget;

// The offsets of one zone: an offset before the first transition, then
// the offset each transition brings. Immutable, so threads share it.
class ZoneTable
{
public:
    ZoneTable() = default;
    ZoneTable(int initialOffset, std::vector<std::pair<Seconds, int>> transitions);

    int offsetAt(Seconds instant) const;
    // The first transition after `instant`; `instant` itself when none.
    Seconds firstTransitionAfter(Seconds instant) const;

    // Same offsets from `from` to `to`: same offset at `from`, same
    // transitions in between.
    bool agreesWith(const ZoneTable &other, Seconds from, Seconds to) const;

private:
    int m_initial = 0;
    std::vector<Seconds> m_at;
    std::vector<int> m_offsets;
};

enum class InGap {
    OffsetBefore,   // RFC 5545: a skipped time is read with the offset before the gap
    FirstInstantAfter, // a day's start: the first instant that exists
};

// A wall-clock time as an instant. A time that a fall-back change repeats is
// its first occurrence; a skipped one is read as `gap` says.
Seconds instantOf(Seconds wall, const ZoneTable &zone, InGap gap = InGap::OffsetBefore);
inline Seconds wallOf(Seconds instant, const ZoneTable &zone)
{
    return instant + zone.offsetAt(instant);
}

// The name of a zone of the system database that a TZID means: the name
// itself, its tail after a "/" ("/mozilla.org/20050126_1/Europe/Berlin") or
// the zone a Windows name stands for. Only names the database holds count
// (Qt would take any word for a zone at UTC+0). Empty when none.
QByteArray systemZoneName(const QByteArray &tzid);

// Zones by what defines them, shared by the threads of one read: the system
// database by name, a file's VTIMEZONE by its text, so two files that give
// one name different definitions each get their own. A definition that agrees
// with the system zone of its name over the window is that zone.
class ZoneCache
{
public:
    // The tables are exact over the window [from, to) and years around it;
    // `local` is the zone of floating times and all-day dates.
    ZoneCache(Seconds from, Seconds to, QTimeZone local);

    // Local time (floating times, all-day dates).
    std::shared_ptr<const ZoneTable> local();
    // By a database name (see systemZoneName); null for an empty name.
    std::shared_ptr<const ZoneTable> system(const QByteArray &name);
    // A VTIMEZONE block's name and zone; a null zone (or name) when the
    // block is not usable. Following its rules takes steps of `budget`;
    // with the budget spent, the zone is none (and not kept).
    struct Definition {
        QByteArray tzid;
        std::shared_ptr<const ZoneTable> zone;
    };
    Definition defined(const QByteArray &block, StepBudget &budget);

private:
    std::shared_ptr<const ZoneTable> fromSystem(const QByteArray &name) const;
    Definition fromDefinition(const QByteArray &block, StepBudget &budget);

    Seconds m_from;
    Seconds m_to;
    QTimeZone m_localZone;
    QMutex m_mutex;
    std::shared_ptr<const ZoneTable> m_local;
    QHash<QByteArray, std::shared_ptr<const ZoneTable>> m_system;
    QHash<QByteArray, Definition> m_defined;
};

} // namespace platform::ical
