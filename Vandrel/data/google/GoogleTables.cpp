/*
 * Shared helpers for Google data: a fixed event-colour table, a day formatter bound to the zone
 * captured at construction, and extraction of a task identifier from a Tasks web link.
 * DayFormatter parses "yyyy-MM-dd" into local midnight and prints instants or dates back in that
 * form.
 */
#include "Vandrel/data/google/GoogleTables.h"

#include "Vandrel/data/model/EventModel.h"

namespace vandrel::CalendarService {

const QHash<QString, QString> &palette()
{
    // Built once on the first call; initialization of a function-local static is thread-safe.
    static const QHash<QString, QString> colours{
        {QStringLiteral("1"), QStringLiteral("#7986cb")},  {QStringLiteral("2"), QStringLiteral("#33b679")},
        {QStringLiteral("3"), QStringLiteral("#8e24aa")},  {QStringLiteral("4"), QStringLiteral("#e67c73")},
        {QStringLiteral("5"), QStringLiteral("#f6bf26")},  {QStringLiteral("6"), QStringLiteral("#f4511e")},
        {QStringLiteral("7"), QStringLiteral("#039be5")},  {QStringLiteral("8"), QStringLiteral("#616161")},
        {QStringLiteral("9"), QStringLiteral("#3f51b5")},  {QStringLiteral("10"), QStringLiteral("#0b8043")},
        {QStringLiteral("11"), QStringLiteral("#d50000")},
    };
    return colours;
}

namespace {

// The value of `count` ASCII digits at `from`, or -1.
int digits(QStringView text, int from, int count)
{
    int value = 0;
    // No bounds check. Callers must keep from + count within text, as date does by testing the
    // length first.
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

DayFormatter::DayFormatter() : m_zone(systemZone()) {}

std::optional<QDateTime> DayFormatter::date(QStringView text) const
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return std::nullopt;
    // Digits alone do not make a day: month 13, or day 31 in a 30-day month, gives an invalid
    // QDate.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date.startOfDay(m_zone);
}

QString DayFormatter::string(const QDateTime &instant) const
{
    // Converts to the formatter's zone first, so an instant late in the UTC day can land on the
    // next local day.
    return string(instant.toTimeZone(m_zone).date());
}

QString DayFormatter::string(QDate day) const
{
    return day.toString(u"yyyy-MM-dd");
}

DayFormatter dayFormatter()
{
    return DayFormatter();
}

std::optional<QString> taskIDFromLink(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QStringView marker(tasksWebLinkMarker);
    const qsizetype at = text->indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const QStringView rest = QStringView(*text).mid(at + marker.size());
    qsizetype length = 0;
    while (length < rest.size()) {
        char32_t c = rest[length].unicode();
        qsizetype width = 1;
        // A surrogate pair is read as one code point, so letters outside the BMP count. Width 2
        // keeps length in UTF-16 units.
        if (QChar::isHighSurrogate(c) && length + 1 < rest.size() && rest[length + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(rest[length], rest[length + 1]);
            width = 2;
        }
        // For "tasks.google.com/task/abc_1?x" the run stops at "?" and gives "abc_1".
        if (!QChar::isLetterOrNumber(c) && c != U'-' && c != U'_')
            break;
        length += width;
    }
    if (length == 0)
        return std::nullopt;
    return rest.left(length).toString();
}

} // namespace vandrel::CalendarService
