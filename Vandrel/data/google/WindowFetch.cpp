/*
 * Reads one window of Google data: the calendars' events first, then every task list, with each
 * task folded into its calendar twin or added alone. A failed tasks read is logged and marked
 * instead of thrown, so the calendar items still come back. withUnreadSources later fills what a
 * failed read left out from an earlier cached list: items of unread calendars in the window, then
 * cached tasks and what they had added to their twins.
 */
#include "Vandrel/data/google/GoogleRead.h"

#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/model/LocalTime.h"

#include <QDebug>
#include <QHash>
#include <QSet>

namespace vandrel::CalendarService {

QCoro::Task<WindowFetch> fetchAll(QString token, int days)
{
    WindowFetch fetch;
    // Overwritten by fetchWindow, which counts from before the token grant.
    fetch.began = QDateTime::currentDateTimeUtc();
    fetch.windowStart = startOfPreviousMonth();
    fetch.windowEnd = startOfLocalDay(QDateTime::currentDateTime(), days);

    CalendarRead calendars = co_await fetchCalendarEvents(token, days);
    fetch.items = std::move(calendars.items);
    fetch.failedCalendars = std::move(calendars.failed);
    fetch.calendarListFailed = calendars.listFailed;
    fetch.accountEmail = std::move(calendars.accountEmail);
    QList<CalendarEvent> tasks;
    try {
        // A failure here returns the calendar items unmerged, with tasksFailed set for
        // withUnreadSources.
        tasks = co_await fetchTasks(token, days);
    } catch (const std::exception &failure) {
        qWarning().noquote() << QStringLiteral("Tasks fetch failed: ") + describe(failure);
        fetch.tasksFailed = true;
        co_return fetch;
    }
    mergeTasks(tasks, fetch.items);
    co_return fetch;
}

QCoro::Task<WindowFetch> fetchWindow(int days)
{
    const QDateTime began = QDateTime::currentDateTimeUtc();
    const QString token = co_await GoogleToken::accessToken();
    WindowFetch fetch = co_await fetchAll(token, days);
    fetch.began = began;
    co_return fetch;
}

namespace {

bool overlaps(const CalendarEvent &item, const QDateTime &start, const QDateTime &end)
{
    // Half-open: an item from 09:00 to 10:00 does not overlap a window starting at 10:00, since
    // end > start fails.
    return item.end > start && item.start < end;
}

// Whether `item` came from a calendar whose read failed in `fetch`.
bool fromUnreadCalendar(const CalendarEvent &item, const WindowFetch &fetch)
{
    if (isTaskReadItem(item))
        return false;
    // Without the list only the primary calendar was read.
    if (fetch.calendarListFailed && item.calendarName)
        return true;
    return fetch.failedCalendars.contains(item.calendarName);
}

// The tasks of `cached` in the window, and the twins of `items` given back
// what their task added.
void keepUnreadTasks(const WindowFetch &fetch, const QList<CalendarEvent> &cached, QList<CalendarEvent> &items)
{
    // A task due on the window's last day starts on it, so the bound runs one day further.
    const QDateTime tasksEnd = fetch.windowEnd.addDays(1);
    QList<CalendarEvent> tasks;
    QHash<QString, const CalendarEvent *> twins;
    for (const CalendarEvent &item : cached) {
        if (isTaskReadItem(item)) {
            if (item.start >= fetch.windowStart && item.start < tasksEnd)
                tasks.append(item);
        } else if (item.apiTaskID) {
            // Calendar items a task was folded into, by id, to give their fresh copies back the
            // task's fields.
            twins.insert(item.id, &item);
        }
    }
    for (CalendarEvent &item : items) {
        // Already carries a task's fields, such as a cached item kept by keepUnreadCalendars.
        if (item.apiTaskID)
            continue;
        if (const CalendarEvent *twin = twins.value(item.id))
            foldTaskInto(item, *twin);
    }
    mergeTasks(tasks, items);
}

// The items of `cached` from calendars whose read failed, in the window,
// added to `items`. A task read afresh that was the twin of such an item is
// folded into it again instead of standing alone.
void keepUnreadCalendars(const WindowFetch &fetch, const QList<CalendarEvent> &cached, QList<CalendarEvent> &items)
{
    QHash<QString, qsizetype> fetched;
    for (qsizetype i = 0; i < items.size(); ++i)
        fetched.insert(items[i].id, i);
    QList<CalendarEvent> kept;
    QSet<qsizetype> folded;
    for (const CalendarEvent &item : cached) {
        // Cached items whose id came back fresh are not kept twice.
        if (!fromUnreadCalendar(item, fetch) || !overlaps(item, fetch.windowStart, fetch.windowEnd)
            || fetched.contains(item.id))
            continue;
        kept.append(item);
        if (!item.apiTaskID)
            continue;
        const qsizetype task = fetched.value(taskItemID(*item.apiTaskID), -1);
        // Each fresh task folds into at most one kept item and then leaves items, so it does not
        // also stand alone.
        if (task >= 0 && !folded.contains(task)) {
            foldTaskInto(kept.last(), items[task]);
            folded.insert(task);
        }
    }
    QList<CalendarEvent> result;
    result.reserve(items.size() - folded.size() + kept.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!folded.contains(i))
            result.append(std::move(items[i]));
    }
    // Fresh items keep their order; kept cached ones follow them.
    items = result + kept;
}

} // namespace

QList<CalendarEvent> withUnreadSources(const WindowFetch &fetch, const QList<CalendarEvent> &cached)
{
    QList<CalendarEvent> items = fetch.items;
    // Calendars first, so that the cached items they keep already hold their task fields when
    // keepUnreadTasks skips those.
    if (!fetch.failedCalendars.isEmpty() || fetch.calendarListFailed)
        keepUnreadCalendars(fetch, cached, items);
    if (fetch.tasksFailed)
        keepUnreadTasks(fetch, cached, items);
    return items;
}

} // namespace vandrel::CalendarService
