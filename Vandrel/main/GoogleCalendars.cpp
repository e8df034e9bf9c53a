/*
 * Builds the sorted list of Google calendar chips from calendar items. Items of one calendar merge
 * into one chip keyed by "google:" plus the calendar's name, and items with no calendar name share
 * the primary key. calendarOrder then puts the primary chip first.
 */
#include "Vandrel/main/GoogleCalendars.h"

#include "Vandrel/data/store/TokenStore.h"


#include <algorithm>

namespace vandrel {

namespace {

const QString primaryKey = QStringLiteral("google:primary");

const QCollator &nameCollator()
{
    // Built on first use and reused by every comparison.
    static const QCollator collator = AppleCalendarService::calendarNameCollator();
    return collator;
}

} // namespace

bool calendarOrder(const Chip &a, const Chip &b)
{
    const bool aPrimary = a.id == primaryKey;
    const bool bPrimary = b.id == primaryKey;
    if (aPrimary != bPrimary)
        return aPrimary;
    return nameCollator().compare(a.name, b.name) < 0;
}

QList<Chip> googleCalendars(const QList<CalendarEvent> &items, const std::optional<QString> &accountEmail)
{
    QList<Chip> chips;
    for (const CalendarEvent &item : items) {
        if (item.isFromLocalCalendar())
            continue;
        // Example: a calendar named "Maths" gives the key "google:Maths", and an item with no name
        // gets the primary key.
        const QString key = item.calendarName ? QStringLiteral("google:") + *item.calendarName : primaryKey;
        const auto found = std::find_if(chips.begin(), chips.end(), [&](const Chip &chip) { return chip.id == key; });
        if (found == chips.end()) {
            const QString name = item.calendarName.value_or(accountEmail.value_or(QStringLiteral("Google Calendar")));
            chips.append(Chip{key, name, item.calendarColour});
        } else if (!found->colourHex && item.calendarColour) {
            found->colourHex = item.calendarColour;
        }
    }
    // stable_sort keeps chips that compare equal in first-seen order.
    std::stable_sort(chips.begin(), chips.end(), calendarOrder);
    return chips;
}

QList<Chip> googleCalendars(const QList<CalendarEvent> &items)
{
    return googleCalendars(items, GoogleToken::accountEmail());
}

} // namespace vandrel
