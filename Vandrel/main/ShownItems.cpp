/*
 * Prepares, in one pass, what a main window shows: the Google items and their chips, the ticked
 * local calendars, the merged items without hidden calendars, and the upcoming ones.
 */
#include "Vandrel/main/ShownItems.h"


namespace vandrel {

ShownItems prepareShownItems(const QList<CalendarEvent> &googleItems, const QList<CalendarEvent> &localItems,
                             const AppleCalendarService::ImportSettings &settings,
                             const LocalItemsRecall &calendars, const QDateTime &now)
{
    ShownItems shown;
    shown.googleItems = googleItems;
    shown.googleCalendars = googleCalendars(googleItems);
    // Settings that read nothing leave tickedCalendars empty and skip listing calendars.
    if (!settings.readsNothing())
        shown.tickedCalendars = AppleCalendarService::tickedCalendars(settings, calendars.calendars(settings.root));
    shown.hiddenCalendars = AppleCalendarService::hiddenInWindowIDs();
    shown.events = AppleCalendarService::mergeItems(googleItems, localItems, shown.hiddenCalendars);
    shown.zone = systemZone();
    // The date of now in the system zone, not in now's own zone.
    shown.today = now.toTimeZone(shown.zone).date();
    shown.upcoming = upcomingEvents(shown.events, now);
    return shown;
}

} // namespace vandrel
