#pragma once

// Date handling of the stand-in: Google's wire forms, and the relative dates
// a scenario may use so that the demo's week always lies around today.

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace fakegoogle {

// RFC 3339 with a zone ("Z" or an offset) and an optional fraction.
std::optional<QDateTime> parseRfc3339(const QString &text);
// "2025-01-15".
std::optional<QDate> parseDay(const QString &text);
// With the offset of `zone` at that moment, no fraction; "Z" for UTC.
QString formatDateTime(const QDateTime &moment, const QTimeZone &zone);
// Google Tasks' form: "2025-05-01T00:00:00.000Z".
QString formatTaskTime(const QDateTime &moment);
QString formatDay(const QDate &day);

// The moment a Google `start`/`end` object stands for; an all-day date is
// the midnight that begins it in `zone`.
std::optional<QDateTime> momentOf(const QJsonValue &time, const QTimeZone &zone);

// A scenario's relative day: {"daysFromToday": n} or {"weekday": 1..7,
// "weeksFromNow": n} (Monday is 1), counted from today in `zone`.
std::optional<QDate> relativeDay(const QJsonObject &given, const QTimeZone &zone);
bool isRelative(const QJsonValue &value);

}  // namespace fakegoogle
