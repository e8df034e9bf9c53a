#include "Vandrel/data/google/GoogleRead.h"

#include "Vandrel/data/model/Error.h"

#include <QDebug>

namespace vandrel::CalendarService {

QCoro::Task<QList<CalendarEvent>> fetchAll(QString token, int days)
{
    QList<CalendarEvent> items = co_await fetchCalendarEvents(token, days);
    QList<CalendarEvent> tasks;
    try {
        tasks = co_await fetchTasks(token, days);
    } catch (const std::exception &failure) {
        qWarning().noquote() << QStringLiteral("Tasks fetch failed: ") + describe(failure);
        co_return items;
    }
    mergeTasks(tasks, items);
    co_return items;
}

} // namespace vandrel::CalendarService
