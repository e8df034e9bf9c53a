#pragma once

#include "Vandrel/data/local/LocalItemsMemo.h"
#include "Vandrel/data/model/EventModel.h"

#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <optional>

// What the widget shows: the shared cache (or three sample items while there
// is none), with the calendars on this computer merged in when allowed.
namespace tessaly {

using vandrel::CalendarEvent;

// Local midnight at the start of `day` in `zone` (the first instant of the
// day where a clock change skips midnight).
QDateTime dayStart(QDate day, const QTimeZone &zone);
// The start of the day of `instant`, plus `days` calendar days.
QDateTime dayStart(const QDateTime &instant, const QTimeZone &zone, int days = 0);

// The widget's signed-in test, read afresh: signed in as
// GoogleToken::signInState() tells, and not a fresh install.
bool widgetSignedIn();

// What a load looks up before it reads: the signed-in test, and the settings
// of the calendars on this computer when they are merged.
struct WidgetLoadSettings {
    bool signedIn = false;
    std::optional<vandrel::AppleCalendarService::ImportSettings> local;

    static WidgetLoadSettings read();
};
// The cached items whose end is after the start of today, in the standard
// order; the sample items when there is no cache file; nothing when the
// shared folder is missing or the file cannot be read or decoded. Signed in,
// the ticked local calendars are merged when they may show in widgets: read
// through `local` for the days from `now`. It may run on any thread.
QList<CalendarEvent> loadWidgetEvents(const QDateTime &now, const QTimeZone &zone, const WidgetLoadSettings &settings,
                                      const vandrel::LocalItemsRecall &local);
// The same load with the items of the calendars on this computer given:
// merged when present, left out (with no read) when absent.
QList<CalendarEvent> loadWidgetEvents(const QDateTime &now, const QTimeZone &zone,
                                      const std::optional<QList<CalendarEvent>> &localItems);

// The items that start before the start of today plus `days` days, with
// their notes and links dropped.
QList<CalendarEvent> eventsWithin(const QList<CalendarEvent> &events, int days, const QDateTime &now,
                                  const QTimeZone &zone);

// Three items for today: a reading task, a class and a jam session.
QList<CalendarEvent> sampleEvents(const QDateTime &now, const QTimeZone &zone);

} // namespace tessaly
