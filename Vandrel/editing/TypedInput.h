#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <optional>

// Times and dates as students type them.
namespace vandrel {

// The time `typed` names: an hour and minutes with or without a separator
// ("9:15", "915", "0930", "16:30"), then am or pm in any case, with or
// without a space or dots, or only their first letter ("9:15 AM", "9:15a",
// "4:30 p.m."), or the locale's own words for them. Without am or pm, an hour
// from 1 to 12 stays in the half of the day of `current` while the field
// shows a twelve-hour clock, and is read on the 24-hour clock otherwise. A
// bare hour ("9") changes the hour of `current` alone. Absent when the text
// names no time.
std::optional<QTime> readTypedTime(const QString &typed, QTime current, bool twelveHour,
                                   const QLocale &locale = QLocale());

// Whether `typed` names the afternoon (true) or the morning (false): am or
// pm as readTypedTime reads them, also only the first letter of the
// locale's words where the two differ in it.
std::optional<bool> readTypedHalf(const QString &typed, const QLocale &locale = QLocale());

// The date `typed` as the parts of `format` (day, month, year in numbers,
// any other characters between them), its numbers filling the parts from
// the `firstPart`th on; the parts before it and those left untyped keep
// `reference`'s. A year of one or two digits is in the century of
// `reference`, one of four digits is that year. Invalid when the numbers do
// not name a day that exists.
QDate typedDate(const QString &typed, const QString &format, QDate reference, int firstPart = 0);

} // namespace vandrel
