/*
 * Writes to Google Tasks items. It builds a task's URL from its list and task ids, marks a task
 * completed or reopens it with a PATCH that must be answered with 200, checks whether a task still
 * exists, and deletes a task. A deletion takes both the task and the calendar item it was folded
 * into out of the cache.
 */
#include "Vandrel/data/changes/TaskRequests.h"

#include "Vandrel/data/changes/CalendarServiceSend.h"
#include "Vandrel/data/google/CalendarService.h"
#include "Vandrel/data/google/GoogleEndpoints.h"
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/PathSegment.h"
#include "Vandrel/data/model/JsonReader.h"

#include <QJsonObject>

namespace vandrel::CalendarService {

QUrl taskURL(const QString &taskListId, const QString &taskId)
{
    return GoogleEndpoints::current().api(QStringLiteral("/tasks/v1/lists/") + pathSegment(taskListId)
                                          + QStringLiteral("/tasks/") + pathSegment(taskId));
}

QCoro::Task<> setTaskDone(bool done, QString taskListId, QString taskId, QString accessToken)
{
    const QUrl url = taskURL(taskListId, taskId);
    // Reopening must clear Google's completion time explicitly.
    const QJsonObject body = done ? QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")}}
                                  : QJsonObject{{QStringLiteral("status"), QStringLiteral("needsAction")},
                                                {QStringLiteral("completed"), QJsonValue::Null}};
    co_await patchExpectingOk(url, body, std::move(accessToken));
}

QCoro::Task<bool> taskExists(QString taskListId, QString taskId, QString accessToken)
{
    const HttpAnswer answer =
        co_await sendRequest(QByteArrayLiteral("GET"), taskURL(taskListId, taskId), std::nullopt, std::move(accessToken));
    // 404 and 410 both mean the task is gone; any other status than 200, such as 401, throws
    // rather than answering false.
    if (answer.status == 404 || answer.status == 410)
        co_return false;
    if (answer.status != 200)
        throw AuthError::http(answer.status, QString::fromUtf8(answer.body));
    const json::Reader task = json::Reader::ofBody(answer.body, QStringLiteral("task"));
    // A 200 answer can still describe a deleted task. A missing or null "deleted" counts as not
    // deleted, and a body that is not a JSON object throws DecodeError.
    co_return !task.optionalBool(QLatin1String("deleted")).value_or(false);
}

QCoro::Task<> deleteTask(QString taskListId, QString taskId, QString accessToken)
{
    const QUrl url = taskURL(taskListId, taskId);
    // The task, and the calendar item it was folded into, go with it. Named
    // apart from the co_await: GCC 12 mishandles a temporary lambda inside one.
    EventStore::ItemFilter removed = [taskListId, taskId](const CalendarEvent &item) {
        // An item is removed only when both its task id and its list id match.
        return item.apiTaskID == taskId && item.taskListID == taskListId;
    };
    // true: here a 404 also counts as gone, unlike in deleteEvent.
    co_await sendDelete(url, std::move(accessToken), true, std::move(removed));
}

} // namespace vandrel::CalendarService
