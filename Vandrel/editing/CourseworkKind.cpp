/*
 * Maps coursework kinds and repeat rules to their stored raw text, picker labels, title prefixes,
 * default colour ids and week intervals. It does so through two constant tables indexed by enum
 * value. It also converts Qt's weekday numbers to a Sunday-first numbering and to two-letter day
 * codes. Lookups from raw text scan the enum lists and compare exact text, so unknown or
 * differently cased text gives none.
 */
#include "Vandrel/editing/CourseworkKind.h"

namespace vandrel {

namespace {

// One row per kind; a row's position must equal the kind's enum value, since row() indexes the
// table by it.
struct KindRow {
    const char *raw;
    const char *label;
    const char *prefix;
    const char *colorId; // nullptr: none
};

// In the order of CourseworkKind.
constexpr std::array<KindRow, 9> kindTable = {{
    {"other", "None", "", nullptr},
    {"reading", "Reading", "Reading: ", nullptr},
    {"assignment", "Assignment", "ASSIGNMENT ", "9"},
    {"quiz", "Quiz", "QUIZ: ", "11"},
    {"test", "Test", "TEST: ", "11"},
    {"exam", "Exam", "EXAM: ", "11"},
    {"jury", "Jury", "JURY: ", "2"},
    {"performance", "Performance", "PERFORMANCE: ", "6"},
    {"presentation", "Presentation", "PRESENTATION: ", "7"},
}};

struct RuleRow {
    const char *raw;
    const char *label;
    int interval;
};

// Indexed by RepeatRule value, in the order never, weekly, biweekly; interval is the number of
// weeks between occurrences.
constexpr std::array<RuleRow, 3> ruleTable = {{
    {"never", "Never", 0},
    {"weekly", "Weekly", 1},
    {"biweekly", "Every 2 weeks", 2},
}};

constexpr std::array<const char *, 7> weekdayCodes = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

const KindRow &row(CourseworkKind kind)
{
    // The enum value is used directly as the index; the table's nine rows match the nine kinds.
    return kindTable[static_cast<size_t>(kind)];
}

const RuleRow &row(RepeatRule rule)
{
    return ruleTable[static_cast<size_t>(rule)];
}

} // namespace

QString rawValue(CourseworkKind kind)
{
    // Raw values are plain ASCII, so they are read as Latin-1.
    return QString::fromLatin1(row(kind).raw);
}

std::optional<CourseworkKind> courseworkKindFromRaw(const QString &raw)
{
    for (const CourseworkKind kind : allCourseworkKinds) {
        if (raw == QLatin1String(row(kind).raw))
            return kind;
    }
    return std::nullopt;
}

QString label(CourseworkKind kind)
{
    return QString::fromLatin1(row(kind).label);
}

QString titlePrefix(CourseworkKind kind)
{
    return QString::fromLatin1(row(kind).prefix);
}

std::optional<QString> defaultColorId(CourseworkKind kind)
{
    if (const char *id = row(kind).colorId)
        return QString::fromLatin1(id);
    return std::nullopt;
}

QString rawValue(RepeatRule rule)
{
    return QString::fromLatin1(row(rule).raw);
}

std::optional<RepeatRule> repeatRuleFromRaw(const QString &raw)
{
    for (const RepeatRule rule : allRepeatRules) {
        if (raw == QLatin1String(row(rule).raw))
            return rule;
    }
    return std::nullopt;
}

QString label(RepeatRule rule)
{
    return QString::fromLatin1(row(rule).label);
}

int interval(RepeatRule rule)
{
    return row(rule).interval;
}

int weekdayNumber(QDate day)
{
    // Qt's Monday 1 becomes 2, and Sunday 7 becomes 7 % 7 + 1 = 1, so Sunday comes first.
    return day.dayOfWeek() % 7 + 1; // Qt: Monday 1 … Sunday 7
}

QString weekdayCode(int number)
{
    if (number < 1 || number > 7)
        return QString();
    // Number 1 picks index 0, "SU"; number 7 picks "SA".
    return QString::fromLatin1(weekdayCodes[size_t(number - 1)]);
}

std::optional<int> weekdayFromCode(const QString &code)
{
    for (size_t i = 0; i < weekdayCodes.size(); ++i) {
        // Case-insensitive, so "mo" and "Mo" both give 2.
        if (code.compare(QLatin1String(weekdayCodes[i]), Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    }
    return std::nullopt;
}

} // namespace vandrel
