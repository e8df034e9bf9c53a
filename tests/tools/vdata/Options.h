#pragma once

#include <QDate>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTime>

#include <optional>

namespace vdata {

// "--name value" options and "--flag" switches; anything else not starting
// with "--" is positional. `error` is set for an unknown or repeated name
// (unless it is listed as repeatable) and a missing value.
struct Options {
    QMap<QString, QStringList> values;
    QSet<QString> flags;
    QStringList positional;
    QString error;

    bool has(const QString &name) const { return values.contains(name); }
    QString value(const QString &name) const { return values.value(name).value(0); }
};

Options parseOptions(const QStringList &args, const QStringList &valueNames, const QStringList &flagNames,
                     const QStringList &repeatable = {});

// "yyyy-MM-dd"; none when not a real date.
std::optional<QDate> parseDay(const QString &text);
// "HH:mm"; none otherwise.
std::optional<QTime> parseClock(const QString &text);
// "MO,WE" to weekday numbers (1 Sunday … 7 Saturday); none for an unknown code.
std::optional<QSet<int>> parseWeekdays(const QString &text);

} // namespace vdata
