#pragma once

#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/local/LocalItemsMemo.h"
#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/main/GoogleCalendars.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QTimeZone>

namespace vandrel {

// What a main window shows of the Google items and the local ones: its
// chips, the merged items and the upcoming ones. Many calendars on this
// computer make tens of thousands of items, so it is prepared away from the
// GUI thread.
struct ShownItems {
    QList<CalendarEvent> googleItems;
    QList<Chip> googleCalendars;
    QList<Chip> tickedCalendars;
    QSet<QString> hiddenCalendars;
    QList<CalendarEvent> events; // merged, hidden calendars left out
    // The upcoming items of `events` on `today` in `zone`.
    QDate today;
    QTimeZone zone;
    QList<CalendarEvent> upcoming;
};

// Reads the hidden set and the account e-mail of the shared settings and
// lists the calendars through `calendars`; any thread.
ShownItems prepareShownItems(const QList<CalendarEvent> &googleItems, const QList<CalendarEvent> &localItems,
                             const AppleCalendarService::ImportSettings &settings,
                             const LocalItemsRecall &calendars, const QDateTime &now);

} // namespace vandrel
