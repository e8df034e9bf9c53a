/*
 * Splits a command's words into named values, switches and positional words, stopping at the first
 * problem. It also converts date, clock and weekday-list texts to Qt values. Each converter
 * returns nothing when its text does not parse, so callers can reject it as bad input.
 */
#include "Options.h"

#include "Vandrel/editing/CourseworkKind.h"

namespace vdata {

Options parseOptions(const QStringList &args, const QStringList &valueNames, const QStringList &flagNames,
                     const QStringList &repeatable)
{
    Options options;
    // Parsing stops at the first error and returns what was gathered so far, with error set.
    // Callers check error before using any other field.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Any word not starting with "--" is positional, even one that follows a switch. A value
        // option takes the next word even when that word starts with "--".
        if (!arg.startsWith(QLatin1String("--"))) {
            options.positional.append(arg);
        } else if (flagNames.contains(arg)) {
            options.flags.insert(arg);
        } else if (valueNames.contains(arg)) {
            if (i + 1 >= args.size()) {
                options.error = arg + QStringLiteral(" needs a value");
                return options;
            }
            // A name seen before is refused unless it is listed in repeatable. In that case its
            // values collect in order, e.g. "--untick a --untick b" gives ["a", "b"].
            if (options.values.contains(arg) && !repeatable.contains(arg)) {
                options.error = arg + QStringLiteral(" given twice");
                return options;
            }
            options.values[arg].append(args[++i]);
        } else {
            options.error = QStringLiteral("unknown option ") + arg;
            return options;
        }
    }
    return options;
}

std::optional<QDate> parseDay(const QString &text)
{
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

std::optional<QTime> parseClock(const QString &text)
{
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

std::optional<QSet<int>> parseWeekdays(const QString &text)
{
    QSet<int> days;
    // An empty text gives an empty set, not none. Callers that need at least one day reject the
    // empty set themselves.
    if (text.isEmpty())
        return days;
    // Each code is trimmed, so "MO, WE" parses. A code given twice collapses into one entry of the
    // set.
    for (const QString &code : text.split(u',')) {
        const auto number = vandrel::weekdayFromCode(code.trimmed());
        if (!number)
            return std::nullopt;
        days.insert(*number);
    }
    return days;
}

} // namespace vdata
