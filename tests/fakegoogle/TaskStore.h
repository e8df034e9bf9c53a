/*
 * Declares the store of task lists that answers the Tasks v1 routes. Lookups go through list() and
 * TaskList::find, both linear scans by id, and each stored task is a ready-to-send JSON resource.
 */
#pragma once

// Task lists and their tasks, answering the Tasks v1 routes.

#include "fakegoogle/FakeGoogle.h"
#include "fakegoogle/HttpServer.h"
#include "fakegoogle/Util.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QTimeZone>

namespace fakegoogle {

class TaskStore {
public:
    bool load(const QJsonArray &lists, const QString &defaultZone, QString *error);

    HttpResponse taskLists(const Options &options) const;
    HttpResponse listTasks(const QString &listId, const QueryItems &query, const Options &options) const;
    HttpResponse getTask(const QString &listId, const QString &taskId, const Options &options) const;
    HttpResponse patchTask(const QString &listId, const QString &taskId, const QByteArray &body,
                           const Options &options);
    HttpResponse deleteTask(const QString &listId, const QString &taskId, const Options &options);

    bool hasList(const QString &listId) const;
    QJsonArray snapshot() const;
    QJsonObject task(const QString &listId, const QString &taskId) const;

private:
    struct StoredTask {
        QJsonObject resource;
        // Keeps a task in listings despite deleted or hidden flags, but not once it is removed.
        bool forceListed = false;
        bool removed = false;  // by a DELETE request
    };
    struct TaskList {
        QJsonObject resource;
        // A value of 0 leaves the page size to maxResults and options; a positive value caps it.
        int pageSize = 0;
        QList<StoredTask> tasks;

        QString id() const { return resource.value(QLatin1String("id")).toString(); }
        StoredTask *find(const QString &taskId);
    };

    TaskList *list(const QString &id);
    const TaskList *list(const QString &id) const;
    StoredTask makeTask(QJsonObject given, const TaskList &list, const QTimeZone &zone, int position);

    QList<TaskList> lists_;
    // Shared by lists, tasks and patches and never reset, so each etag value is issued once.
    int etag_ = 1;
};

}  // namespace fakegoogle
