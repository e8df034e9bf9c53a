#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace vandrel {

// What a piece of coursework is; the names are the stored raw values.
enum class CourseworkKind { other, reading, assignment, quiz, test, exam, jury, performance, presentation };

inline constexpr std::array allCourseworkKinds = {
    CourseworkKind::other, CourseworkKind::reading,     CourseworkKind::assignment,
    CourseworkKind::quiz,  CourseworkKind::test,        CourseworkKind::exam,
    CourseworkKind::jury,  CourseworkKind::performance, CourseworkKind::presentation,
};

QString rawValue(CourseworkKind kind);
std::optional<CourseworkKind> courseworkKindFromRaw(const QString &raw);
// The text of the Kind picker.
QString label(CourseworkKind kind);
// Put before the detail text of a coursework title; each ends with one space.
QString titlePrefix(CourseworkKind kind);
// The Google event colour new coursework of this kind gets, if any.
std::optional<QString> defaultColorId(CourseworkKind kind);

// How a new item repeats.
enum class RepeatRule { never, weekly, biweekly };

inline constexpr std::array allRepeatRules = {RepeatRule::never, RepeatRule::weekly, RepeatRule::biweekly};

QString rawValue(RepeatRule rule);
std::optional<RepeatRule> repeatRuleFromRaw(const QString &raw);
QString label(RepeatRule rule);
// Weeks between occurrences; 0 for `never`.
int interval(RepeatRule rule);

// Weekday numbers as the recurrence rules count them: 1 Sunday, 2 Monday …
// 7 Saturday. Qt's numbering is converted here and nowhere else.
int weekdayNumber(QDate day);
// "SU" … "SA" for 1 … 7; empty for anything else.
QString weekdayCode(int weekdayNumber);
// The number of a code ("MO" gives 2), any case; none for anything else.
std::optional<int> weekdayFromCode(const QString &code);

} // namespace vandrel
