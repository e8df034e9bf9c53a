/*
 * Reads times and dates as students type them. readTypedTime splits the text into hour, minutes
 * and a trailing word with one pattern, and asks readTypedHalf whether that word names a half of
 * the day. It then moves the hour into that half, or into the half of `current`. typedDate pairs
 * the typed numbers, in order, with the day, month and year parts of a display format.
 */
#include "Vandrel/editing/TypedInput.h"

#include <QRegularExpression>
#include <QStringList>

namespace vandrel {

namespace {

// Dots and spaces dropped and lower-cased, so "P.M.", "p m" and "pm" compare alike.
QString folded(QString text)
{
    return text.remove(u'.').remove(u' ').toLower();
}

} // namespace

std::optional<bool> readTypedHalf(const QString &typed, const QLocale &locale)
{
    const QString word = folded(typed);
    const QString am = folded(locale.amText()), pm = folded(locale.pmText());
    // Checked first so an empty word never equals a locale word that folds to empty.
    if (word.isEmpty())
        return std::nullopt;
    if (word == u"a" || word == u"am" || word == am)
        return false;
    if (word == u"p" || word == u"pm" || word == pm)
        return true;
    // The first letter of the locale's words, where they differ in it.
    if (word.size() == 1 && !am.isEmpty() && !pm.isEmpty() && am.front() != pm.front()) {
        if (word.front() == am.front())
            return false;
        if (word.front() == pm.front())
            return true;
    }
    return std::nullopt;
}

std::optional<QTime> readTypedTime(const QString &typed, QTime current, bool twelveHour, const QLocale &locale)
{
    // One to four digits, optionally a colon or dot and two more digits, then any non-digits as
    // the half word: "4:30 p.m." gives "4", "30" and "p.m.".
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,4})(?:\\s*[:.]\\s*(\\d{2}))?\\s*(\\D*?)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(typed);
    if (!match.hasMatch())
        return std::nullopt;
    QString digits = match.captured(1);
    QString minutes = match.captured(2);
    // Without a separator the last two digits are the minutes: "915" is 9:15, "0930" is 09:30.
    if (digits.size() > 2) {
        if (!minutes.isEmpty())
            return std::nullopt;
        minutes = digits.right(2);
        digits.chop(2);
    }
    int hour = digits.toInt();
    const QString halfWord = match.captured(3);
    const std::optional<bool> pm = readTypedHalf(halfWord, locale);
    if (!halfWord.isEmpty() && !pm)
        return std::nullopt;
    const bool bareHour = minutes.isEmpty() && !pm;
    // A bare "9" with `current` at 10:45 gives 9:45; "9 pm" is not bare, so its minutes are 0.
    const int minute = bareHour ? (current.isValid() ? current.minute() : 0) : minutes.toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;

    if (pm) {
        if (*pm && hour >= 1 && hour <= 11)
            hour += 12;
        else if (!*pm && hour == 12)
            hour = 0;
        else if (!*pm && hour > 12)
            return std::nullopt; // "16:30 am"
        else if (*pm && hour == 0)
            return std::nullopt; // "0:05 pm"
    } else if (twelveHour && hour >= 1 && hour <= 12 && current.isValid()) {
        // Kept in the half of `current`: at 14:00, "3" gives 3 % 12 + 12 = 15 and "12" gives 12;
        // at 09:00, "12" gives 0.
        const bool afternoon = current.hour() >= 12;
        hour = hour % 12 + (afternoon ? 12 : 0);
    }
    return QTime(hour, minute);
}

QDate typedDate(const QString &typed, const QString &format, QDate reference, int firstPart)
{
    static const QRegularExpression part(QStringLiteral("d+|M+|y+"));
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QStringList parts;
    for (auto it = part.globalMatch(format); it.hasNext();)
        parts.append(it.next().captured());
    QStringList numbers;
    for (auto it = number.globalMatch(typed); it.hasNext();)
        numbers.append(it.next().captured());
    // No numbers, or more numbers than the parts from `firstPart` on, name no date.
    if (numbers.isEmpty() || firstPart < 0 || firstPart + numbers.size() > parts.size())
        return {};
    int year = reference.year(), month = reference.month(), day = reference.day();
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QString &kind = parts[firstPart + i];
        const QString &digits = numbers[i];
        const int value = digits.toInt();
        if (kind.size() > 2 && !kind.startsWith(u'y'))
            return {}; // a weekday's or month's name
        if (kind.startsWith(u'd'))
            day = value;
        else if (kind.startsWith(u'M'))
            month = value;
        else if (digits.size() <= 2)
            year = reference.year() - reference.year() % 100 + value;
        else if (digits.size() == 4)
            year = value;
        else
            return {};
    }
    // An impossible day, such as 31 in month 2, gives an invalid QDate.
    return QDate(year, month, day);
}

} // namespace vandrel
