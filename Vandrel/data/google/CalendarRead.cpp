/*
 * Reads Google Calendar events for a window of days and turns them into CalendarEvent items.
 * fetchCalendarEvents lists the calendars (only the primary one when the list fails) and reads
 * each kept calendar's events page by page through fetchEvents. It merges them, dropping repeated
 * ids, and eventItem converts or drops each raw event. A calendar that fails is logged and
 * recorded in the read; only when none succeeded is the last error rethrown.
 */
#include "Vandrel/data/google/GoogleRead.h"

#include "Vandrel/data/google/GoogleReadSupport.h"
#include "Vandrel/data/google/PathSegment.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/model/TitleParsing.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace vandrel::CalendarService {

using google::GCal;
using google::GCalList;
using google::GEvent;
using google::GList;
using google::GTime;

namespace {

// The grey of an item whose title carries a check mark.
const QString completedColour = QStringLiteral("#bdbdbd");

// A start or end, and whether it came from an all-day "date" rather than a "dateTime".
struct Moment {
    QDateTime instant;
    bool isAllDay = false;
};

// A timed instant when "dateTime" reads, else the local midnight of "date".
std::optional<Moment> momentOf(const GTime &time, const DayFormatter &days)
{
    // A "dateTime" that does not parse falls through to "date".
    if (time.dateTime) {
        if (auto instant = parseInternetDateTime(*time.dateTime))
            return Moment{*instant, false};
    }
    if (time.date) {
        // Only the first ten characters of the date are handed to the day formatter.
        if (auto midnight = days.date(QStringView(*time.date).left(10)))
            return Moment{*midnight, true};
    }
    return std::nullopt;
}

} // namespace

GCal fallbackCalendar()
{
    GCal calendar;
    // "primary" is the API's alias for the account's main calendar.
    calendar.id = QStringLiteral("primary");
    calendar.primary = true;
    calendar.selected = true;
    return calendar;
}

QCoro::Task<QList<GCal>> listCalendars(QString token)
{
    const QUrl url = GoogleEndpoints::current().api(QStringLiteral("/calendar/v3/users/me/calendarList"));
    const GCalList list = co_await get(url, token, &GCalList::decode);
    const QList<GCal> entries = list.items.value_or(QList<GCal>());

    QList<GCal> kept;
    for (const GCal &entry : entries) {
        // Only primary or selected calendars are kept; when none is, every listed calendar is read
        // rather than none.
        if (entry.primary.value_or(false) || entry.selected.value_or(false))
            kept.append(entry);
    }
    co_return kept.isEmpty() ? entries : kept;
}

QCoro::Task<QList<CalendarEvent>> fetchEvents(QString token, int days, GCal calendar)
{
    const QDateTime windowStart = startOfPreviousMonth();
    // The window runs from the start of the previous month to the start of the local day `days`
    // days on.
    const QDateTime windowEnd = startOfLocalDay(QDateTime::currentDateTimeUtc(), days);
    // pathSegment makes the calendar id a single segment of the path.
    const QString path = QStringLiteral("/calendar/v3/calendars/") + pathSegment(calendar.id) + QStringLiteral("/events");
    // singleEvents expands recurring events into single instances, so ordering by startTime is
    // allowed; each page holds at most 250.
    const detail::QueryItems query{
        {QStringLiteral("timeMin"), formatInternetDateTime(windowStart)},
        {QStringLiteral("timeMax"), formatInternetDateTime(windowEnd)},
        {QStringLiteral("singleEvents"), QStringLiteral("true")},
        {QStringLiteral("orderBy"), QStringLiteral("startTime")},
        {QStringLiteral("maxResults"), QStringLiteral("250")},
    };
    const QList<GList> pages = co_await detail::fetchPages<GList>(path, query, token);

    const DayFormatter dayFormat = dayFormatter();
    qsizetype total = 0;
    for (const GList &page : pages)
        total += page.items.size();
    QList<CalendarEvent> items;
    // Reserves for every raw event, though cancelled or unreadable ones are dropped later.
    items.reserve(total);
    for (const GList &page : pages) {
        for (const GEvent &event : page.items) {
            if (auto item = eventItem(event, calendar, dayFormat))
                items.append(std::move(*item));
        }
    }
    co_return items;
}

