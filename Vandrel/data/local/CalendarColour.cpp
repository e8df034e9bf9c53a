/*
 * Normalises the text of a calendar colour file into lower-case "#rrggbb", or gives none when the
 * text is not a hash followed by 3, 6 or 8 hex digits.
 */
#include "Vandrel/data/local/CalendarColour.h"

#include <algorithm>

namespace vandrel {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::optional<QString> calendarColourHex(const std::optional<QString> &fileText)
{
    if (!fileText)
        return std::nullopt;
    const QString text = fileText->trimmed();
    if (!text.startsWith(u'#'))
        return std::nullopt;
    QStringView digits = QStringView(text).mid(1);
    if (digits.size() != 3 && digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    // CalDAV servers write "#rrggbbaa".
    if (digits.size() == 8)
        digits.chop(2);
    QString hex(QLatin1Char('#'));
    for (const QChar c : digits) {
        hex.append(c.toLower());
        // The short form doubles each digit: "#A1c" gives "#aa11cc".
        if (digits.size() == 3)
            hex.append(c.toLower());
    }
    return hex;
}

} // namespace vandrel
