#include "EditingTestSupport.h"

#include "Vandrel/data/LocalTime.h"

namespace editingtest {

QDateTime at(const QTimeZone &zone, int y, int mo, int d, int h, int mi)
{
    return vandrel::atLocalTime(QDate(y, mo, d), h, mi, 0, zone);
}

QString clock(const QDateTime &instant, const QTimeZone &zone)
{
    return instant.toTimeZone(zone).toString(QStringLiteral("HH:mm"));
}

vandrel::CalendarEvent timedClass(const QString &id, const QString &title, const QDateTime &start, int minutes)
{
    vandrel::CalendarEvent item(id, title, std::nullopt, start.toUTC(), start.toUTC().addSecs(minutes * 60), false);
    item.calendarName = QStringLiteral("Classes");
    return item;
}

vandrel::CalendarEvent allDayItem(const QString &id, const QString &title, const QTimeZone &zone, QDate first,
                                  int days)
{
    return vandrel::CalendarEvent(id, title, std::nullopt, vandrel::atLocalTime(first, 0, 0, 0, zone).toUTC(),
                                  vandrel::atLocalTime(first.addDays(days), 0, 0, 0, zone).toUTC(), true);
}

} // namespace editingtest