std::optional<QString> itemCalendarName(const GCal &calendar)
{
    // A calendar without a name still must not pass for the primary one.
    if (calendar.primary.value_or(false))
        return std::nullopt;
    return calendar.summary.value_or(calendar.id);
}

QCoro::Task<CalendarRead> fetchCalendarEvents(QString token, int days)
{
    CalendarRead read;
    QList<GCal> calendars;
    try {
        calendars = co_await listCalendars(token);
        const auto primary = std::find_if(calendars.cbegin(), calendars.cend(),
                                          [](const GCal &entry) { return entry.primary.value_or(false); });
        if (primary != calendars.cend())
            read.accountEmail = primary->id;
    } catch (const std::exception &failure) {
        qWarning().noquote() << QStringLiteral("Calendar list failed: ") + describe(failure);
        // A failed list is not rethrown: the read goes on with the primary calendar alone and is
        // marked listFailed.
        calendars = {fallbackCalendar()};
        read.listFailed = true;
    }

    QList<CalendarEvent> &result = read.items;
    // Ids seen across all calendars, so an event shared by two calendars keeps the first
    // calendar's copy.
    QSet<QString> seen;
    int succeeded = 0;
    std::exception_ptr lastError;
    for (const GCal &calendar : std::as_const(calendars)) {
        QList<CalendarEvent> items;
        try {
            items = co_await fetchEvents(token, days, calendar);
        } catch (const std::exception &failure) {
            qWarning().noquote() << QStringLiteral("Calendar %1 failed: %2")
                                        .arg(calendar.summary.value_or(calendar.id), describe(failure));
            lastError = std::current_exception();
            // The name comes from itemCalendarName, so a failed primary calendar is recorded as
            // absent.
            read.failed.append(itemCalendarName(calendar));
            continue;
        }
        ++succeeded;
        for (CalendarEvent &item : items) {
            if (!seen.contains(item.id)) {
                seen.insert(item.id);
                result.append(std::move(item));
            }
        }
    }
    // Rethrows only when every calendar failed; an empty list of calendars returns an empty read
    // without throwing.
    if (succeeded == 0 && lastError)
        std::rethrow_exception(lastError);
    co_return read;
}

std::optional<CalendarEvent> eventItem(const GEvent &event, const GCal &calendar, const DayFormatter &days)
{
    // Cancelled events, and events whose start or end cannot be read, give no item.
    if (event.status == QLatin1String("cancelled"))
        return std::nullopt;
    const auto start = momentOf(event.start, days);
    if (!start)
        return std::nullopt;
    const auto end = momentOf(event.end, days);
    if (!end)
        return std::nullopt;

    QString title = event.summary ? collapsedWhiteSpace(*event.summary) : QString();
    std::optional<bool> completed;
    std::optional<QString> eventColour;
    // A check-marked title loses its mark, counts as completed and takes the grey, which wins over
    // any colorId.
    if (startsWithCheckMark(title)) {
        title = withoutCheckMark(title);
        completed = true;
        eventColour = completedColour;
    } else if (event.colorId) {
        const auto colour = palette().constFind(*event.colorId);
        // A colorId missing from the palette leaves the event without a colour of its own.
        if (colour != palette().constEnd())
            eventColour = *colour;
    }
    // Checked after stripping the mark, so a title of only a check mark also becomes "(No title)".
    if (title.isEmpty())
        title = QStringLiteral("(No title)");

    CalendarEvent item(event.id, title, event.location, start->instant, end->instant, start->isAllDay);
    // A description linking a task sets the task id and leaves notes unset; any other description
    // becomes the notes.
    if (auto taskID = taskIDFromLink(event.description)) {
        item.taskID = std::move(taskID);
        item.googleTask = true;
    } else {
        item.notes = event.description;
    }
    item.completed = completed;
    item.eventColour = eventColour;
    item.htmlLink = event.htmlLink;
    item.calendarName = itemCalendarName(calendar);
    // Only a calendar with a name, that is one that is not primary, passes on its background
    // colour.
    if (item.calendarName)
        item.calendarColour = calendar.backgroundColor;
    // Only an event marked "transparent" counts as free time.
    item.isFree = event.transparency == QLatin1String("transparent");
    return item;
}

} // namespace vandrel::CalendarService
