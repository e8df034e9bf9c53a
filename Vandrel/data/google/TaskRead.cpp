#include "Vandrel/data/google/GoogleRead.h"

#include "Vandrel/data/google/GoogleReadSupport.h"
#include "Vandrel/data/google/PathSegment.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/model/TitleParsing.h"


namespace vandrel::CalendarService {

using google::GTask;
using google::GTaskList;
using google::GTaskLists;
using google::GTasks;

namespace {

// How long a task with a time of day lasts on the timetable.
constexpr qint64 timedTaskSeconds = 1800;

QString taskTitle(const std::optional<QString> &title)
{
    const QString text = title ? collapsedWhiteSpace(*title) : QString();
    return text.isEmpty() ? QStringLiteral("(No title)") : text;
}

// The tasks of one list, every page of it.
QCoro::Task<QList<CalendarEvent>> fetchListTasks(QString token, GTaskList list, detail::QueryItems query,
                                                 DayFormatter days)
{
    const QString path = QStringLiteral("/tasks/v1/lists/") + pathSegment(list.id) + QStringLiteral("/tasks");
    const QList<GTasks> pages = co_await detail::fetchPages<GTasks>(path, query, token);
    QList<CalendarEvent> items;
    for (const GTasks &page : pages) {
        for (const GTask &task : page.items.value_or(QList<GTask>())) {
            if (auto item = taskItem(task, list.id, days))
                items.append(std::move(*item));
        }
    }
    co_return items;
}

} // namespace

QCoro::Task<QList<CalendarEvent>> fetchTasks(QString token, int days)
{
    // Both bounds are UTC midnights of local days; the day after the window's
    // end keeps the tasks due on its last day.
    const DayFormatter dayFormat = dayFormatter();
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(dayFormat.zone()).date();
    const QString midnightUtc = QStringLiteral("T00:00:00Z");
    const detail::QueryItems query{
        {QStringLiteral("dueMin"), dayFormat.string(startOfPreviousMonth()) + midnightUtc},
        {QStringLiteral("dueMax"), dayFormat.string(today.addDays(days + 1)) + midnightUtc},
        {QStringLiteral("showCompleted"), QStringLiteral("true")},
        {QStringLiteral("showHidden"), QStringLiteral("true")},
        {QStringLiteral("maxResults"), QStringLiteral("100")},
    };

    const QUrl listsUrl = GoogleEndpoints::current().api(QStringLiteral("/tasks/v1/users/@me/lists"));
    const GTaskLists lists = co_await get(listsUrl, token, &GTaskLists::decode);

    QList<CalendarEvent> result;
    for (const GTaskList &list : lists.items.value_or(QList<GTaskList>())) {
        const QList<CalendarEvent> items = co_await fetchListTasks(token, list, query, dayFormat);
        result.append(items);
    }
    co_return result;
}

std::optional<QDateTime> parseTaskDue(const QString &due)
{
    // An internet date-time, optionally with a fraction of a second after
    // the seconds: "2025-05-01T14:30:00.000Z".
    QString whole = due;
    int milliseconds = 0;
    if (due.size() > 20 && due[19] == u'.') {
        qsizetype end = 20;
        while (end < due.size() && due[end] >= u'0' && due[end] <= u'9')
            ++end;
        if (end == 20)
            return std::nullopt;
        milliseconds = QStringView(due).mid(20, std::min<qsizetype>(end - 20, 3)).toString().leftJustified(3, u'0').toInt();
        whole = due.left(19) + due.mid(end);
    }
    const auto instant = parseInternetDateTime(whole);
    if (!instant)
        return std::nullopt;
    // Google writes a due date without a time as midnight UTC.
    const QTime time = instant->toUTC().time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return std::nullopt;
    return instant->addMSecs(milliseconds);
}

std::optional<CalendarEvent> taskItem(const GTask &task, const QString &listID, const DayFormatter &days)
{
    if (task.deleted.value_or(false) || !task.due)
        return std::nullopt;

    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    if (const auto instant = parseTaskDue(*task.due)) {
        start = *instant;
        end = start.addSecs(timedTaskSeconds);
    } else {
        const auto midnight = days.date(QStringView(*task.due).left(10));
        if (!midnight)
            return std::nullopt;
        start = *midnight;
        end = midnight->date().addDays(1).startOfDay(days.zone());
        isAllDay = true;
    }

    CalendarEvent item(taskItemID(task.id), taskTitle(task.title), std::nullopt, start, end, isAllDay);
    item.googleTask = true;
    item.taskID = taskIDFromLink(task.webViewLink);
    item.completed = task.status == QLatin1String("completed");
    item.notes = task.notes;
    item.htmlLink = task.webViewLink;
    item.taskListID = listID;
    item.apiTaskID = task.id;
    return item;
}

QString taskItemID(const QString &taskID)
{
    return QStringLiteral("task-") + taskID;
}

bool isTaskReadItem(const CalendarEvent &item)
{
    return item.apiTaskID && item.id == taskItemID(*item.apiTaskID);
}

void foldTaskInto(CalendarEvent &item, const CalendarEvent &task)
{
    if (!item.isCompleted())
        item.completed = task.completed;
    if (!item.notes)
        item.notes = task.notes;
    item.taskListID = task.taskListID;
    item.apiTaskID = task.apiTaskID;
}

void mergeTasks(const QList<CalendarEvent> &tasks, QList<CalendarEvent> &items)
{
    // Only the calendar's items can be a task's twin, each of them once: two
    // tasks of the same title and day stay two items. A task whose link names
    // an item takes it before any task that only shares its title and day.
    const qsizetype calendarItems = items.size();
    QList<bool> taken(calendarItems, false);
    QList<bool> merged(tasks.size(), false);
    const auto mergeInto = [&](qsizetype itemIndex, qsizetype taskIndex) {
        foldTaskInto(items[itemIndex], tasks[taskIndex]);
        taken[itemIndex] = true;
        merged[taskIndex] = true;
    };
    // The first item, in list order, not yet taken that came from Google
    // Tasks and fits `fits`.
    const auto firstOpen = [&](auto fits) -> qsizetype {
        for (qsizetype i = 0; i < calendarItems; ++i) {
            if (!taken[i] && items[i].isGoogleTask() && fits(items[i]))
                return i;
        }
        return -1;
    };

    for (qsizetype t = 0; t < tasks.size(); ++t) {
        const std::optional<QString> &link = tasks[t].taskID;
        if (!link)
            continue;
        const qsizetype twin = firstOpen([&](const CalendarEvent &item) { return item.taskID == link; });
        if (twin >= 0)
            mergeInto(twin, t);
    }

    const LocalDays localDays;
    for (qsizetype t = 0; t < tasks.size(); ++t) {
        if (merged[t])
            continue;
        const CalendarEvent &task = tasks[t];
        const QDate day = localDays.dateOf(task.start);
        const qsizetype twin = firstOpen([&](const CalendarEvent &item) {
            return item.title == task.title && localDays.dateOf(item.start) == day;
        });
        if (twin >= 0)
            mergeInto(twin, t);
        else
            items.append(task);
    }
}

} // namespace vandrel::CalendarService
