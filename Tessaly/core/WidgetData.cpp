/*
 * Loads the items the widget shows: the cache file, or sample items while no file exists, merged
 * with local calendar items when the settings allow, then cut to those not yet over. Also holds
 * the day-start helpers the filters and timeline use, and the cut to the days a family shows.
 */
#include "Tessaly/core/WidgetData.h"

#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/TokenStore.h"

namespace tessaly {

using namespace vandrel;

QDateTime dayStart(QDate day, const QTimeZone &zone)
{
    // QDate::startOfDay gives the first valid time of the day when a clock change skips midnight.
    return day.startOfDay(zone);
}

QDateTime dayStart(const QDateTime &instant, const QTimeZone &zone, int days)
{
    // The date is taken in `zone` before adding days, so 23:30 UTC can already fall on the next
    // local date.
    return dayStart(instant.toTimeZone(zone).date().addDays(days), zone);
}

bool widgetSignedIn()
{
    // Both tests are read on every call; nothing is kept.
    return GoogleToken::signInState() == GoogleToken::SignInState::SignedIn && !GoogleToken::isFreshInstall();
}

namespace {

QList<CalendarEvent> cachedOrSamples(const QDateTime &now, const QTimeZone &zone)
{
    // No cache location at all yields nothing, never samples; only a location without a file
    // yields the samples.
    if (!EventStore::fileURL())
        return {};
    if (!EventStore::exists())
        return sampleEvents(now, zone);
    return EventStore::load();
}

// From today on, in the standard order.
QList<CalendarEvent> fromToday(QList<CalendarEvent> items, const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime today = dayStart(now, zone);
    // An item ending exactly at today's start is dropped; one still running past midnight stays.
    items.removeIf([&today](const CalendarEvent &item) { return item.end <= today; });
    sortStandard(items);
    return items;
}

} // namespace

WidgetLoadSettings WidgetLoadSettings::read()
{
    WidgetLoadSettings settings;
    settings.signedIn = widgetSignedIn();
    // The local calendars join only a signed-in widget that may show them.
    if (settings.signedIn && AppleCalendarService::showInWidgets())
        settings.local = AppleCalendarService::ImportSettings::read();
    return settings;
}

QList<CalendarEvent> loadWidgetEvents(const QDateTime &now, const QTimeZone &zone, const WidgetLoadSettings &settings,
                                      const LocalItemsRecall &local)
{
    // Without local settings the overload runs with nullopt, so no local read happens.
    if (!settings.local)
        return loadWidgetEvents(now, zone, std::nullopt);
    return loadWidgetEvents(now, zone, local.events(AppleCalendarService::mergeDaysAhead, *settings.local, now));
}

QList<CalendarEvent> loadWidgetEvents(const QDateTime &now, const QTimeZone &zone,
                                      const std::optional<QList<CalendarEvent>> &localItems)
{
    QList<CalendarEvent> items = cachedOrSamples(now, zone);
    // Merged before the today filter, so local items are cut and sorted along with the cached
    // ones.
    if (localItems)
        items = AppleCalendarService::mergeItems(items, *localItems, {});
    return fromToday(std::move(items), now, zone);
}

QList<CalendarEvent> eventsWithin(const QList<CalendarEvent> &events, int days, const QDateTime &now,
                                  const QTimeZone &zone)
{
    const QDateTime cutoff = dayStart(now, zone, days);
    // When the cutoff day has no valid start, the items are returned as given, notes and links
    // included.
    if (!cutoff.isValid())
        return events;
    QList<CalendarEvent> kept;
    kept.reserve(events.size());
    for (const CalendarEvent &item : events) {
        // Only the start is tested: an item begun before the cutoff stays even when it ends after
        // it. Fields are cleared on the copies; the input list is left as it is.
        if (item.start < cutoff) {
            kept.append(item);
            kept.back().notes.reset();
            kept.back().htmlLink.reset();
        }
    }
    return kept;
}

QList<CalendarEvent> sampleEvents(const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    // Each sample time is a local wall time of today in `zone`, stored as UTC.
    const auto at = [&](int hour, int minute) { return atLocalTime(today, hour, minute, 0, zone).toUTC(); };
    // The first item spans from today's start to tomorrow's start.
    return {
        CalendarEvent(QStringLiteral("1"), QStringLiteral("MUSC-424 Reading: Ch. 1"), std::nullopt,
                      dayStart(today, zone).toUTC(), dayStart(today.addDays(1), zone).toUTC(), true),
        CalendarEvent(QStringLiteral("2"), QStringLiteral("Ethnomusicology (MUSC-424)"),
                      QStringLiteral("Harrow Hall 11-452"), at(11, 0), at(13, 50), false),
        CalendarEvent(QStringLiteral("3"), QStringLiteral("Student Jazz Jam"), QStringLiteral("11-326"), at(15, 0),
                      at(16, 30), false),
    };
}

} // namespace tessaly
