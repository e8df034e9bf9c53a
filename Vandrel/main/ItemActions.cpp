#include "Vandrel/main/ItemActions.h"

#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/editing/ItemChange.h"
#include "Vandrel/main/MainWindowModel.h"

#include <QUuid>

namespace vandrel {

ItemActionFlags itemActionFlags(bool signedIn, std::optional<bool> eventsScope, std::optional<bool> tasksScope)
{
    return {signedIn && eventsScope.value_or(true), tasksScope.value_or(true)};
}

namespace {

// Runs the change job for the window and shows its outcome: the status
// line says what the job said, after the refresh's own, and a conversion
// selects the event it made.
QCoro::Task<> changeFromMenu(QPointer<MainWindowModel> model, ItemChangeKind kind, CalendarEvent item)
{
    // Named apart from the co_await: GCC 12 mishandles a temporary lambda inside one.
    AfterChange refresh = [model] { return refreshAfterChange(model); };
    const ItemChangeOutcome outcome = co_await changeItem(kind, std::move(item), std::move(refresh));
    if (!model)
        co_return;
    if (outcome.newId)
        model->setSelectedID(outcome.newId);
    if (outcome.sentence)
        model->setStatus(*outcome.sentence);
}

} // namespace

QCoro::Task<> refreshAfterChange(QPointer<MainWindowModel> model)
{
    if (model)
        co_await model->refresh();
    if (!model)
        co_await CalendarSync::syncCache();
}

QCoro::Task<> deleteItem(QPointer<MainWindowModel> model, CalendarEvent item)
{
    return changeFromMenu(std::move(model), ItemChangeKind::remove, std::move(item));
}

QCoro::Task<> closeOrReopen(QPointer<MainWindowModel> model, CalendarEvent item)
{
    return changeFromMenu(std::move(model), ItemChangeKind::toggleDone, std::move(item));
}

QCoro::Task<> convertToCoursework(QPointer<MainWindowModel> model, CalendarEvent item)
{
    return changeFromMenu(std::move(model), ItemChangeKind::convert, std::move(item));
}

views::CalendarItemActions makeItemActions(MainWindowModel &model)
{
    const ItemActionFlags flags = itemActionFlags(model.isSignedIn(),
                                                  GoogleToken::hasGrantedScope(GoogleToken::calendarEventsScope()),
                                                  GoogleToken::hasGrantedScope(GoogleToken::tasksScope()));
    QPointer<MainWindowModel> guarded(&model);
    views::CalendarItemActions actions;
    actions.canChange = flags.canChange;
    actions.canMoveTasks = flags.canMoveTasks;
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
