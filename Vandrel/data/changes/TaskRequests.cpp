#include "Vandrel/data/changes/TaskRequests.h"

#include "Vandrel/data/changes/CalendarServiceSend.h"
#include "Vandrel/data/google/CalendarService.h"
#include "Vandrel/data/google/GoogleEndpoints.h"
#include "Vandrel/data/google/PathSegment.h"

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

QCoro::Task<> deleteTask(QString taskListId, QString taskId, QString accessToken)
{
    const QUrl url = taskURL(taskListId, taskId);
    co_await send(QByteArrayLiteral("DELETE"), url, std::nullopt, std::move(accessToken));
}

} // namespace vandrel::CalendarService
