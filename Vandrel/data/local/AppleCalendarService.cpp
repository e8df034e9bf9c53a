/*
 * Reads the events of the local calendars the student ticked and turns each into a CalendarEvent
 * marked as a local-calendar item. ImportSettings::read gathers the ticked IDs, the access answer
 * and the root once. events and tickedCalendars then filter the folder's calendars through those
 * settings, and no folder is read unless something is ticked and access is Granted. The merge
 * functions drop the local items already in a list, append the fresh ones, re-sort, and then
 * remove items whose sourceKey is in the hidden set. Saved sets are kept in the shared settings as
 * sorted JSON string arrays.
 */
#include "Vandrel/data/local/AppleCalendarService.h"

#include "Vandrel/data/local/CalendarColour.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "platform/CalendarReads.h"

#include <QCollator>
#include <QDir>
#include <QJsonArray>
#include <QLocale>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace vandrel::AppleCalendarService {

namespace {

// No shared settings and no stored list both give an empty set, and duplicate strings in the
// stored list collapse into one.
QSet<QString> readSet(QLatin1String key)
{
    const std::optional<platform::JsonSettings> settings = sharedDefaults();
    if (!settings)
        return {};
    const QStringList list = settings->stringListValue(key).value_or(QStringList());
    return QSet<QString>(list.begin(), list.end());
}

void saveSet(QLatin1String key, const QSet<QString> &set)
{
    // Sorting makes the stored array independent of QSet's hash order, so saving the same set
    // twice writes the same JSON.
    QStringList sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    setShared(key, QJsonArray::fromStringList(sorted));
}

// The ticked calendars among those listed, in folder order.
QList<platform::LocalCalendar> tickedAmong(const ImportSettings &settings, const QList<platform::LocalCalendar> &all)
{
    QList<platform::LocalCalendar> kept;
    if (settings.readsNothing())
        return kept;
    // Walking `all` rather than the ticked set keeps folder order and silently drops ticked IDs
    // with no calendar: ticked {a, x} against folder [a, b] gives [a].
    for (const platform::LocalCalendar &calendar : all) {
        if (settings.tickedIDs.contains(calendar.id))
            kept.append(calendar);
    }
    return kept;
}

// The ticked calendars that exist, in folder order.
QList<platform::LocalCalendar> tickedFolders(const ImportSettings &settings)
{
    if (settings.readsNothing())
        return {};
    // The folder is listed only after readsNothing has passed, so without a tick and access
    // nothing on disk is touched.
    return tickedAmong(settings, platform::LocalCalendarFolder(settings.root).calendars());
}

std::optional<CalendarEvent> itemOf(const platform::LocalEvent &event, const QString &calendarTitle,
                                    const std::optional<QString> &colour);

// Gives the trimmed text or none: "  Room 4 " gives "Room 4", while "   " and a missing value both
// give none.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

size_t qHash(const Ticked &ticked, size_t seed) noexcept
{
    // The has_value flag is hashed as well, so a missing colour and an empty colour string hash
    // differently, just as the defaulted operator== tells them apart.
    return qHashMulti(seed, ticked.id, ticked.name, ticked.colourHex.value_or(QString()),
                      ticked.colourHex.has_value());
}

Access access()
{
    const std::optional<platform::JsonSettings> settings = sharedDefaults();
    // Anything other than exactly "granted" or "denied", including a missing settings store,
    // counts as NotDetermined.
    const std::optional<QString> answer = settings ? settings->stringValue(SharedKey::localCalendarAccess) : std::nullopt;
    if (answer == QLatin1String("granted"))
        return Access::Granted;
    if (answer == QLatin1String("denied"))
        return Access::Denied;
    return Access::NotDetermined;
}

void saveAccess(Access answer)
{
    switch (answer) {
    case Access::Granted:
        setShared(SharedKey::localCalendarAccess, QStringLiteral("granted"));
        break;
    case Access::Denied:
        setShared(SharedKey::localCalendarAccess, QStringLiteral("denied"));
        break;
    case Access::NotDetermined:
        // NotDetermined is written as an undefined JSON value, not a third string; access() maps
        // anything but the two strings back to NotDetermined.
        setShared(SharedKey::localCalendarAccess, QJsonValue::Undefined);
        break;
    }
}

QString calendarRoot()
{
    const std::optional<platform::JsonSettings> settings = sharedDefaults();
    const std::optional<QString> root = settings ? settings->stringValue(SharedKey::localCalendarRoot) : std::nullopt;
    // A relative or empty stored path falls back to the platform default, because a relative path
    // would depend on the working directory.
    if (root && QDir::isAbsolutePath(*root))
        return *root;
    return platform::defaultLocalCalendarRoot();
}

bool ImportSettings::readsNothing() const
{
    return tickedIDs.isEmpty() || !hasFullAccess;
}

ImportSettings ImportSettings::read()
{
    ImportSettings settings;
    settings.tickedIDs = selectedIDs();
    // Nothing ticked: neither the answer nor the folders are looked at.
    if (settings.tickedIDs.isEmpty())
        return settings;
    // Only Granted gives full access; Denied and NotDetermined both leave readsNothing true.
    settings.hasFullAccess = access() == Access::Granted;
    settings.root = calendarRoot();
    return settings;
}

QList<CalendarEvent> events(int daysAhead)
{
    // The current time is taken once, in UTC, so the window bounds come from a single instant.
    return events(daysAhead, ImportSettings::read(), QDateTime::currentDateTimeUtc());
}

QList<CalendarEvent> events(int daysAhead, const ImportSettings &settings, const QDateTime &now)
{
    const QList<platform::LocalCalendar> calendars = tickedFolders(settings);
    // No ticked calendar exists, or reading is barred: return before any event read.
    if (calendars.isEmpty())
        return {};
    const QDateTime from = startOfPreviousMonth(now);
    // The window runs from the start of the previous month to the start of the local day
    // `daysAhead` days after today, so past items of last month stay visible.
    const QDateTime to = startOfLocalDay(now, daysAhead);
    const QList<platform::LocalEvent> found =
        platform::LocalCalendarFolder(settings.root).events(calendars, from, to, systemZone());
    // Thousands of items share a few calendars: name and colour them once.
    QHash<QString, std::pair<QString, std::optional<QString>>> looks;
    for (const platform::LocalCalendar &calendar : calendars)
        looks.insert(calendar.id, {calendarName(calendar), calendarColourHex(calendar.colour)});
    QList<CalendarEvent> items;
    items.reserve(found.size());
    for (const platform::LocalEvent &event : found) {
        // operator[] inserts and returns an empty name with no colour for a calendar id missing
        // from `looks`.
        const auto &[name, colour] = looks[event.calendar.id];
        // Events that itemOf rejects (no valid start or end, or no calendar id) are skipped
        // without notice.
        if (std::optional<CalendarEvent> item = itemOf(event, name, colour))
            items.append(std::move(*item));
    }
    return items;
}

QFuture<QList<CalendarEvent>> eventsInBackground(int daysAhead)
{
    const ImportSettings settings = ImportSettings::read();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The same test as readsNothing, made on the calling thread: a ready empty future is returned
    // and no worker job is queued.
    if (settings.tickedIDs.isEmpty() || !settings.hasFullAccess)
        return QtFuture::makeReadyFuture(QList<CalendarEvent>());
    // settings and now are captured by value, so the worker reads a snapshot and never reads the
    // shared settings itself.
    return platform::CalendarReads::run([daysAhead, settings, now] { return events(daysAhead, settings, now); });
}

std::optional<CalendarEvent> calendarEvent(const platform::LocalEvent &event)
{
    // Names and colours the calendar on every call, unlike events, which does this once per
    // calendar.
    return itemOf(event, calendarName(event.calendar), calendarColourHex(event.calendar.colour));
}

namespace {

std::optional<CalendarEvent> itemOf(const platform::LocalEvent &event, const QString &calendarTitle,
                                    const std::optional<QString> &colour)
{
    if (!event.start.isValid() || !event.end.isValid() || event.calendar.id.isEmpty())
        return std::nullopt;
    // The calendar is part of the identity: the same UID can live in two calendars.
    const QString id = QLatin1String("apple:") + event.calendar.id + QLatin1Char('/') + event.uid
        + QLatin1Char(':') + QString::number(event.start.toSecsSinceEpoch());
    // Only a missing or empty title becomes "(No title)"; a whitespace-only title is kept as it
    // is.
    const QString title = event.title && !event.title->isEmpty() ? *event.title
                                                                 : QStringLiteral("(No title)");
    // Start and end are stored in UTC whatever zone the file used.
    CalendarEvent item(id, title, nonBlank(event.location), event.start.toUTC(),
                       event.end.toUTC(), event.isAllDay);
    item.notes = nonBlank(event.notes);
    item.calendarName = calendarTitle;
    item.calendarColour = colour;
    item.isFree = event.isFree;
    item.appleCalendar = true;
    // sourceKey returns this calendar id for the item, which is how the main window hides it by
    // calendar.
    item.appleCalendarID = event.calendar.id;
    return item;
}

} // namespace

QString calendarName(const platform::LocalCalendar &calendar)
{
    if (calendar.account.isEmpty())
        return calendar.title;
    // "Work" in account "me" gives "Work (me)".
    return calendar.title + QLatin1String(" (") + calendar.account + QLatin1Char(')');
}

QString sourceKey(const CalendarEvent &item)
{
    if (item.isFromLocalCalendar())
        return item.appleCalendarID.value_or(QStringLiteral("apple"));
    return QLatin1String("google:") + item.calendarName.value_or(QStringLiteral("primary"));
}

QList<CalendarEvent> merge(const QList<CalendarEvent> &items, bool forWindow)
{
    // The whole folder read runs on the calling thread.
    const QList<CalendarEvent> local = events(mergeDaysAhead);
    return mergeItems(items, local, forWindow ? hiddenInWindowIDs() : QSet<QString>());
}

// `items` is taken by value, so the coroutine frame owns its copy across the suspension.
QCoro::Task<QList<CalendarEvent>> mergeInBackground(QList<CalendarEvent> items, bool forWindow)
{
    // The hidden set is read before the co_await, on the caller's thread.
    const QSet<QString> hidden = forWindow ? hiddenInWindowIDs() : QSet<QString>();
    const QList<CalendarEvent> local = co_await eventsInBackground(mergeDaysAhead);
    co_return mergeItems(items, local, hidden);
}

QList<CalendarEvent> mergeItems(const QList<CalendarEvent> &items,
                                const QList<CalendarEvent> &localItems,
                                const QSet<QString> &hiddenKeys)
{
    // Starts as the same list and is copied only when something changes.
    QList<CalendarEvent> merged = items;
    merged.removeIf([](const CalendarEvent &item) { return item.isFromLocalCalendar(); });
    if (!localItems.isEmpty()) {
        merged.append(localItems);
        // Without local items the original order is kept unsorted.
        sortStandard(merged);
    }
    if (!hiddenKeys.isEmpty()) {
        // Hiding runs last, so it also drops hidden Google items, not only local ones.
        merged.removeIf(
            [&hiddenKeys](const CalendarEvent &item) { return hiddenKeys.contains(sourceKey(item)); });
    }
    return merged;
}

QSet<QString> selectedIDs()
{
    return readSet(SharedKey::appleCalendarIDs);
}

void saveSelectedIDs(const QSet<QString> &ids)
{
    saveSet(SharedKey::appleCalendarIDs, ids);
}

QSet<QString> hiddenInWindowIDs()
{
    return readSet(SharedKey::appleCalendarsHiddenInWindow);
}

void saveHiddenInWindowIDs(const QSet<QString> &keys)
{
    saveSet(SharedKey::appleCalendarsHiddenInWindow, keys);
}

bool showInWidgets()
{
    const std::optional<platform::JsonSettings> settings = sharedDefaults();
    if (!settings)
        return true;
    // No settings store, or no stored value, shows the calendars in widgets.
    return settings->boolValue(SharedKey::appleCalendarsInWidgets).value_or(true);
}

QCollator calendarNameCollator()
{
    // Qt's "C" collation is plain code-point order with no numeric mode; the
    // neutral English order is what a file browser shows there too.
    const QLocale locale = QLocale().language() == QLocale::C
        ? QLocale(QLocale::English, QLocale::UnitedStates)
        : QLocale();
    QCollator collator(locale);
    // Numeric mode puts "Term 2" before "Term 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QList<Ticked> tickedCalendars()
{
    return tickedCalendars(ImportSettings::read());
}

QList<Ticked> tickedCalendars(const ImportSettings &settings)
{
    return tickedCalendars(settings, tickedFolders(settings));
}

QList<Ticked> tickedCalendars(const ImportSettings &settings, const QList<platform::LocalCalendar> &listed)
{
    QList<Ticked> ticked;
    // tickedAmong returns nothing when readsNothing is true, so the list is then empty.
    for (const platform::LocalCalendar &calendar : tickedAmong(settings, listed)) {
        ticked.append({calendar.id, calendarName(calendar),
                       calendarColourHex(calendar.colour)});
    }
    const QCollator collator = calendarNameCollator();
    // stable_sort keeps folder order for names the collator calls equal, such as "work" and
    // "Work", since case is ignored.
    std::stable_sort(ticked.begin(), ticked.end(), [&collator](const Ticked &a, const Ticked &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return ticked;
}

} // namespace vandrel::AppleCalendarService
