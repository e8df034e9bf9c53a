#include "Vandrel/data/model/LocalTime.h"

#include "Vandrel/data/model/EventModel.h"

#include <QTime>

#include <algorithm>
#include <optional>

namespace vandrel {

namespace {

constexpr qint64 secondsPerDay = 86400;

// The instant whose offset in `zone` is `offset` and whose wall clock reads
// `wall` (given as if it were UTC); absent when that offset is not in force then.
std::optional<QDateTime> withOffset(const QDateTime &wall, int offset, const QTimeZone &zone)
{
    const QDateTime instant = wall.addSecs(-offset);
    if (zone.offsetFromUtc(instant) != offset)
        return std::nullopt;
    return instant;
}

} // namespace

QDateTime atLocalTime(QDate day, int hour, int minute, int second, const QTimeZone &zone)
{
    const QDateTime wall(day, QTime(hour, minute, second), Qt::UTC);
    // The offsets in force a day either side cover every transition that can
    // touch this wall-clock time.
    const int before = zone.offsetFromUtc(wall.addSecs(-secondsPerDay));
    const int after = zone.offsetFromUtc(wall.addSecs(secondsPerDay));

    std::optional<QDateTime> best;
    for (const int offset : {before, after}) {
        if (const auto instant = withOffset(wall, offset, zone))
            best = best ? std::min(*best, *instant) : *instant;
    }
    if (best)
        return best->toTimeZone(zone);

    // In a gap: read with the offset before it, the wall time lies past the
    // transition; the transition itself is the first instant after the gap.
    const QDateTime past = wall.addSecs(-before);
    const QTimeZone::OffsetData transition = zone.nextTransition(past.addSecs(-secondsPerDay));
    if (transition.atUtc.isValid() && transition.atUtc <= past)
        return transition.atUtc.toTimeZone(zone);
    return past.toTimeZone(zone);
}

std::optional<QDateTime> isoDateTime(const QString &text, const QTimeZone &zone)
{
    QDateTime wall = QDateTime::fromString(text, Qt::ISODate);
    if (wall.isValid() && wall.timeSpec() != Qt::LocalTime)
        return wall;
    // Qt reads a local time that a clock change skips as invalid: read the
    // digits alone (as UTC), then place them in the zone.
    if (!wall.isValid())
        wall = QDateTime::fromString(text + QLatin1Char('Z'), Qt::ISODate);
    if (!wall.isValid())
        return std::nullopt;
    const QTime time = wall.time();
    return atLocalTime(wall.date(), time.hour(), time.minute(), time.second(), zone).addMSecs(time.msec());
}

QDateTime startOfLocalDay(const QDateTime &now, int days)
{
    const QTimeZone zone = systemZone();
    return now.toTimeZone(zone).date().addDays(days).startOfDay(zone);
}

QDateTime startOfPreviousMonth()
{
    return startOfPreviousMonth(QDateTime::currentDateTimeUtc());
}

QDateTime startOfPreviousMonth(const QDateTime &now)
{
    const QTimeZone zone = systemZone();
    const QDate today = now.toTimeZone(zone).date();
    return QDate(today.year(), today.month(), 1).addMonths(-1).startOfDay(zone);
}

} // namespace vandrel
