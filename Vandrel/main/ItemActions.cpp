/*
 * Turns the window's item commands into coroutines. deleteItem and closeOrReopen wrap a Google
 * request in changeThenRefresh, which counts the work with WorkInFlight, reports a failure and
 * otherwise refreshes through refreshAfterChange. convertToCoursework follows the same path but
 * treats a task left undeleted as a success. makeItemActions binds every callback to a QPointer,
 * so each one checks whether the model still exists before using it.
 */
#include "Vandrel/main/ItemActions.h"

#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/google/WorkInFlight.h"
#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/editing/TaskMover.h"
#include "Vandrel/main/MainWindowModel.h"

#include <QDebug>
#include <QUuid>

namespace vandrel {

ItemActionFlags itemActionFlags(bool signedIn, std::optional<bool> eventsScope, std::optional<bool> tasksScope)
{
    // Example: signed out with both scopes unrecorded gives canChange false and canMoveTasks true.
    return {signedIn && eventsScope.value_or(true), tasksScope.value_or(true)};
}

namespace {

// One console line and one status sentence for a failed change.
void report(const QPointer<MainWindowModel> &model, const QString &logPrefix, const QString &statusPrefix,
            const std::exception_ptr &failure)
{
    try {
        // Rethrowing is the only way to read an exception_ptr. A std::exception is logged through
        // describe(), and anything else with a fixed text.
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        qWarning().noquote() << logPrefix + describe(error);
    } catch (...) {
        qWarning().noquote() << logPrefix + QStringLiteral("unknown error");
    }
    // The status line is set only while the model still exists; the log line is written either
    // way.
    if (model)
        model->setStatus(statusPrefix + userMessage(failure));
}

} // namespace

namespace {

QCoro::Task<> sendDelete(CalendarEvent item)
{
    const QString token = co_await GoogleToken::accessToken();
    co_await CalendarService::deleteEvent(item.id, token);
}

QCoro::Task<> sendDone(CalendarEvent item)
{
    const QString token = co_await GoogleToken::accessToken();
    // Sends the opposite of the current completion, so a done item is reopened and an open one
    // closed.
    co_await CalendarService::setEventDone(!item.isCompleted(), item.id, token);
}

// Awaits a change, then refreshes the window; or reports why it failed.
QCoro::Task<> changeThenRefresh(QPointer<MainWindowModel> model, QCoro::Task<> change, QString title,
                                QString logPrefix, QString statusPrefix)
{
    // succeeded() is reached only when the change went through, because a failure returns before
    // it.
    WorkInFlight counted(title);
    std::exception_ptr failure;
    try {
        // The failure is captured into a pointer so that the later co_await of the refresh runs
        // outside any catch handler, where co_await is not allowed.
        co_await std::move(change);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        report(model, logPrefix, statusPrefix, failure);
        co_return;
    }
    counted.succeeded();
    co_await refreshAfterChange(model);
}

} // namespace

QCoro::Task<> refreshAfterChange(QPointer<MainWindowModel> model)
{
    // The second test runs after the awaited refresh, so the cache is also synced when the model
    // was gone at the start or was destroyed during the refresh.
    if (model)
        co_await model->refresh();
    if (!model)
        co_await CalendarSync::syncCache();
}

QCoro::Task<> deleteItem(QPointer<MainWindowModel> model, CalendarEvent item)
{
    const QString title = item.title;
    // title is copied out first because item is moved into sendDelete within the same call, and
    // the order in which arguments are evaluated is unspecified.
    return changeThenRefresh(std::move(model), sendDelete(std::move(item)), title, QStringLiteral("Delete failed: "),
                             QStringLiteral("Couldn't delete it. "));
}

QCoro::Task<> closeOrReopen(QPointer<MainWindowModel> model, CalendarEvent item)
{
    const QString title = item.title;
    return changeThenRefresh(std::move(model), sendDone(std::move(item)), title, QStringLiteral("Close/reopen failed: "),
                             QStringLiteral("Couldn't update it. "));
}

QCoro::Task<> convertToCoursework(QPointer<MainWindowModel> model, CalendarEvent item)
{
    WorkInFlight counted(item.title);
    std::optional<QString> newId;
    bool taskLeft = false;
    std::exception_ptr failure;
    try {
        newId = co_await TaskMover::move(std::move(item));
    } catch (const TaskMover::MoveError &error) {
        // Only taskNotDeleted is recovered: the event exists under newId, so the flow goes on as a
        // success and adds a status note.
        if (error.kind() == TaskMover::MoveError::Kind::taskNotDeleted) {
            newId = error.newId();
            taskLeft = true;
        } else {
            failure = std::current_exception();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        report(model, QStringLiteral("Move failed: "), QStringLiteral("Couldn't convert it to coursework. "), failure);
        co_return;
    }
    counted.succeeded();
    co_await refreshAfterChange(model);
    // The model may be gone after the refresh; selecting the new event and the status note are
    // then skipped.
    if (!model)
        co_return;
    model->setSelectedID(newId);
    if (taskLeft)
        model->setStatus(QStringLiteral("Added to your calendar, but the Google Task couldn't be deleted. "
                                        "Delete it in Google Tasks."));
}

views::CalendarItemActions makeItemActions(MainWindowModel &model)
{
    const ItemActionFlags flags = itemActionFlags(model.isSignedIn(),
                                                  GoogleToken::hasGrantedScope(GoogleToken::calendarEventsScope()),
                                                  GoogleToken::hasGrantedScope(GoogleToken::tasksScope()));
    // The lambdas capture this guard and not the reference, so a call after the model is destroyed
    // does nothing or passes a null pointer on.
    QPointer<MainWindowModel> guarded(&model);
    views::CalendarItemActions actions;
    actions.canChange = flags.canChange;
    actions.canMoveTasks = flags.canMoveTasks;
    // Each request gets a fresh UUID.
    actions.newItem = [guarded](const QDateTime &day) {
        if (guarded)
            guarded->setNewItem(NewItemRequest{QUuid::createUuid(), day});
    };
    actions.edit = [guarded](const CalendarEvent &item) {
        if (guarded)
            guarded->setEditingEvent(item);
    };
    actions.remove = [guarded](const CalendarEvent &item) {
        if (guarded)
            guarded->setDeletingEvent(item);
    };
    // The coroutine starts on the call, and the local task is not awaited.
    actions.toggleDone = [guarded](const CalendarEvent &item) { QCoro::Task<> run = closeOrReopen(guarded, item); };
    actions.details = [guarded](const CalendarEvent &item) {
        if (!guarded)
            return;
        guarded->setSelectedID(item.id);
        guarded->setDetailEvent(item);
    };
    actions.moveToCalendar = [guarded](const CalendarEvent &item) {
        QCoro::Task<> run = convertToCoursework(guarded, item);
    };
    return actions;
}

} // namespace vandrel
