#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QAccessible>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace vandrel::views {

// What assistive technology hears of a month day and of a week item:
// "Thursday, Dec 17, 3 items", "MATH2001 Lecture, Monday, Dec 14, 9:00 AM
// to 10:00 AM"; a closed task ends in ", done". `days` says which day (or
// days) the item is shown on.
QString dayAccessibleName(QDate day, int items, bool loaded);
QString itemAccessibleName(const CalendarEvent &item, const QString &days);
// What an item's name adds for the state drawn: ", done" for a closed task.
QString itemStateText(const CalendarEvent &item);
// "Monday, Dec 14", or "Monday, Dec 14 to Wednesday, Dec 16".
QString daysAccessibleText(QDate first, QDate last);

// A painted widget whose parts (the days of a month, the items of a week)
// assistive technology sees as its children.
class AccessibleParts
{
public:
    virtual ~AccessibleParts() = default;
    virtual QAccessible::Role partsRole() const = 0;
    virtual QAccessible::Role partRole() const = 0;
    virtual int partCount() const = 0;
    virtual QString partName(int index) const = 0;
    // In the widget's coordinates.
    virtual QRect partRect(int index) const = 0;
    virtual bool partSelected(int index) const = 0;
    // Whether any of the part shows (it is not scrolled out of sight).
    virtual bool partShowing(int index) const = 0;
    // Whether a task is done; none for a part that is no task.
    virtual std::optional<bool> partDone(int) const { return std::nullopt; }
    // The part the keyboard is on, or -1.
    virtual int currentPart() const = 0;
    // What a click on the part does.
    virtual void pressPart(int index) = 0;
};

// Makes assistive technology read the parts of every AccessibleParts widget.
void installPartsAccessibility();

// Tells assistive technology that the keyboard moved onto a part.
void notifyPartFocus(QWidget *widget, int index);
// The same for a widget that has just taken the keyboard, once the widget
// itself has been told of (Qt tells of it after its focus-in handler), so
// that the part is what is heard last.
void notifyPartFocusOnArrival(QWidget *widget, std::function<int()> currentPart);

} // namespace vandrel::views
