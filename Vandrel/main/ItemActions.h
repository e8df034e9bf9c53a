#pragma once

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/main/views/ItemMenus.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

namespace vandrel {

class MainWindowModel;

// May the student change items, and convert Google Tasks? Nothing recorded
// about a scope counts as granted; converting does not ask for a sign-in.
struct ItemActionFlags {
    bool canChange = false;
    bool canMoveTasks = false;
    friend bool operator==(const ItemActionFlags &, const ItemActionFlags &) = default;
};
ItemActionFlags itemActionFlags(bool signedIn, std::optional<bool> eventsScope, std::optional<bool> tasksScope);

// The window's changes to one item, through the change job the detail sheet
// uses too: the same requests, refresh and sentences, which the window shows
// in its status line. Nobody awaits them; a closed window is left alone, and
// a quit waits for them.
QCoro::Task<> deleteItem(QPointer<MainWindowModel> model, CalendarEvent item);
QCoro::Task<> closeOrReopen(QPointer<MainWindowModel> model, CalendarEvent item);
// Turns a Google Task into coursework, refreshes and selects the new event.
// When only the task's deletion failed, the event is still selected and the
// status line says what is left to do.
QCoro::Task<> convertToCoursework(QPointer<MainWindowModel> model, CalendarEvent item);

// The window's refresh after a change of its own. When the window has closed
// meanwhile (closing the last one quits), the cache is brought up to date
// without it, so that the other programs and the next start show the change.
QCoro::Task<> refreshAfterChange(QPointer<MainWindowModel> model);

// The callbacks and flags the window hands to its views' menus.
views::CalendarItemActions makeItemActions(MainWindowModel &model);

} // namespace vandrel
