#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the menu-bar item shows, as plain values computed afresh from the
// model's items, the current time and whether the student is signed in.
namespace vandrel::menubar {

// Signed in as GoogleToken::signInState() tells; the read never prompts.
bool isSignedIn();

// Today's items not yet over (also those begun on an earlier day), in
// today's order; completed ones left out.
QList<CalendarEvent> todayItems(const QList<CalendarEvent> &events, const QDateTime &now);
// The first timed item of today's, else the first all-day one; it may be running.
std::optional<CalendarEvent> nextItem(const QList<CalendarEvent> &todayItems);

enum class IconTone { Idle, Soon, Now };
struct MenuBarIcon {
    QString symbol; // "calendar" or "calendar.badge.clock"
    IconTone tone = IconTone::Idle;
    friend bool operator==(const MenuBarIcon &, const MenuBarIcon &) = default;
};
MenuBarIcon menuBarIcon(const std::optional<CalendarEvent> &next, const QDateTime &now);

inline constexpr qsizetype labelTitleLength = 22; // user-perceived characters
// The kind label and title of a task-like item, any other item's title;
// over 22 characters it is cut to 21 and "…".
QString labelTitle(const CalendarEvent &item);
// "· 9:00 a" before the start, "· ends 10:00 a" from the start on.
QString labelTimeSuffix(const CalendarEvent &item, const QDateTime &now);

// The label: the icon, then the next item's title and, for a timed one, its
// time; without a next item "Sign in" when signed out, else nothing.
struct MenuBarLabel {
    MenuBarIcon icon;
    QString title;
    QString timeSuffix;
    // The tooltip that carries the label's text: title and time, or "Sign in".
    QString text() const;
};
MenuBarLabel menuBarLabel(const QList<CalendarEvent> &events, const QDateTime &now, bool signedIn);

// The line under a row's title: "Task", "All day", "Due 2:00 PM" or
// "9:00 AM – 10:00 AM · Room 4".
QString menuRowTimeText(const CalendarEvent &item);

// The menu window's content, without its fixed texts and buttons.
inline constexpr qsizetype menuRowLimit = 8;
struct MenuContent {
    enum class Body { NotSignedIn, NothingElse, Rows };
    QString header; // today: weekday, month and day
    Body body = Body::NotSignedIn;
    QList<CalendarEvent> rows; // the first 8 of today's items
    bool refreshEnabled = false;
};
MenuContent menuContent(const QList<CalendarEvent> &events, const QDateTime &now, bool signedIn, bool busy);

// The marker before a row's title.
struct RowMarker {
    enum class Shape { Bar, TaskDot, Dot }; // a calendar on this computer; a task; any other
    Shape shape = Shape::Dot;
    std::optional<QString> colourHex; // the calendar's colour; none: the accent colour (or orange for a task)
};
RowMarker rowMarker(const CalendarEvent &item);

} // namespace vandrel::menubar
