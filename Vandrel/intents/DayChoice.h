#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace vandrel::intents {

// The day a schedule question asks about: today, tomorrow or a weekday of
// the coming week (today's own weekday meaning today).
enum class DayChoice { Today, Tomorrow, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday };

struct DayChoiceInfo {
    DayChoice choice;
    const char *rawValue;
    const char *displayName;
    int weekday; // Qt's numbering, Monday 1 … Sunday 7; 0 for today and tomorrow
};

// The nine choices in their order.
const std::array<DayChoiceInfo, 9> &dayChoices();
const DayChoiceInfo &infoOf(DayChoice choice);
std::optional<DayChoice> dayChoiceFromRaw(const QString &raw);

// The start of the chosen day in the system time zone.
QDateTime dayStart(DayChoice choice, const QDateTime &now);
// "today", "tomorrow" or "on " + the locale's weekday name.
QString spokenPhrase(DayChoice choice, const QDateTime &now);

} // namespace vandrel::intents
