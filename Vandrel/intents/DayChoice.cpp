/*
 * Describes each DayChoice by a table entry holding its raw value, display name and Qt weekday,
 * and turns a choice into the start of its local day or a spoken phrase. The table's order must
 * follow the enum's declaration order, because infoOf indexes the table by the enum's value.
 */
#include "Vandrel/intents/DayChoice.h"

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/intents/IntentData.h"

#include <QLocale>

namespace vandrel::intents {

namespace {

// Weekdays counted from Sunday = 1, as the questions were first written.
constexpr int fromSundayFirst(int sundayFirst)
{
    // Example: Sunday 1 becomes 7 and Monday 2 becomes 1, so every other day moves down by one.
    return sundayFirst == 1 ? 7 : sundayFirst - 1;
}

} // namespace

const std::array<DayChoiceInfo, 9> &dayChoices()
{
    static const std::array<DayChoiceInfo, 9> table{{
        {DayChoice::Today, "today", "Today", 0},
        {DayChoice::Tomorrow, "tomorrow", "Tomorrow", 0},
        {DayChoice::Monday, "monday", "Monday", fromSundayFirst(2)},
        {DayChoice::Tuesday, "tuesday", "Tuesday", fromSundayFirst(3)},
        {DayChoice::Wednesday, "wednesday", "Wednesday", fromSundayFirst(4)},
        {DayChoice::Thursday, "thursday", "Thursday", fromSundayFirst(5)},
        {DayChoice::Friday, "friday", "Friday", fromSundayFirst(6)},
        {DayChoice::Saturday, "saturday", "Saturday", fromSundayFirst(7)},
        {DayChoice::Sunday, "sunday", "Sunday", fromSundayFirst(1)},
    }};
    return table;
}

const DayChoiceInfo &infoOf(DayChoice choice)
{
    // Today is 0 and Sunday is 8, the same positions the table uses.
    return dayChoices()[static_cast<size_t>(choice)];
}

std::optional<DayChoice> dayChoiceFromRaw(const QString &raw)
{
    for (const DayChoiceInfo &info : dayChoices()) {
        // The match is exact and case-sensitive against the lower-case raw values, so "Monday"
        // gives nullopt.
        if (raw == QLatin1String(info.rawValue))
            return info.choice;
    }
    return std::nullopt;
}

QDateTime dayStart(DayChoice choice, const QDateTime &now)
{
    const DayChoiceInfo &info = infoOf(choice);
    if (choice == DayChoice::Today)
        return startOfLocalDay(now);
    if (choice == DayChoice::Tomorrow)
        return startOfLocalDay(now, 1);
    const QDate today = now.toTimeZone(systemZone()).date();
    // Because k starts at 0, today's own weekday gives today. Example: on a Wednesday (3), Monday
    // (1) is found at k = 5.
    for (int k = 0; k <= 7; ++k) {
        if (today.addDays(k).dayOfWeek() == info.weekday)
            return startOfLocalDay(now, k);
    }
    // Only a weekday that never matches, such as 0, reaches this line, and it falls back to today.
    return startOfLocalDay(now);
}

QString spokenPhrase(DayChoice choice, const QDateTime &now)
{
    switch (choice) {
    case DayChoice::Today: return QStringLiteral("today");
    case DayChoice::Tomorrow: return QStringLiteral("tomorrow");
    default: break;
    }
    // The weekday name is taken from the resolved date in the system zone and spoken in the
    // current locale.
    const QDate day = dayStart(choice, now).toTimeZone(systemZone()).date();
    return QStringLiteral("on ") + QLocale().dayName(day.dayOfWeek(), QLocale::LongFormat);
}

} // namespace vandrel::intents
