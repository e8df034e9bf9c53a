/*
 * Decodes the few event fields the titled-event lookups need and reads them from the primary
 * calendar. futureEvents pages through one year of events from `from`, dropping cancelled ones and
 * those with no usable start, and getTitledEvent reads one event by id. Both go through get with
 * the matching decoder, so a body that doesn't decode comes back as that decoder's error.
 */
#include "Vandrel/data/FutureEvents.h"

#include "Vandrel/data/CalendarService.h"
#include "Vandrel/data/EventModel.h"
#include "Vandrel/data/EventRequests.h"
#include "Vandrel/data/GoogleEndpoints.h"
#include "Vandrel/data/GoogleTables.h"
#include "Vandrel/data/JsonReader.h"

#include <QUrlQuery>

namespace vandrel::google {

namespace {

GTitled titledFrom(const json::Reader &event)
{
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

namespace {

const QString eventsPath = QStringLiteral("/calendar/v3/calendars/primary/events");
// With 250 results per page, this caps one futureEvents call at 2,500 items; pages after the tenth
// are never requested.
constexpr int maxPages = 10;

QUrlQuery pageQuery(const QDateTime &from, const std::optional<QString> &pageToken)
{
    // A calendar year on: the same local date and time, 28 February after a 29th.
    const QDateTime upTo = from.toLocalTime().addYears(1);
    // timeMin and timeMax stay the same on every page; only the page token changes between
    // requests.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("timeMin"), formatInternetDateTime(from));
    query.addQueryItem(QStringLiteral("timeMax"), formatInternetDateTime(upTo));
    // singleEvents expands recurring series into their occurrences, which ordering by start time
    // requires.
    query.addQueryItem(QStringLiteral("singleEvents"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("orderBy"), QStringLiteral("startTime"));
    query.addQueryItem(QStringLiteral("maxResults"), QStringLiteral("250"));
    if (pageToken)
        query.addQueryItem(QStringLiteral("pageToken"), *pageToken);
    return query;
}

} // namespace

std::optional<TitledEvent> TitledEvent::from(const google::GTitled &event)
{
    std::optional<QDateTime> start;
    // The timed form comes first; the all-day date is tried only when no start came from dateTime.
    if (event.start.dateTime)
        start = parseInternetDateTime(*event.start.dateTime);
    if (!start && event.start.date)
        start = dayFormatter().date(*event.start.date);
    // An event with neither form usable is left out instead of failing the whole list.
    if (!start)
        return std::nullopt;
    // A missing summary becomes an empty title, and the start is kept in UTC.
    return TitledEvent{event.id, event.summary.value_or(QString()), start->toUTC(), event.recurringEventId};
}

QCoro::Task<QList<TitledEvent>> futureEvents(QDateTime from, QString accessToken)
{
    QList<TitledEvent> result;
    std::optional<QString> pageToken;
    // page counts from 1, so the check below stops after the tenth request.
    for (int page = 1;; ++page) {
        const QUrl url = GoogleEndpoints::current().api(eventsPath, pageQuery(from, pageToken));
        const google::GTitledList list = co_await get(url, accessToken, google::GTitledList::decode);
        for (const google::GTitled &item : list.items) {
            // Cancelled occurrences are skipped before their start is even read.
            if (item.status == QStringLiteral("cancelled"))
                continue;
            if (auto event = TitledEvent::from(item))
                result.append(std::move(*event));
        }
        // Stops at the last page or at the cap, whichever comes first; a token still present after
        // page 10 is ignored.
        if (!list.nextPageToken || page >= maxPages)
            break;
        pageToken = list.nextPageToken;
    }
    co_return result;
}

QCoro::Task<std::optional<TitledEvent>> getTitledEvent(QString eventId, QString accessToken)
{
    const QUrl url = eventURL(eventId);
    const google::GTitled event = co_await get(url, std::move(accessToken), google::GTitled::decode);
    // Null when the event has no usable start, rather than an error.
    co_return TitledEvent::from(event);
}

} // namespace vandrel::CalendarService
