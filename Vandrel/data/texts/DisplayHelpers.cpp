#include "Vandrel/data/texts/DisplayHelpers.h"

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/texts/ItemTexts.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <map>
#include <memory>
#include <string_view>

namespace vandrel {

namespace {

icu::Locale icuLocale()
{
    const QLocale locale;
    // The C locale has no names of its own; ICU's root locale would print "M01".
    // The BCP 47 tag keeps the script ("sr-Latn"), which name() drops.
    const QByteArray tag = locale.language() == QLocale::C ? QByteArray("en-US") : locale.bcp47Name().toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale result = icu::Locale::forLanguageTag(tag.constData(), status);
    if (U_FAILURE(status))
        result = icu::Locale::getUS();
    status = U_ZERO_ERROR;
    result.setKeywordValue("calendar", "gregorian", status);
    return result;
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// The locale's formatter for an ICU skeleton, in UTC: callers pass local
// wall-clock values as UTC, so no zone of ICU's own can shift them. Building
// one costs far more than using it, so the last one of each skeleton is kept.
const icu::SimpleDateFormat *skeletonFormat(const char16_t *skeleton)
{
    struct Cached {
        QByteArray localeName;
        std::unique_ptr<icu::SimpleDateFormat> format;
    };
    thread_local std::map<std::u16string_view, Cached> cache;
    const icu::Locale locale = icuLocale();
    Cached &cached = cache[skeleton];
    if (cached.format && cached.localeName == locale.getName())
        return cached.format.get();

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    cached.format = std::move(format);
    cached.localeName = locale.getName();
    return cached.format.get();
}

std::optional<QString> formatWithSkeleton(const char16_t *skeleton, const QDateTime &wallClockAsUtc)
{
    const icu::SimpleDateFormat *format = skeletonFormat(skeleton);
    if (!format)
        return std::nullopt;
    icu::UnicodeString text;
    format->format(UDate(wallClockAsUtc.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

// The local wall-clock time of an instant in the system zone, as a UTC value.
QDateTime wallClock(const QDateTime &instant)
{
    const QDateTime local = instant.toTimeZone(systemZone());
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

bool isCLocale()
{
    return QLocale().language() == QLocale::C;
}

} // namespace

QString weekdayMonthDay(const QDate &date)
{
    // Noon, so that no calendar quirk at midnight can move the day.
    return formatWithSkeleton(u"EEEEMMMd", QDateTime(date, QTime(12, 0), Qt::UTC))
        .value_or(QLocale().toString(date, QStringLiteral("dddd, MMM d")));
}

QString shortTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.]?s{1,2}"));
    if (format.contains(QLatin1Char('s')))
        format.remove(seconds);
    if (format.contains(QLatin1Char('s')) || !format.contains(QLatin1Char('m')))
        format = QStringLiteral("HH:mm");
    return format;
}

QString shortTime(const QDateTime &instant)
{
    const QLocale locale;
    return locale.toString(instant.toTimeZone(systemZone()).time(), shortTimeFormat(locale));
}

QString abbreviatedWeekdayMonthDay(const QDate &date)
{
    return formatWithSkeleton(u"EEEMMMd", QDateTime(date, QTime(12, 0), Qt::UTC))
        .value_or(QLocale().toString(date, QStringLiteral("ddd, MMM d")));
}

QString narrowTime(const QDateTime &instant)
{
    // The C locale keeps its 24-hour clock, as its short time does.
    const char16_t *skeleton = isCLocale() ? u"HHmm" : u"jmmaaaaa";
    return formatWithSkeleton(skeleton, wallClock(instant)).value_or(shortTime(instant));
}

QString itemTimeText(const CalendarEvent &item)
{
    if (item.isGoogleTask())
        return QStringLiteral("Due ") + shortTime(item.start);
    QString text = shortTime(item.start) + QStringLiteral(" – ") + shortTime(item.end);
    if (const std::optional<QString> place = shownLocation(item))
        text += QStringLiteral(" · ") + *place;
    return text;
}

QString monthDayText(const QDate &date)
{
    return formatWithSkeleton(u"MMMd", QDateTime(date, QTime(12, 0), Qt::UTC))
        .value_or(QLocale().toString(date, QStringLiteral("MMM d")));
}

QString narrowHour(const QDateTime &instant)
{
    const char16_t *skeleton = isCLocale() ? u"HH" : u"jaaaaa";
    return formatWithSkeleton(skeleton, wallClock(instant)).value_or(QLocale().toString(wallClock(instant).time(), u"H"));
}

QString dayHeading(const QDateTime &day, const QDateTime &now)
{
    const QTimeZone zone = systemZone();
    const QDate date = day.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    const QString text = weekdayMonthDay(date);
    if (date == today)
        return QStringLiteral("Today · ") + text;
    const QDate tomorrow = today.addDays(1);
    if (tomorrow.isValid() && date == tomorrow)
        return QStringLiteral("Tomorrow · ") + text;
    return text;
}

std::optional<QString> eventIDFromDeepLink(const QString &link)
{
    // QUrl lower-cases the scheme, so compare it on the raw text.
    if (!link.startsWith(QLatin1String("quorlet:")))
        return std::nullopt;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    // By hand: QUrlQuery reads "?id" and "?id=" alike, and only the first "id" counts.
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QStringView item : QStringView(query).split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QStringView name = equals < 0 ? item : item.left(equals);
        if (QUrl::fromPercentEncoding(name.toUtf8()) != QLatin1String("id"))
            continue;
        if (equals < 0)
            return std::nullopt;
        return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
    }
    return std::nullopt;
}

QString eventDeepLink(const QString &id)
{
    QUrl url;
    url.setScheme(QStringLiteral("quorlet"));
    url.setHost(QStringLiteral("event"));
    // By hand: QUrlQuery would leave "&", "=", "+" and "#" of the id as they are.
    url.setQuery(QStringLiteral("id=") + QString::fromLatin1(QUrl::toPercentEncoding(id, ":@/")), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QString durationText(double seconds)
{
    if (!(seconds >= 60))
        return QStringLiteral("0m");
    // Far beyond any difference of two dates, and still exact in a qint64.
    const auto n = static_cast<qint64>(std::trunc(std::min(seconds, 1e15)));
    if (n < 3600)
        return QStringLiteral("%1m").arg(n / 60);
    return QStringLiteral("%1h %2m").arg(n / 3600).arg(n / 60 % 60);
}

} // namespace vandrel
