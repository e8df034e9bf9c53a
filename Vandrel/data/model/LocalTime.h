#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace vandrel {

// The instant at which `day` shows the wall-clock time h:m:s in `zone`,
// searching forward: a time that a clock change skips becomes the first
// instant after the gap (02:30 on a spring-forward night gives 03:00), a time
// that a clock change repeats gives the earlier of its two instants.
QDateTime atLocalTime(QDate day, int hour, int minute, int second, const QTimeZone &zone);

// An ISO 8601 date and time, such as "2026-03-02T08:30:00". One with an
// offset or "Z" is that instant; one without is the wall-clock time in
// `zone`, placed as atLocalTime() places it. Absent when not well formed.
std::optional<QDateTime> isoDateTime(const QString &text, const QTimeZone &zone);

// The start of the day `days` calendar days after the day of `now`, in the
// system time zone as it is now: days of 23 or 25 hours, or that begin after
// midnight, count as one day each.
QDateTime startOfLocalDay(const QDateTime &now, int days = 0);

// Local midnight at the start of the month before the current one (the start
// of the fetch window). The overload takes the current instant.
QDateTime startOfPreviousMonth();
QDateTime startOfPreviousMonth(const QDateTime &now);

} // namespace vandrel
