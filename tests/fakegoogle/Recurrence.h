#pragma once

// The part of RFC 5545 recurrence rules the stand-in expands: FREQ=DAILY or
// WEEKLY with INTERVAL, COUNT or UNTIL, and BYDAY.

#include <QDate>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace fakegoogle {

struct RecurrenceRule {
    enum class Frequency { Daily, Weekly };
    Frequency frequency = Frequency::Weekly;
    int interval = 1;
    int count = 0;                      // 0: no count
    std::optional<QDateTime> until;     // UNTIL with a time
    std::optional<QDate> untilDay;      // UNTIL as a date
    QList<int> byDay;                   // Monday 1 … Sunday 7

    // Google's `recurrence` array; lines other than RRULE are ignored.
    static std::optional<RecurrenceRule> parse(const QJsonValue &recurrence, QString *error);
};

// The days on which occurrences start, from `first` on. `startOf` gives the
// moment an occurrence on a day starts, for UNTIL with a time.
QList<QDate> occurrenceDays(const RecurrenceRule &rule, const QDate &first,
                            const std::function<QDateTime(const QDate &)> &startOf);

}  // namespace fakegoogle
