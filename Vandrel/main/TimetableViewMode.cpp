/*
 * Converts the view mode to and from its stored string, reads and writes it in the standard
 * defaults, and announces every save through one shared notifier.
 */
#include "Vandrel/main/TimetableViewMode.h"

#include "Vandrel/data/store/SharedDefaults.h"

namespace vandrel {

TimetableViewMode viewModeFromString(const QString &raw)
{
    if (raw == QLatin1String("month"))
        return TimetableViewMode::Month;
    if (raw == QLatin1String("week"))
        return TimetableViewMode::Week;
    // Any other string, the empty one included, reads as List.
    return TimetableViewMode::List;
}

QString toString(TimetableViewMode mode)
{
    switch (mode) {
    case TimetableViewMode::Month:
        return QStringLiteral("month");
    case TimetableViewMode::Week:
        return QStringLiteral("week");
    case TimetableViewMode::List:
        // List breaks out of the switch, so a value outside the enum also returns "list".
        break;
    }
    return QStringLiteral("list");
}

TimetableViewMode storedViewMode()
{
    const auto defaults = standardDefaults();
    // No defaults and no stored key both give an empty string, so both read as List.
    return viewModeFromString(defaults ? defaults->stringValue(timetableViewModeKey).value_or(QString()) : QString());
}

void saveViewMode(TimetableViewMode mode)
{
    if (auto defaults = standardDefaults())
        defaults->setValue(timetableViewModeKey, toString(mode));
    // Emitted even when there were no defaults to write to.
    Q_EMIT ViewModeNotifier::instance().changed();
}

ViewModeNotifier &ViewModeNotifier::instance()
{
    static ViewModeNotifier notifier;
    return notifier;
}

} // namespace vandrel
