#pragma once

#include "Vandrel/data/google/GoogleRecords.h"
#include "Vandrel/data/google/GoogleTables.h"
#include "Vandrel/data/model/EventModel.h"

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
// list, every one when none is. Stores the primary calendar's identifier as
// the account e-mail. Throws what the request throws.
QCoro::Task<QList<google::GCal>> listCalendars(QString token);

// What is read when the calendar list cannot be: the primary calendar alone.
google::GCal fallbackCalendar();

// The items of one calendar, in the order Google sent them. Any failed page
// fails the whole calendar.
QCoro::Task<QList<CalendarEvent>> fetchEvents(QString token, int days, google::GCal calendar);

// The items of every calendar read, the first of two with one identifier
// kept. A calendar that fails is logged and left out; only when every one
// fails is the last calendar's error thrown.
QCoro::Task<QList<CalendarEvent>> fetchCalendarEvents(QString token, int days);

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

// Folds the tasks into the calendar's items: a task whose twin came from the
// calendar updates that item; any other task is appended, in task order. The
// twin is the item of the same Google Tasks identifier; only items left
// without one are matched by the same title on the same local day. Each
// calendar item takes at most one task, and two tasks never fold into each
// other.
void mergeTasks(const QList<CalendarEvent> &tasks, QList<CalendarEvent> &items);

// --- the whole window ---

// The calendars' items, then the tasks merged into them; not sorted. Throws
// only when every calendar failed, and then sends no task request. A failed
// task read is logged and leaves the calendar items as they are.
QCoro::Task<QList<CalendarEvent>> fetchAll(QString token, int days);

} // namespace vandrel::CalendarService
