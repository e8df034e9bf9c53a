#pragma once

#include "Vandrel/data/model/EventModel.h"
#include "platform/LocalCalendars.h"

#include <QCollator>
#include <QDateTime>
#include <QFuture>
#include <QLatin1String>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace vandrel {

// The calendars on this computer (folders of .ics files), read only from the
// calendars the student ticked and only once access was granted. Their items
// are never stored: every reader merges them into the Google items it loaded.
// Every call reads the shared settings and the folders afresh; nothing throws.
namespace AppleCalendarService {

// One ticked calendar, as a chip of the main window.
struct Ticked {
    QString id;
    QString name;
    std::optional<QString> colourHex;

    friend bool operator==(const Ticked &, const Ticked &) = default;
};
size_t qHash(const Ticked &ticked, size_t seed = 0) noexcept;

// The student's answer to our own prompt; only Granted is full access.
enum class Access { NotDetermined, Granted, Denied };
Access access();
void saveAccess(Access answer);

// "localCalendarRoot" when it holds an absolute path, else $XDG_DATA_HOME/calendars.
QString calendarRoot();

// What one import reads from the shared settings.
struct ImportSettings {
    bool hasFullAccess = false;
    QSet<QString> tickedIDs;
    QString root;

    static ImportSettings read();
    // Nothing ticked, or no access: no folder is looked at.
    bool readsNothing() const;
    friend bool operator==(const ImportSettings &, const ImportSettings &) = default;
};

// The items of the ticked calendars from the start of the previous month to
// the start of today plus `daysAhead` days, unsorted.
QList<CalendarEvent> events(int daysAhead);
QList<CalendarEvent> events(int daysAhead, const ImportSettings &settings, const QDateTime &now);
// The same read on a worker thread; the settings are read here, first.
QFuture<QList<CalendarEvent>> eventsInBackground(int daysAhead);

// None when the event has no start, no end or no calendar. The link is
// always none: no desktop standard opens one event in a calendar program.
std::optional<CalendarEvent> calendarEvent(const platform::LocalEvent &event);

// The title, with " (account)" when the calendar belongs to an account.
QString calendarName(const platform::LocalCalendar &calendar);

// The key by which the main window hides an item's calendar:
// "google:<calendar name>", "google:primary", a local calendar's id or "apple".
QString sourceKey(const CalendarEvent &item);

// The days ahead of today that a merge reads.
inline constexpr int mergeDaysAhead = 124;

// Replaces the local items of `items` by the current ones and, for the main
// window, drops the calendars hidden there.
QList<CalendarEvent> merge(const QList<CalendarEvent> &items, bool forWindow);
// The same without blocking the calling thread: the folders are read on a
// worker thread and the task resumes on the caller's.
QCoro::Task<QList<CalendarEvent>> mergeInBackground(QList<CalendarEvent> items, bool forWindow);
// The same with its inputs given: the standard sort runs only when local items
// were added; an empty `hiddenKeys` hides nothing.
QList<CalendarEvent> mergeItems(const QList<CalendarEvent> &items,
                                const QList<CalendarEvent> &localItems,
                                const QSet<QString> &hiddenKeys);

QSet<QString> selectedIDs();
void saveSelectedIDs(const QSet<QString> &ids);
QSet<QString> hiddenInWindowIDs();
void saveHiddenInWindowIDs(const QSet<QString> &keys);
bool showInWidgets();

// How calendar names are ordered: case ignored, runs of digits by value, in
// the current locale (English where it is "C").
QCollator calendarNameCollator();

// The ticked calendars that exist, by name (numbers by value, case ignored);
// equal names keep the folder order.
QList<Ticked> tickedCalendars();
QList<Ticked> tickedCalendars(const ImportSettings &settings);
// The same among the calendars `listed` under the root of `settings`.
QList<Ticked> tickedCalendars(const ImportSettings &settings, const QList<platform::LocalCalendar> &listed);

} // namespace AppleCalendarService

} // namespace vandrel
