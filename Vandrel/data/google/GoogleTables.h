#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>

// Tables the Google client shares between reading and writing.
namespace vandrel::CalendarService {

// Google's event colours: colour identifier "1" … "11" to "#rrggbb".
const QHash<QString, QString> &palette();

// Calendar days as Google writes them, "yyyy-MM-dd", in the system time zone
// as it is when the formatter is made. Make one per operation: a zone change
// then reaches the next read or write.
class DayFormatter
{
public:
    DayFormatter();

    // The local midnight that begins the day; absent unless `text` is exactly
    // a valid "yyyy-MM-dd" day.
    std::optional<QDateTime> date(QStringView text) const;
    // The local day of `instant`.
    QString string(const QDateTime &instant) const;
    QString string(QDate day) const;

    QTimeZone zone() const { return m_zone; }

private:
    QTimeZone m_zone;
};

// A formatter for the system time zone of this moment.
DayFormatter dayFormatter();

// What precedes a task's identifier in a Google Tasks web link. It always
// names Google's own host, whatever endpoints the client talks to.
inline constexpr char16_t tasksWebLinkMarker[] = u"tasks.google.com/task/";

// The Google Tasks identifier after the first web-link marker in `text`: the
// longest run of letters, digits, "-" and "_"; absent when there is none.
std::optional<QString> taskIDFromLink(const std::optional<QString> &text);

} // namespace vandrel::CalendarService
