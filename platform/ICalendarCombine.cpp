/*
 * Turns the masters and overrides of each requested UID, gathered across a calendar's files, into
 * the instances that overlap the window from..to. combine groups them by UID together with the
 * index of their file. Combiner::combineGroup then picks the newest series and keeps one override
 * per replaced occurrence. It walks the winning series' occurrences, where single overrides
 * suppress theirs and THISANDFUTURE overrides shift later ones, and it adds every kept override as
 * an instance of its own. The pointers in a Group point into `files`, which must outlive the call.
 */
#include "platform/ICalendarCombine.h"

#include "platform/ICalendarEvents.h"
#include "platform/ICalendarTime.h"

#include <algorithm>

namespace platform::ical {

namespace {

QDateTime utcTime(Seconds instant)
{
    return QDateTime::fromSecsSinceEpoch(instant, Qt::UTC);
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

// Combines the groups of one window.
struct Combiner {
    Seconds from = 0;
    Seconds to = 0;
    const ZoneTable &local;

    bool overlaps(Seconds start, Seconds end) const
    {
        // A half-open overlap, where a zero-length instance counts when it starts inside the
        // window. With from=100 and to=200, the span 100..100 counts but 90..100 does not.
        return start < to && (end > from || (end == start && start >= from));
    }
    void combineGroup(const Group &group, QList<ICalendarInstance> &instances) const;
};

void Combiner::combineGroup(const Group &group, QList<ICalendarInstance> &instances) const
{
    // Of two series with one UID (a file replaced by a newer revision), the
    // newest wins; ties keep the first. The overrides of a file that held
    // only a losing series go with it.
    const std::pair<int, const Master *> *winner = nullptr;
    for (const auto &candidate : group.masters) {
        // isNewerThan compares SEQUENCE, then the modified time; the strict comparison keeps the
        // earliest of equal revisions.
        if (!winner || candidate.second->revision.isNewerThan(winner->second->revision))
            winner = &candidate;
    }
    QSet<int> losingFiles;
    // Files that hold the winner are never losing files, even if they also hold a losing master.
    for (const auto &[file, master] : group.masters) {
        if (file != winner->first)
            losingFiles.insert(file);
    }

    // One override per occurrence: the newest, ties keep the first.
    QList<const Override *> overrides;
    // Keyed by the date flag together with the day or the instant, so a date RECURRENCE-ID and an
    // instant one never collide.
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

    // With no master at all, only the overrides are added, each as an instance of its own.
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
        // Sorted by what they replace, so the scan below ends at the latest override at or before
        // an occurrence.
        std::sort(futures.begin(), futures.end(), [](const Override *a, const Override *b) {
            return a->replaces.isDate ? a->replaces.day < b->replaces.day
                                      : a->replaces.instant < b->replaces.instant;
        });
        auto isReplaced = [&](Seconds start, qint64 day) {
            return singleInstants.contains(start) || singleDays.contains(day);
        };
        const Master &master = *winner->second;
        for (const Occurrence &occurrence : master.occurrences) {
            // A single override takes precedence over any THISANDFUTURE shift; its replacement is
            // added with the overrides at the end.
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
            // The occurrence that the override itself names is already added as that override.
            if (from->replaces.names(occurrence.start, occurrence.day))
                continue;
            Seconds start;
            Seconds end;
            qint64 day;
            if (from->isAllDay && from->replaces.isDate) {
                // All-day shifts move by whole days and place each day at local midnight, so a DST
                // change cannot skew them. For an override that replaces day D and starts on D+2
                // for one day, an occurrence on day E runs from midnight of E+2 to midnight of
                // E+3.
                day = occurrence.day + (from->startDay - from->replaces.day);
                start = instantOf((day - unixEpochJulianDay) * 86400, local, InGap::FirstInstantAfter);
                end = instantOf((day + from->lengthDays - unixEpochJulianDay) * 86400, local,
                                InGap::FirstInstantAfter);
            } else {
                // Timed shifts keep the offset: an override that moves a 10:00 occurrence to 11:30
                // for 45 minutes moves each later occurrence by 90 minutes and makes it 45 minutes
                // long.
                start = occurrence.start + (from->start - from->replaces.instant);
                end = start + (from->end - from->start);
                day = occurrence.day + (from->startDay - from->replaces.day);
            }
            // A shifted occurrence that lands on a singly replaced start or day is dropped.
            if (isReplaced(start, day) || !overlaps(start, end))
                continue;
            instances.append(instanceOf(from->fields, start, end, from->isAllDay));
        }
    }
    // Every surviving override, single or THISANDFUTURE, also appears as itself when it falls in
    // the window.
    for (const Override *o : std::as_const(overrides)) {
        if (overlaps(o->start, o->end))
            instances.append(instanceOf(o->fields, o->start, o->end, o->isAllDay));
    }
}

} // namespace

QHash<QString, QList<ICalendarInstance>> combine(const QSet<QString> &uids, const QList<ICalendarFile> &files,
                                                 Seconds from, Seconds to, const ZoneTable &local)
{
    const Combiner combiner{from, to, local};
    QHash<QString, Group> groups;
    for (int i = 0; i < files.size(); ++i) {
        // Files with no events are skipped, but i still counts them, so file indices keep matching
        // positions in `files`.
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
    // Every UID with at least one master or override gets an entry, even when nothing of it falls
    // in the window. A requested UID found in no file gets none.
    for (auto group = groups.cbegin(); group != groups.cend(); ++group)
        combiner.combineGroup(group.value(), instances[group.key()]);
    return instances;
}

} // namespace platform::ical
