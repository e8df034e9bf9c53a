/*
 * Converts between Google's wire forms of time and Qt date types, and turns a scenario's relative
 * day into a real date. parseRfc3339 and parseDay accept only the exact text shapes their patterns
 * allow, and return nullopt for anything else, including days or times that cannot exist. The
 * format functions write the opposite direction. momentOf reads a Google start or end object, and
 * relativeDay counts from today in a given zone, so its result depends on when it runs.
 */
#include "fakegoogle/Dates.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace fakegoogle {

std::optional<QDateTime> parseRfc3339(const QString &text)
{
    // Compiled once. Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction including its
    // dot, and 8 the zone, either Z or a signed hours:minutes offset.
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})[Tt]([0-9]{2}):([0-9]{2}):([0-9]{2})(\\.[0-9]+)?"
        "([Zz]|[+-][0-9]{2}:[0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    int msec = 0;
    // Only the first three fraction digits count, padded on the right: ".5" becomes "500" ms, and
    // ".123456" becomes 123 ms with the rest dropped rather than rounded.
    if (const QString fraction = match.captured(7); !fraction.isEmpty())
        msec = fraction.mid(1, 3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), msec);
    // The pattern lets any two digits through, so a month of 13 or an hour of 25 is rejected only
    // here, by QDate and QTime validity.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = match.captured(8);
    int offset = 0;
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) != 0) {
        // The offset is in seconds: "+05:30" gives (5 * 60 + 30) * 60 = 19800, and "-05:30" gives
        // -19800 after the sign check.
        offset = (zone.mid(1, 2).toInt() * 60 + zone.mid(4, 2).toInt()) * 60;
        if (zone.startsWith(QLatin1Char('-')))
            offset = -offset;
    }
    // The result is always converted to UTC, so the offset the text carried is not kept.
    return QDateTime(day, time, Qt::OffsetFromUTC, offset).toUTC();
}

std::optional<QDate> parseDay(const QString &text)
{
    // The pattern fixes the shape to four, two and two digits. fromString then rejects days that
    // cannot exist, such as month 13.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QString formatDateTime(const QDateTime &moment, const QTimeZone &zone)
{
    QDateTime local = moment.toTimeZone(zone);
    // Milliseconds are zeroed so the output never carries a fraction.
    local.setTime(QTime(local.time().hour(), local.time().minute(), local.time().second()));
    const int offset = local.offsetFromUtc();
    // A zero offset is written as a trailing Z rather than +00:00.
    if (offset == 0)
        return local.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    // An offset of -19800 seconds gives 330 minutes, which is written as "-05:30".
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
           + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString formatTaskTime(const QDateTime &moment)
{
    // Always UTC with exactly three millisecond digits, whatever zone the moment was in.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QString formatDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QDateTime> momentOf(const QJsonValue &time, const QTimeZone &zone)
{
    const QJsonObject object = time.toObject();
    // dateTime wins when both keys are present. Its text carries its own offset, so the zone is
    // then unused.
    if (const QJsonValue dateTime = object.value(QLatin1String("dateTime")); dateTime.isString())
        return parseRfc3339(dateTime.toString());
    if (const QJsonValue date = object.value(QLatin1String("date")); date.isString()) {
        if (const auto day = parseDay(date.toString()))
            return QDateTime(*day, QTime(0, 0), zone);
    }
    return std::nullopt;
}

bool isRelative(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    return object.contains(QLatin1String("daysFromToday")) || object.contains(QLatin1String("weekday"));
}

std::optional<QDate> relativeDay(const QJsonObject &given, const QTimeZone &zone)
{
    // Today is taken in the given zone, so near midnight two zones can yield different days.
    const QDate today = QDateTime::currentDateTime().toTimeZone(zone).date();
    // weekday takes precedence when both weekday and daysFromToday are given.
    if (given.contains(QLatin1String("weekday"))) {
        const int weekday = given.value(QLatin1String("weekday")).toInt();
        // A weekday that is missing or not a number reads as 0 and so fails here.
        if (weekday < 1 || weekday > 7)
            return std::nullopt;
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so on a Wednesday (3) this steps back
        // 2 days. weekday 5 with weeksFromNow 1 then adds 4 + 7 = 11 days, which is the Friday of
        // next week. A missing weeksFromNow counts as 0.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return monday.addDays(weekday - 1 + 7 * given.value(QLatin1String("weeksFromNow")).toInt());
    }
    if (given.contains(QLatin1String("daysFromToday")))
        return today.addDays(given.value(QLatin1String("daysFromToday")).toInt());
    return std::nullopt;
}

}  // namespace fakegoogle
