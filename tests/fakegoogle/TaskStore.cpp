/*
 * Holds task lists loaded from a scenario and answers the Tasks v1 list, get, patch and delete
 * calls with JSON shaped like Google's. load() builds each list and task resource once, filling
 * default keys and resolving relative dates; later requests read or change those stored
 * QJsonObjects. A deleted task stays in its list flagged removed, so later requests answer with
 * the configured status and snapshot() still shows it. listTasks filters first, then pages with
 * tokens that bind the offset to the list and to the filter parameters. A single etag counter
 * gives every new or changed resource a fresh etag.
 */
#include "fakegoogle/TaskStore.h"

#include "fakegoogle/Dates.h"

#include <QUrl>

#include <algorithm>

namespace fakegoogle {

namespace {
const QString kId = QStringLiteral("id");
const QString kDue = QStringLiteral("due");
const QString kStatus = QStringLiteral("status");
const QString kCompleted = QStringLiteral("completed");

// maxResults defaults to 20 and is clipped to 100 before any per-list or options cap applies.
constexpr int defaultTasksPage = 20;
constexpr int maxTasksPage = 100;

QString nowStamp()
{
    return formatTaskTime(QDateTime::currentDateTimeUtc());
}

// Google Tasks' due: a bare date is read as its UTC midnight.
std::optional<QDateTime> dueMoment(const QJsonValue &due)
{
    const QString text = due.toString();
    // A bare date becomes UTC midnight; anything else goes to the RFC 3339 parser and may give
    // nullopt.
    if (const auto day = parseDay(text))
        return QDateTime(*day, QTime(0, 0), Qt::UTC);
    return parseRfc3339(text);
}

// A scenario's relative due or completion stamp: that day's UTC midnight, as
// Google keeps due dates, or the given UTC time of day.
QJsonValue resolveStamp(const QJsonValue &value, const QTimeZone &zone)
{
    // Absolute values pass through, and so does a relative one whose day cannot be worked out.
    if (!isRelative(value))
        return value;
    const QJsonObject given = value.toObject();
    const auto day = relativeDay(given, zone);
    if (!day)
        return value;
    // The zone only picks the day; the time, defaulting to 00:00, is taken as UTC.
    const QTime time = QTime::fromString(given.value(QLatin1String("time")).toString(QStringLiteral("00:00")),
                                         QStringLiteral("HH:mm"));
    return formatTaskTime(QDateTime(*day, time, Qt::UTC));
}
}  // namespace

// Linear scan by id; the pointer points into tasks and holds only while that list is not changed.
TaskStore::StoredTask *TaskStore::TaskList::find(const QString &taskId)
{
    for (StoredTask &task : tasks) {
        if (task.resource.value(kId).toString() == taskId)
            return &task;
    }
    return nullptr;
}

TaskStore::TaskList *TaskStore::list(const QString &id)
{
    for (TaskList &list : lists_) {
        if (list.id() == id)
            return &list;
    }
    return nullptr;
}

// Reuses the non-const lookup through const_cast and hands the result back as const.
const TaskStore::TaskList *TaskStore::list(const QString &id) const
{
    return const_cast<TaskStore *>(this)->list(id);
}

bool TaskStore::hasList(const QString &listId) const
{
    return list(listId) != nullptr;
}

bool TaskStore::load(const QJsonArray &lists, const QString &defaultZone, QString *error)
{
    // Earlier lists are dropped, but etag_ keeps counting, so etags differ between loads.
    lists_.clear();
    // An empty zone name falls back to the system time zone.
    const QTimeZone zone = defaultZone.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(defaultZone.toUtf8());
    for (const QJsonValue &value : lists) {
        const QJsonObject given = value.toObject();
        TaskList list;
        const QString id = given.value(kId).toString();
        // Returning here leaves the lists before this one loaded.
        if (id.isEmpty()) {
            if (error)
                *error = QStringLiteral("a task list without \"id\"");
            return false;
        }
        // Only the id is required; title falls back to the id, updated falls back to now, and
        // selfLink carries the id percent-encoded.
        list.resource = QJsonObject{{QStringLiteral("kind"), QStringLiteral("tasks#taskList")},
                                    {kId, id},
                                    {QStringLiteral("etag"), QStringLiteral("\"%1\"").arg(etag_++)},
                                    {QStringLiteral("title"), given.value(QLatin1String("title")).toString(id)},
                                    {QStringLiteral("updated"), given.value(QLatin1String("updated")).toString(nowStamp())},
                                    {QStringLiteral("selfLink"), QStringLiteral("https://www.googleapis.com/tasks/v1/users/@me/lists/")
                                                                     + QString::fromLatin1(QUrl::toPercentEncoding(id))}};
        // A missing pageSize reads as 0, which listTasks treats as no per-list cap.
        list.pageSize = given.value(QLatin1String("pageSize")).toInt();
        // Positions count from 0 within each list, in scenario order.
        int position = 0;
        for (const QJsonValue &task : given.value(QLatin1String("tasks")).toArray())
            list.tasks.append(makeTask(task.toObject(), list, zone, position++));
        lists_.append(list);
    }
    return true;
}

TaskStore::StoredTask TaskStore::makeTask(QJsonObject given, const TaskList &list, const QTimeZone &zone,
                                          int position)
{
    StoredTask task;
    // forceListed and raw are taken out of given, so neither ever shows in the stored resource.
    task.forceListed = given.take(QLatin1String("forceListed")).toBool();
    // A raw task is stored exactly as given, with no defaults, etag or resolved stamps.
    if (given.take(QLatin1String("raw")).toBool()) {
        task.resource = given;
        return task;
    }
    const QString id = given.value(kId).toString();
    const QString webId = given.take(QLatin1String("webId")).toString(id);
    // For an absent key value() gives Undefined, and inserting Undefined into a QJsonObject
    // removes the key, so due and completed stay absent when not given.
    for (const QString &key : {kDue, kCompleted})
        given.insert(key, resolveStamp(given.value(key), zone));
    // Position is zero-padded to 20 digits, so 3 becomes 00000000000000000003 and string order
    // matches list order.
    QJsonObject resource{{QStringLiteral("kind"), QStringLiteral("tasks#task")},
                         {QStringLiteral("etag"), QStringLiteral("\"%1\"").arg(etag_++)},
                         {QStringLiteral("updated"), nowStamp()},
                         {QStringLiteral("selfLink"), QStringLiteral("https://www.googleapis.com/tasks/v1/lists/%1/tasks/%2")
                                                          .arg(QString::fromLatin1(QUrl::toPercentEncoding(list.id())),
                                                               QString::fromLatin1(QUrl::toPercentEncoding(id)))},
                         {QStringLiteral("position"), QStringLiteral("%1").arg(position, 20, 10, QLatin1Char('0'))},
                         {kStatus, QStringLiteral("needsAction")},
                         {QStringLiteral("webViewLink"), QStringLiteral("https://tasks.google.com/task/%1?sa=6").arg(webId)}};
    // An explicit null completed counts as given, so no stamp is added and the overlay below then
    // leaves the key out.
    if (given.value(kStatus).toString() == QLatin1String("completed") && !given.contains(kCompleted))
        resource.insert(kCompleted, nowStamp());
    // The scenario's own keys win; a null there leaves the key out.
    for (auto it = given.begin(); it != given.end(); ++it) {
        if (it->isNull())
            resource.remove(it.key());
        else
            resource.insert(it.key(), *it);
    }
    task.resource = resource;
    return task;
}

HttpResponse TaskStore::taskLists(const Options &options) const
{
    QJsonArray items;
    for (const TaskList &list : lists_)
        items.append(list.resource);
    QJsonObject body{{QStringLiteral("kind"), QStringLiteral("tasks#taskLists")},
                     {QStringLiteral("etag"), QStringLiteral("\"lists\"")}};
    // Task lists are never paged here; the next-page token and the omission of items come only
    // from options.
    if (!options.taskListsNextPageToken.isEmpty())
        body.insert(QStringLiteral("nextPageToken"), options.taskListsNextPageToken);
    if (!options.omitTaskListItems)
        body.insert(QStringLiteral("items"), items);
    return HttpResponse::json(200, body);
}

HttpResponse TaskStore::listTasks(const QString &listId, const QueryItems &query, const Options &options) const
{
    const TaskList *taskList = list(listId);
    if (!taskList)
        return HttpResponse::apiError(404, QStringLiteral("Not Found"));
    std::optional<QDateTime> dueMin;
    std::optional<QDateTime> dueMax;
    // An absent bound is skipped, while one that is present but unparseable answers 400 naming the
    // parameter.
    for (const auto &[name, bound] : {std::pair{QStringLiteral("dueMin"), &dueMin},
                                      std::pair{QStringLiteral("dueMax"), &dueMax}}) {
        const QString text = firstValue(query, name);
        if (text.isNull())
            continue;
        *bound = parseRfc3339(text);
        if (!*bound)
            return HttpResponse::apiError(400, QStringLiteral("Invalid value for: %1").arg(name));
    }
    // showCompleted is on unless given as false; showHidden and showDeleted are on only when given
    // as true.
    const bool showCompleted = firstValue(query, QStringLiteral("showCompleted")) != QLatin1String("false");
    const bool showHidden = firstValue(query, QStringLiteral("showHidden")) == QLatin1String("true");
    const bool showDeleted = firstValue(query, QStringLiteral("showDeleted")) == QLatin1String("true");
    // An invalid or non-positive maxResults comes back as nullopt and reaches the 400 below as 0.
    int pageSize = maxResults(query, defaultTasksPage, maxTasksPage).value_or(0);
    if (pageSize == 0)
        return HttpResponse::apiError(400, QStringLiteral("Invalid value for: maxResults"));
    // The list's own pageSize wins over options.pageSize and can only shrink the page:
    // maxResults=50 with a list pageSize of 10 gives 10.
    if (const int override = taskList->pageSize > 0 ? taskList->pageSize : options.pageSize; override > 0)
        pageSize = std::min(pageSize, override);

    // These pointers into the stored tasks stay valid because this const method changes nothing.
    QList<const QJsonObject *> listed;
    for (const StoredTask &task : taskList->tasks) {
        const QJsonObject &resource = task.resource;
        // Removed tasks need showDeleted even when forceListed, whereas forceListed overrides a
        // deleted or hidden flag.
        if (task.removed && !showDeleted)
            continue;
        if (resource.value(QLatin1String("deleted")).toBool() && !task.forceListed && !showDeleted)
            continue;
        if (resource.value(QLatin1String("hidden")).toBool() && !showHidden && !task.forceListed)
            continue;
        if (resource.value(kStatus).toString() == QLatin1String("completed") && !showCompleted)
            continue;
        // With either bound set, tasks without a due are dropped; dueMin is inclusive and dueMax
        // exclusive.
        if (dueMin || dueMax) {
            if (!resource.contains(kDue))
                continue;
            // A due the stand-in cannot read is passed on for the client to judge.
            if (const auto due = dueMoment(resource.value(kDue))) {
                if ((dueMin && *due < *dueMin) || (dueMax && !(*due < *dueMax)))
                    continue;
            }
        }
        listed.append(&resource);
    }

    // maxResults is not in the fingerprint, so page size may change between pages, while any
    // change to the filters makes the token fail.
    const QString print = fingerprint(query, {QStringLiteral("dueMin"), QStringLiteral("dueMax"),
                                              QStringLiteral("showCompleted"), QStringLiteral("showHidden"),
                                              QStringLiteral("showDeleted")});
    const QString collection = QStringLiteral("tasks:") + listId;
    qsizetype offset = 0;
    if (const QString token = firstValue(query, QStringLiteral("pageToken")); !token.isNull()) {
        // A token made for another list or other filters is answered with 400.
        const auto read = readPageToken(token, collection, print);
        if (!read)
            return HttpResponse::apiError(400, QStringLiteral("Invalid page token value."));
        offset = *read;
    }
    QJsonArray items;
    // An offset past the end gives an empty page with no items key and no token. With 45 tasks
    // listed and pages of 20, the tokens carry offsets 20 and 40, and the third page of 5 has no
    // token.
    for (qsizetype i = offset; i < listed.size() && items.size() < pageSize; ++i)
        items.append(*listed[i]);
    QJsonObject body{{QStringLiteral("kind"), QStringLiteral("tasks#tasks")},
                     {QStringLiteral("etag"), QStringLiteral("\"tasks\"")}};
    // Google leaves "items" out of an empty page.
    if (!items.isEmpty())
        body.insert(QStringLiteral("items"), items);
    if (offset + items.size() < listed.size())
        body.insert(QStringLiteral("nextPageToken"),
                    makePageToken(collection, offset + items.size(), print, options.plusInPageTokens));
    return HttpResponse::json(200, body);
}

HttpResponse TaskStore::getTask(const QString &listId, const QString &taskId, const Options &options) const
{
    if (const TaskList *taskList = list(listId)) {
        for (const StoredTask &task : taskList->tasks) {
            if (task.resource.value(kId).toString() != taskId)
                continue;
            // A task removed by DELETE answers with the configured status rather than 404.
            if (task.removed)
                return HttpResponse::apiError(options.deletedTaskStatus, QStringLiteral("Not Found"));
            return HttpResponse::json(200, task.resource);
        }
    }
    return HttpResponse::apiError(404, QStringLiteral("Not Found"));
}

HttpResponse TaskStore::patchTask(const QString &listId, const QString &taskId, const QByteArray &body,
                                  const Options &options)
{
    TaskList *taskList = list(listId);
    StoredTask *task = taskList ? taskList->find(taskId) : nullptr;
    if (!task)
        return HttpResponse::apiError(404, QStringLiteral("Not Found"));
    // A failed lookup gives 404 and a task already deleted gives the configured status; only after
    // these checks is the body parsed.
    if (task->removed)
        return HttpResponse::apiError(options.deletedTaskStatus, QStringLiteral("Not Found"));
    const auto patch = parseObject(body);
    if (!patch)
        return HttpResponse::apiError(400, QStringLiteral("Parse Error"));
    const QString status = patch->value(kStatus).toString();
    // A status that is present must be completed or needsAction; a null or non-string status reads
    // as empty and is rejected.
    if (patch->contains(kStatus) && status != QLatin1String("completed") && status != QLatin1String("needsAction"))
        return HttpResponse::apiError(400, QStringLiteral("Invalid task status."));
    // Changes go to a copy, which is written back only after the whole patch is merged.
    QJsonObject updated = task->resource;
    for (auto it = patch->begin(); it != patch->end(); ++it) {
        // id, kind and etag in the patch are ignored, and a null value removes its key.
        if (it.key() == kId || it.key() == QLatin1String("kind") || it.key() == QLatin1String("etag"))
            continue;
        if (it->isNull())
            updated.remove(it.key());
        else
            updated.insert(it.key(), *it);
    }
    // The stamp is added only when this patch sets completed; setting needsAction keeps an
    // existing completed unless the patch nulls it.
    if (status == QLatin1String("completed") && !updated.contains(kCompleted))
        updated.insert(kCompleted, nowStamp());
    updated.insert(QStringLiteral("etag"), QStringLiteral("\"%1\"").arg(etag_++));
    updated.insert(QStringLiteral("updated"), nowStamp());
    task->resource = updated;
    return HttpResponse::json(200, updated);
}

HttpResponse TaskStore::deleteTask(const QString &listId, const QString &taskId, const Options &options)
{
    TaskList *taskList = list(listId);
    StoredTask *task = taskList ? taskList->find(taskId) : nullptr;
    if (!task)
        return HttpResponse::apiError(404, QStringLiteral("Not Found"));
    if (task->removed)
        return HttpResponse::apiError(options.deletedTaskStatus, QStringLiteral("Not Found"));
    // The task stays in its list with both flags set, so showDeleted listings and snapshot() still
    // see it, and a second delete hits the removed check above.
    task->removed = true;
    task->resource.insert(QStringLiteral("deleted"), true);
    return HttpResponse::text(204, {}, {});
}

QJsonArray TaskStore::snapshot() const
{
    // Removed tasks are included; each list's pageSize is not.
    QJsonArray result;
    for (const TaskList &taskList : lists_) {
        QJsonArray tasks;
        for (const StoredTask &task : taskList.tasks)
            tasks.append(task.resource);
        QJsonObject entry = taskList.resource;
        entry.insert(QStringLiteral("tasks"), tasks);
        result.append(entry);
    }
    return result;
}

QJsonObject TaskStore::task(const QString &listId, const QString &taskId) const
{
    const TaskList *taskList = list(listId);
    if (!taskList)
        return {};
    // Unknown ids give an empty object, while removed tasks are still returned.
    const StoredTask *task = const_cast<TaskList *>(taskList)->find(taskId);
    return task ? task->resource : QJsonObject();
}

}  // namespace fakegoogle
