/*
 * Builds the item and day context menus, first as lists of MenuEntry data and then as QMenu
 * actions whose triggers call back into a CalendarItemActions. itemMenuEntries chooses what to
 * offer from the item's ownership, its task state, whether it is a Google Task, and which changes
 * are allowed. fillMenu maps each entry kind to a separator, a section, a disabled line or an
 * action, using a two-line widget when the entry has help text. The make functions capture copies
 * of the actions and the item or day, and popUpMenu and openMenuByKey show a menu for a click or
 * for Shift+F10.
 */
#include "Vandrel/main/views/ItemMenus.h"

#include "Vandrel/main/views/ViewStyles.h"

#include "platform/PlainText.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QWidgetAction>
#include <QLabel>
#include <QVBoxLayout>

namespace vandrel::views {

namespace {

// Shared by both menus so the "new" entry reads the same in each.
const QString newEntryText = QStringLiteral("New Event or Coursework…");

// Builds an Action entry; kind keeps its default of Action.
MenuEntry action(QString text, QString symbol, MenuEntry::Call call, bool destructive = false)
{
    MenuEntry e;
    e.text = std::move(text);
    e.symbol = std::move(symbol);
    e.call = call;
    e.destructive = destructive;
    return e;
}

// A disabled line that says why the item cannot be changed.
MenuEntry readOnlyNote(QString text)
{
    MenuEntry e;
    e.kind = MenuEntry::Kind::Disabled;
    e.symbol = QStringLiteral("lock");
    e.text = std::move(text);
    return e;
}

MenuEntry divider()
{
    MenuEntry e;
    e.kind = MenuEntry::Kind::Divider;
    return e;
}

} // namespace

QList<MenuEntry> itemMenuEntries(const CalendarItemActions &actions, const CalendarEvent &event)
{
    QList<MenuEntry> entries;
    // Editing, closing or reopening, and deleting are offered only for the user's own items and
    // only when changes are allowed.
    const bool own = event.isOwn();
    if (actions.canChange && own) {
        entries.append(action(QStringLiteral("Edit…"), QStringLiteral("pencil"), MenuEntry::Call::Edit));
        // Only tasks get the toggle. Its text and symbol follow the completed state, but both
        // variants send ToggleDone.
        if (event.isTask()) {
            if (event.isCompleted())
                entries.append(action(QStringLiteral("Reopen Task"), QStringLiteral("arrow.uturn.backward.circle"),
                                      MenuEntry::Call::ToggleDone));
            else
                entries.append(action(QStringLiteral("Close Task"), QStringLiteral("checkmark.circle"),
                                      MenuEntry::Call::ToggleDone));
        }
        // A divider separates Delete, the one entry marked destructive, from the entries above it.
        entries.append(divider());
        entries.append(action(QStringLiteral("Delete…"), QStringLiteral("trash"), MenuEntry::Call::Delete, true));
    }

    // A Google Task gets a section plus a convert entry only when both changes and task moves are
    // allowed. Otherwise it gets a disabled lock line with the same header.
    if (event.isActionableGoogleTask()) {
        const QString header = QStringLiteral("Google Task — can't be edited here");
        if (actions.canChange && actions.canMoveTasks) {
            MenuEntry section;
            section.kind = MenuEntry::Kind::Section;
            section.text = header;
            entries.append(section);
            MenuEntry convert = action(QStringLiteral("Convert to Coursework"), QStringLiteral("calendar.badge.plus"),
                                       MenuEntry::Call::MoveToCalendar);
            convert.help = QStringLiteral("It's a Google Task — converting lets you edit it here.");
            entries.append(convert);
        } else {
            // A section with nothing under it is dropped by the menu.
            entries.append(readOnlyNote(header));
        }
    } else if (!own) {
        // Foreign items that are not Google Tasks get a lock line naming their source. A missing
        // calendar name reads "another calendar".
        entries.append(readOnlyNote(event.isFromLocalCalendar()
                                        ? QStringLiteral("Calendar on this computer — read-only")
                                        : QStringLiteral("From ")
                                            + event.calendarName.value_or(QStringLiteral("another calendar"))
                                            + QStringLiteral(" — read-only")));
    }

    // The new-entry action comes last, after a divider, whenever changes are allowed, even for
    // read-only items. With changes not allowed, an own item that is not a Google Task yields an
    // empty list.
    if (actions.canChange) {
        entries.append(divider());
        entries.append(action(newEntryText, QStringLiteral("plus"), MenuEntry::Call::New));
    }
    return entries;
}

// Does not depend on any permission; callers such as MonthGrid::menuAt decide whether to show it.
QList<MenuEntry> dayMenuEntries()
{
    return {action(newEntryText, QStringLiteral("plus"), MenuEntry::Call::New)};
}

namespace {

// An entry with a second, smaller line under its text.
QAction *twoLineAction(const MenuEntry &entry, QMenu *menu)
{
    // The action, box and layout all hang off the menu, so they are deleted with it.
    auto *widgetAction = new QWidgetAction(menu);
    auto *box = new QWidget(menu);
    auto *layout = new QVBoxLayout(box);
    // The left margin is the style's horizontal menu margin plus 28; top and bottom get 4 and the
    // right gets 12.
    layout->setContentsMargins(menu->style()->pixelMetric(QStyle::PM_MenuHMargin) + 28, 4, 12, 4);
    layout->setSpacing(0);
    layout->addWidget(platform::plain::label(entry.text, box));
    QLabel *help = platform::plain::label(entry.help, box);
    QPalette palette = help->palette();
    // The help line is drawn in the window text colour at 55% opacity.
    palette.setColor(QPalette::WindowText, withOpacity(palette.color(QPalette::WindowText), 0.55));
    help->setPalette(palette);
    layout->addWidget(help);
    widgetAction->setDefaultWidget(box);
    // The widget draws the text, but the action still gets it, and the help as its tooltip,
    // through the plain-text setters.
    platform::plain::setToolTip(widgetAction, entry.help);
    platform::plain::setText(widgetAction, entry.text);
    return widgetAction;
}

// An entry that shows its text as written, and as its tooltip too: the menu
// shows tooltips, and an entry without one of its own shows its text.
QAction *plainEntry(QMenu *menu, const MenuEntry &entry)
{
    // The action is added with an empty text; its text and tooltip are then set through
    // platform::plain.
    QAction *action = menu->addAction(symbolIcon(entry.symbol), QString());
    platform::plain::setText(action, entry.text);
    platform::plain::setToolTip(action, entry.text);
    return action;
}

void fillMenu(QMenu *menu, const QList<MenuEntry> &entries, const std::function<void(MenuEntry::Call)> &run)
{
    // Lets the menu show the tooltips that plainEntry and twoLineAction set.
    menu->setToolTipsVisible(true);
    for (const MenuEntry &entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::Divider:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::Section:
            menu->addSection(platform::plain::actionText(entry.text));
            break;
        case MenuEntry::Kind::Disabled:
            // Disabled lines keep their icon and tooltip but cannot be triggered, and no call is
            // connected to them.
            plainEntry(menu, entry)->setEnabled(false);
            break;
        case MenuEntry::Kind::Action: {
            QAction *a = nullptr;
            // twoLineAction only creates the action, so that branch must also set the icon and add
            // the action to the menu itself.
            if (entry.help.isEmpty()) {
                a = plainEntry(menu, entry);
            } else {
                a = twoLineAction(entry, menu);
                a->setIcon(symbolIcon(entry.symbol));
                menu->addAction(a);
            }
            // The call is copied into the lambda because the entries list is a temporary in
            // makeItemMenu and makeDayMenu.
            const MenuEntry::Call call = entry.call;
            // Using the menu as the context object ends the connection when the menu is destroyed.
            QObject::connect(a, &QAction::triggered, menu, [run, call] { run(call); });
            break;
        }
        }
    }
}

} // namespace

