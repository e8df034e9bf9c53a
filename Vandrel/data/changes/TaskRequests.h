#pragma once

#include <QString>
#include <QUrl>

#include <QCoroTask>

// The Google Tasks half of the write side of the Google client.
// (Application library only.)
namespace vandrel::CalendarService {

// The URL of one task. Throws IdentifierError for an identifier that cannot
// be one path segment.
QUrl taskURL(const QString &taskListId, const QString &taskId);

// Closes (`done`) or reopens a task; always sends, whatever the task's state
// at Google, and only an answer of 200 counts.
QCoro::Task<> setTaskDone(bool done, QString taskListId, QString taskId, QString accessToken);

// Whether the task is still in its list: false when Google answers 404 or
// 410, or marks it deleted; any other answer but 200 throws AuthError::http.
QCoro::Task<bool> taskExists(QString taskListId, QString taskId, QString accessToken);

// Deletes a task; one already gone (404 or 410) counts as done.
QCoro::Task<> deleteTask(QString taskListId, QString taskId, QString accessToken);

} // namespace vandrel::CalendarService
