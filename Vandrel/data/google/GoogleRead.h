#pragma once

#include "Vandrel/data/google/GoogleRecords.h"
#include "Vandrel/data/google/GoogleTables.h"
#include "Vandrel/data/model/EventModel.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

// Reading the fetch window from Google Calendar and Google Tasks. Requests go
// out one after another with the access token the caller passes; nothing is
// retried and nothing outlives a call except the account e-mail stored on the
// way. A window runs from the start of the previous month to the start of
// today plus `days` days, computed afresh by each read.
namespace vandrel::CalendarService {

// Pages read of one calendar or task list at most; a token after the last is ignored.
inline constexpr int maxPages = 10;

// --- calendars ---

// The calendars to read: the primary one and those selected in the account's
// list, every one when none is. Throws what the request throws.
QCoro::Task<QList<google::GCal>> listCalendars(QString token);

// What is read when the calendar list cannot be: the primary calendar alone.
google::GCal fallbackCalendar();

// The items of one calendar, in the order Google sent them. Any failed page
// fails the whole calendar.
QCoro::Task<QList<CalendarEvent>> fetchEvents(QString token, int days, google::GCal calendar);

// The name a calendar's items carry: none for the primary calendar.
std::optional<QString> itemCalendarName(const google::GCal &calendar);

// The calendars' part of a whole-window read.
struct CalendarRead {
    QList<CalendarEvent> items;
    // The calendars whose read failed, by the name their items carry.
    QList<std::optional<QString>> failed;
    // The calendar list could not be read, so only the primary calendar was.
    bool listFailed = false;
    // The primary calendar's identifier in the list: the account's e-mail.
    std::optional<QString> accountEmail;
};

// The items of every calendar read, the first of two with one identifier
// kept. A calendar that fails is logged and left out; only when every one
// fails is the last calendar's error thrown.
QCoro::Task<CalendarRead> fetchCalendarEvents(QString token, int days);

// One event as an item; absent for a cancelled event and for one whose start
// or end cannot be read.
std::optional<CalendarEvent> eventItem(const google::GEvent &event, const google::GCal &calendar,
                                       const DayFormatter &days);

// --- tasks ---

// The tasks of every task list due in the window, lists and tasks in the
// order received. Any failed request fails the whole read.
QCoro::Task<QList<CalendarEvent>> fetchTasks(QString token, int days);

// The instant a task is due when the due carries a time of day; absent for a
// due at exactly midnight UTC (Google's form of a date without time) and for
// one that is not an internet date-time.
std::optional<QDateTime> parseTaskDue(const QString &due);

// One task of list `listID` as an item; absent for a deleted task and for one
// without a readable due.
std::optional<CalendarEvent> taskItem(const google::GTask &task, const QString &listID, const DayFormatter &days);

// The identifier of the item a task becomes: "task-" and the task's own.
QString taskItemID(const QString &taskID);

// Whether `item` is a task as the Tasks read makes it, not a calendar item
// that a task was folded into.
bool isTaskReadItem(const CalendarEvent &item);

// What a task adds to its twin among the calendar's items.
void foldTaskInto(CalendarEvent &item, const CalendarEvent &task);

// Folds the tasks into the calendar's items: a task whose twin came from the
// calendar updates that item; any other task is appended, in task order. The
// twin is the item of the same Google Tasks identifier; only items left
// without one are matched by the same title on the same local day. Each
// calendar item takes at most one task, and two tasks never fold into each
// other.
void mergeTasks(const QList<CalendarEvent> &tasks, QList<CalendarEvent> &items);

// --- the whole window ---

// What a whole-window read brought, and which of its sources failed.
struct WindowFetch {
    QList<CalendarEvent> items;
    QDateTime began;     // when the read's first request went out
    QDateTime windowStart;
    QDateTime windowEnd; // tasks due on the day that begins here are read too
    bool tasksFailed = false;
    QList<std::optional<QString>> failedCalendars; // as in CalendarRead
    bool calendarListFailed = false;
    std::optional<QString> accountEmail; // as in CalendarRead
};

// The calendars' items, then the tasks merged into them; not sorted. Throws
// only when every calendar failed, and then sends no task request. A failed
// task read is logged and leaves the calendar items as they are.
QCoro::Task<WindowFetch> fetchAll(QString token, int days);

// The same with a fresh access token. The fetch begins before the token
// exchange: a sign-out while the token is on its way is later than the fetch.
// Throws what the token and fetchAll throw.
QCoro::Task<WindowFetch> fetchWindow(int days);

// The items to store for `fetch` in place of `cached`: the fetched ones, and
// from `cached` those of each source whose read failed that lie in the
// fetch's window. Failed tasks are kept as tasks (and their twins among the
// calendar items keep what the task added); a failed calendar's items are
// kept unless an item of the same identifier was fetched.
QList<CalendarEvent> withUnreadSources(const WindowFetch &fetch, const QList<CalendarEvent> &cached);

} // namespace vandrel::CalendarService