QMenu *makeItemMenu(const CalendarItemActions &actions, const CalendarEvent &event, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Each entry keeps its own copies, so it acts on the item as it was shown.
    fillMenu(menu, itemMenuEntries(actions, event), [actions, event](MenuEntry::Call call) {
        // Runs a callback with the captured event; an unset callback makes the entry do nothing.
        const auto callWith = [&](const std::function<void(const CalendarEvent &)> &f) {
            if (f)
                f(event);
        };
        switch (call) {
        case MenuEntry::Call::New:
            // A new item from an item's menu is offered at that item's start time.
            if (actions.newItem)
                actions.newItem(event.start);
            break;
        case MenuEntry::Call::Edit: callWith(actions.edit); break;
        case MenuEntry::Call::Delete: callWith(actions.remove); break;
        case MenuEntry::Call::ToggleDone: callWith(actions.toggleDone); break;
        case MenuEntry::Call::MoveToCalendar: callWith(actions.moveToCalendar); break;
        case MenuEntry::Call::None: break;
        }
    });
    return menu;
}

QMenu *makeDayMenu(const CalendarItemActions &actions, const QDateTime &day, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Only New does anything here, and only when a newItem callback is set.
    fillMenu(menu, dayMenuEntries(), [actions, day](MenuEntry::Call call) {
        if (call == MenuEntry::Call::New && actions.newItem)
            actions.newItem(day);
    });
    return menu;
}

void popUpMenu(QMenu *menu, const QPoint &globalPos)
{
    if (!menu)
        return;
    // The menu deletes itself once it closes. popup returns at once rather than blocking.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

bool openMenuByKey(QWidget *widget, const QKeyEvent *event)
{
    // Requires exactly Shift, so Ctrl+Shift+F10 or a bare F10 falls through and returns false.
    if (event->key() != Qt::Key_F10 || event->modifiers() != Qt::ShiftModifier)
        return false;
    // Uses the widget's own cursor rectangle. MonthGrid answers with the selected day's cell, so
    // its menu opens over that day.
    const QPoint pos = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, pos, widget->mapToGlobal(pos), event->modifiers());
    // sendEvent delivers the event at once, so the widget's contextMenuEvent has run before true
    // is returned.
    QCoreApplication::sendEvent(widget, &menu);
    return true;
}

} // namespace vandrel::views
