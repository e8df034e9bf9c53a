/*
 * Turns the RRULE lines of an event's recurrence array into a RecurrenceRule and expands it into
 * start days. applyPart handles one NAME=VALUE pair and rejects any name outside FREQ, INTERVAL,
 * COUNT, UNTIL, BYDAY and WKST. parse sorts BYDAY and keeps the last RRULE line it finds.
 * occurrenceDays first lists every candidate day up to a fixed horizon, then cuts that list at
 * UNTIL, COUNT or the occurrence cap.
 */
#include "fakegoogle/Recurrence.h"

#include <QJsonArray>
#include <QStringList>

#include <algorithm>

namespace fakegoogle {

namespace {
// Unbounded rules stop here, as a calendar view would.
constexpr int horizonDays = 2 * 366;
constexpr int maxOccurrences = 1000;

int weekdayNumber(const QString &code)
{
    static const QStringList codes{QStringLiteral("MO"), QStringLiteral("TU"), QStringLiteral("WE"),
                                   QStringLiteral("TH"), QStringLiteral("FR"), QStringLiteral("SA"),
                                   QStringLiteral("SU")};
    // indexOf gives -1 for an unknown code, so the result is 0 there and 1 to 7 for MO to SU.
    return int(codes.indexOf(code)) + 1;
}

bool parseUntil(const QString &value, RecurrenceRule &rule)
{
    // Eight characters is a bare yyyyMMdd date, and sixteen ending in Z is a UTC date-time whose Z
    // is dropped before parsing. Any other form, such as a time without Z, fails.
    if (value.size() == 8) {
        rule.untilDay = QDate::fromString(value, QStringLiteral("yyyyMMdd"));
        return rule.untilDay->isValid();
    }
    if (value.size() == 16 && value.endsWith(QLatin1Char('Z'))) {
        QDateTime until = QDateTime::fromString(value.left(15), QStringLiteral("yyyyMMdd'T'HHmmss"));
        until.setTimeSpec(Qt::UTC);
        rule.until = until;
        return until.isValid();
    }
    return false;
}

bool applyPart(const QString &name, const QString &value, RecurrenceRule &rule, QString *error)
{
    bool ok = true;
    if (name == QLatin1String("FREQ")) {
        if (value == QLatin1String("DAILY"))
            rule.frequency = RecurrenceRule::Frequency::Daily;
        else if (value == QLatin1String("WEEKLY"))
            rule.frequency = RecurrenceRule::Frequency::Weekly;
        else
            ok = false;
    } else if (name == QLatin1String("INTERVAL")) {
        rule.interval = value.toInt(&ok);
        ok = ok && rule.interval > 0;
    } else if (name == QLatin1String("COUNT")) {
        rule.count = value.toInt(&ok);
        ok = ok && rule.count > 0;
    } else if (name == QLatin1String("UNTIL")) {
        ok = parseUntil(value, rule);
    } else if (name == QLatin1String("BYDAY")) {
        for (const QString &day : value.split(QLatin1Char(','))) {
            const int number = weekdayNumber(day);
            // Once one code fails, ok stays false; the 0 still appended does not matter because
            // the whole parse then fails.
            ok = ok && number > 0;
            rule.byDay.append(number);
        }
    } else if (name != QLatin1String("WKST")) {
        ok = false;
    }
    if (!ok && error)
        *error = QStringLiteral("Unsupported recurrence part %1=%2").arg(name, value);
    return ok;
}
}  // namespace

std::optional<RecurrenceRule> RecurrenceRule::parse(const QJsonValue &recurrence, QString *error)
{
    if (!recurrence.isArray()) {
        if (error)
            *error = QStringLiteral("Invalid recurrence rule.");
        return std::nullopt;
    }
    std::optional<RecurrenceRule> result;
    for (const QJsonValue &line : recurrence.toArray()) {
        const QString text = line.toString();
        if (!text.startsWith(QLatin1String("RRULE:")))
            continue;
        RecurrenceRule rule;
        // mid(6) drops the RRULE: prefix before the parts are split on semicolons.
        for (const QString &part : text.mid(6).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qsizetype equals = part.indexOf(QLatin1Char('='));
            if (!applyPart(part.left(equals), part.mid(equals + 1), rule, error))
                return std::nullopt;
        }
        std::sort(rule.byDay.begin(), rule.byDay.end());
        // A later RRULE line replaces an earlier one.
        result = rule;
    }
    if (!result && error)
        *error = QStringLiteral("Invalid recurrence rule.");
    return result;
}

QList<QDate> occurrenceDays(const RecurrenceRule &rule, const QDate &first,
                            const std::function<QDateTime(const QDate &)> &startOf)
{
    QList<QDate> candidates;
    const QDate horizon = first.addDays(horizonDays);
    if (rule.frequency == RecurrenceRule::Frequency::Daily) {
        for (QDate day = first; day <= horizon; day = day.addDays(rule.interval))
            candidates.append(day);
    } else {
        // Without BYDAY, a weekly rule repeats on the weekday of the first day.
        const QList<int> days = rule.byDay.isEmpty() ? QList<int>{first.dayOfWeek()} : rule.byDay;
        // Weeks are stepped from the Monday of the first week. With first on a Wednesday (3), that
        // Monday is two days earlier; for BYDAY=MO,WE,FR its Monday falls before first and is
        // skipped, while WE and FR are kept.
        const QDate monday = first.addDays(1 - first.dayOfWeek());
        for (QDate week = monday; week <= horizon; week = week.addDays(7 * rule.interval)) {
            for (int weekday : days) {
                const QDate day = week.addDays(weekday - 1);
                if (day >= first && day <= horizon)
                    candidates.append(day);
            }
        }
    }
    QList<QDate> result;
    // Candidates ascend, so the first day past UNTIL ends the loop. untilDay is inclusive, and
    // until is compared with the occurrence's start moment from startOf.
    for (const QDate &day : candidates) {
        if (rule.untilDay && day > *rule.untilDay)
            break;
        if (rule.until && startOf(day) > *rule.until)
            break;
        result.append(day);
        // COUNT 0 means no count limit, but maxOccurrences caps every rule.
        if ((rule.count > 0 && result.size() == rule.count) || result.size() == maxOccurrences)
            break;
    }
    return result;
}

}  // namespace fakegoogle
