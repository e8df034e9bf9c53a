/*
 * Derives what the menu-bar item shows from the items, the current time and the sign-in state.
 * todayItems filters and orders today's open items. nextItem picks one of them. menuBarIcon and
 * menuBarLabel build the item's icon and text from that pick. menuContent and rowMarker build the
 * menu window, using the same todayItems list.
 */
#include "Vandrel/menubar/MenuBarTexts.h"

#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/data/texts/ItemTexts.h"

#include <QTextBoundaryFinder>

namespace vandrel::menubar {

bool isSignedIn()
{
    return GoogleToken::signInState() == GoogleToken::SignInState::SignedIn;
}

QList<CalendarEvent> todayItems(const QList<CalendarEvent> &events, const QDateTime &now)
{
    const QDateTime tomorrow = startOfLocalDay(now, 1);
    QList<CalendarEvent> today;
    for (const CalendarEvent &item : events) {
        // An item ending exactly now is left out. So is one starting at or after the next local
        // midnight.
        if (!item.isCompleted() && item.end > now && item.start < tomorrow)
            today.append(item);
    }
    return sortedByStartAllDayFirst(std::move(today));
}

std::optional<CalendarEvent> nextItem(const QList<CalendarEvent> &todayItems)
{
    // The list comes with all-day items first, so a scan is needed to reach the first timed one.
    for (const CalendarEvent &item : todayItems) {
        if (!item.isAllDay)
            return item;
    }
    if (todayItems.isEmpty())
        return std::nullopt;
    return todayItems.first();
}

MenuBarIcon menuBarIcon(const std::optional<CalendarEvent> &next, const QDateTime &now)
{
    const MenuBarIcon idle{QStringLiteral("calendar"), IconTone::Idle};
    // All-day items never badge the icon.
    if (!next || next->isAllDay)
        return idle;
    if (next->start <= now && now < next->end)
        return {QStringLiteral("calendar.badge.clock"), IconTone::Now};
    // Within an hour of the start the tone is Soon; 3600 s away still counts.
    if (now.secsTo(next->start) <= 3600)
        return {QStringLiteral("calendar.badge.clock"), IconTone::Soon};
    return idle;
}

QString labelTitle(const CalendarEvent &item)
{
    const QString text = eventTitleText(item).plain();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype cutAt = 0; // the end of the 21st character
    while (graphemes.toNextBoundary() >= 0) {
        ++count;
        // The 21st boundary is recorded before knowing whether the text overflows. 22 graphemes
        // come back whole, while 23 are cut to 21 and "…".
        if (count == labelTitleLength - 1)
            cutAt = graphemes.position();
        // The loop stops at the 23rd grapheme, so a long title is not scanned to its end.
        if (count > labelTitleLength)
            return text.left(cutAt) + QChar(0x2026);
    }
    return text;
}

QString labelTimeSuffix(const CalendarEvent &item, const QDateTime &now)
{
    // From the start onward, the end time is shown instead of the start.
    if (now >= item.start)
        return QStringLiteral("· ends ") + narrowTime(item.end);
    return QStringLiteral("· ") + narrowTime(item.start);
}

QString MenuBarLabel::text() const
{
    return timeSuffix.isEmpty() ? title : title + QLatin1Char(' ') + timeSuffix;
}

MenuBarLabel menuBarLabel(const QList<CalendarEvent> &events, const QDateTime &now, bool signedIn)
{
    const std::optional<CalendarEvent> next = nextItem(todayItems(events, now));
    MenuBarLabel label{menuBarIcon(next, now), {}, {}};
    if (next) {
        label.title = labelTitle(*next);
        if (!next->isAllDay)
            label.timeSuffix = labelTimeSuffix(*next, now);
    } else if (!signedIn) {
        label.title = QStringLiteral("Sign in");
    }
    return label;
}

QString menuRowTimeText(const CalendarEvent &item)
{
    if (!item.isAllDay)
        return itemTimeText(item);
    return item.isTask() ? QStringLiteral("Task") : QStringLiteral("All day");
}

MenuContent menuContent(const QList<CalendarEvent> &events, const QDateTime &now, bool signedIn, bool busy)
{
    MenuContent content;
    content.header = weekdayMonthDay(now.toTimeZone(systemZone()).date());
    // Refresh is disabled while a sync is running.
    content.refreshEnabled = signedIn && !busy;
    if (!signedIn) {
        content.body = MenuContent::Body::NotSignedIn;
        return content;
    }
    const QList<CalendarEvent> today = todayItems(events, now);
    content.body = today.isEmpty() ? MenuContent::Body::NothingElse : MenuContent::Body::Rows;
    // Taking the smaller of the size and the limit keeps first() in range, including for an empty
    // list.
    content.rows = today.first(std::min(today.size(), menuRowLimit));
    return content;
}

RowMarker rowMarker(const CalendarEvent &item)
{
    // The local-calendar test comes first, so a task from a calendar on this computer gets a bar.
    if (item.isFromLocalCalendar())
        return {RowMarker::Shape::Bar, item.calendarColour};
    if (item.isTask())
        return {RowMarker::Shape::TaskDot, std::nullopt};
    return {RowMarker::Shape::Dot, item.calendarColour};
}

} // namespace vandrel::menubar
