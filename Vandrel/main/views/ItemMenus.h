#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QKeyEvent;
class QMenu;
class QWidget;

namespace vandrel::views {

// What a view hands to the item and day menus: the window's callbacks and
// whether changes are allowed. The menus only call these.
struct CalendarItemActions {
    std::function<void(const QDateTime &)> newItem;
    std::function<void(const CalendarEvent &)> edit;
    std::function<void(const CalendarEvent &)> remove;
    std::function<void(const CalendarEvent &)> toggleDone;
    std::function<void(const CalendarEvent &)> details;
    std::function<void(const CalendarEvent &)> moveToCalendar;
    bool canChange = false;    // signed in, calendar-events scope not refused
    bool canMoveTasks = false; // tasks scope not refused
};

// One entry of a menu, as data, so the menus can be checked without a window.
struct MenuEntry {
    enum class Kind { Action, Divider, Section, Disabled };
    enum class Call { None, New, Edit, Delete, ToggleDone, MoveToCalendar };
    Kind kind = Kind::Action;
    QString text;
    QString symbol; // the interface's symbol name, mapped to a theme icon
    QString help;   // a second line under the text, and its tool tip
    Call call = Call::None;
    bool destructive = false;
    friend bool operator==(const MenuEntry &, const MenuEntry &) = default;
};

// The item's own changes when allowed, why it is read-only when it is, and
// "New Event or Coursework…" at its start.
QList<MenuEntry> itemMenuEntries(const CalendarItemActions &actions, const CalendarEvent &event);
QList<MenuEntry> dayMenuEntries();

// Menus whose entries call the actions with the item or day they were built
// for. The caller owns the menu.
QMenu *makeItemMenu(const CalendarItemActions &actions, const CalendarEvent &event, QWidget *parent);
QMenu *makeDayMenu(const CalendarItemActions &actions, const QDateTime &day, QWidget *parent);

// Shows a menu made for one right click and lets it go when it closes;
// nothing when there is no menu.
void popUpMenu(QMenu *menu, const QPoint &globalPos);

// Shift+F10 asks `widget` for the menu of what its keyboard is on, as the
// Menu key does: a keyboard context menu event at the centre of the
// widget's cursor rectangle. False, and nothing sent, for any other key.
bool openMenuByKey(QWidget *widget, const QKeyEvent *event);

} // namespace vandrel::views
