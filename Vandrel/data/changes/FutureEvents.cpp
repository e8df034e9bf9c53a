/*
 * Reads the coming events of the primary calendar for a course rename. GTitled and GTitledList
 * decode single events and list pages through json::Reader, and TitledEvent turns each into an id,
 * a title, a UTC start and a series id. futureEvents asks Google for single occurrences in a
 * one-year window ordered by start, gathers every page that fetchPages returns, and drops
 * cancelled items and items whose start cannot be read.
 */
#include "Vandrel/data/changes/FutureEvents.h"

#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/google/CalendarService.h"
#include "Vandrel/data/google/GoogleReadSupport.h"
#include "Vandrel/data/google/GoogleTables.h"
#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/model/JsonReader.h"

namespace vandrel::google {

namespace {

GTitled titledFrom(const json::Reader &event)
{
    // "start" must be an object, but dateTime and date are both optional, so a start holding
    // neither still decodes and is dropped later by TitledEvent::from.
    const json::Reader start = event.requiredObject(QLatin1String("start"));
    return {event.requiredString(QLatin1String("id")),
            event.optionalString(QLatin1String("summary")),
            event.optionalString(QLatin1String("status")),
            event.optionalString(QLatin1String("recurringEventId")),
            {start.optionalString(QLatin1String("dateTime")), start.optionalString(QLatin1String("date"))}};
}

} // namespace

GTitled GTitled::decode(const QByteArray &body)
{
    return titledFrom(json::Reader::ofBody(body, QStringLiteral("event")));
}

GTitledList GTitledList::decode(const QByteArray &body)
{
    const json::Reader page = json::Reader::ofBody(body, QStringLiteral("events"));
    return {page.requiredList<GTitled>(QLatin1String("items"), titledFrom),
            page.optionalString(QLatin1String("nextPageToken"))};
}

} // namespace vandrel::google

namespace vandrel::CalendarService {

std::optional<TitledEvent> TitledEvent::from(const google::GTitled &event)
{
    std::optional<QDateTime> start;
    // A dateTime that does not parse is not fatal: the date, if there is one, is tried next.
    if (event.start.dateTime)
        start = parseInternetDateTime(*event.start.dateTime);
    if (!start && event.start.date)
        start = dayFormatter().date(*event.start.date);
    if (!start)
        return std::nullopt;
    // A missing summary becomes an empty title, and the start is converted to UTC so that every
    // start is in one zone.
    return TitledEvent{event.id, event.summary.value_or(QString()), start->toUTC(), event.recurringEventId};
}

QCoro::Task<QList<TitledEvent>> futureEvents(QDateTime from, QString accessToken)
{
    // A calendar year on: the same local date and time, 28 February after a 29th.
    const QDateTime upTo = from.toTimeZone(systemZone()).addYears(1);
    // singleEvents=true expands series into their occurrences, which Google requires for ordering
    // by startTime; each page holds at most 250 items.
    const detail::QueryItems query{
        {QStringLiteral("timeMin"), formatInternetDateTime(from)},
        {QStringLiteral("timeMax"), formatInternetDateTime(upTo)},
        {QStringLiteral("singleEvents"), QStringLiteral("true")},
        {QStringLiteral("orderBy"), QStringLiteral("startTime")},
        {QStringLiteral("maxResults"), QStringLiteral("250")},
    };
    const QList<google::GTitledList> pages = co_await detail::fetchPages<google::GTitledList>(
        QStringLiteral("/calendar/v3/calendars/primary/events"), query, accessToken);

    QList<TitledEvent> result;
    for (const google::GTitledList &page : pages) {
        for (const google::GTitled &item : page.items) {
            // A missing status is kept; only the exact text "cancelled" is skipped.
            if (item.status == QLatin1String("cancelled"))
                continue;
            if (auto event = TitledEvent::from(item))
                result.append(std::move(*event));
        }
    }
    co_return result;
}

QCoro::Task<std::optional<TitledEvent>> getTitledEvent(QString eventId, QString accessToken)
{
    const QUrl url = eventURL(eventId);
    // Unlike futureEvents, a cancelled status is not filtered out here.
    const google::GTitled event = co_await get(url, std::move(accessToken), google::GTitled::decode);
    co_return TitledEvent::from(event);
}

} // namespace vandrel::CalendarService
