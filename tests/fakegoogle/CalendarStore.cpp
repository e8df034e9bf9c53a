/*
 * Keeps calendars and their events in memory as JSON resources and answers Google Calendar-style
 * requests with HttpResponse values. load builds calendars from a scenario array; addEvent
 * resolves relative times, fills a default end, validates and stamps each event, and recurring
 * masters are expanded into instance events stored next to them in the same list. The list calls
 * page through results with tokens bound to the collection and a query fingerprint, patches merge
 * key by key and flow on to instances not edited alone, and deletes only mark events. One etag
 * counter is shared by calendar list entries and every event update.
 */
#include "fakegoogle/CalendarStore.h"

#include "fakegoogle/Dates.h"
#include "fakegoogle/Recurrence.h"

#include <QRandomGenerator>

#include <algorithm>

namespace fakegoogle {

namespace {
const QString kId = QStringLiteral("id");
const QString kStart = QStringLiteral("start");
const QString kEnd = QStringLiteral("end");
const QString kDate = QStringLiteral("date");
const QString kDateTime = QStringLiteral("dateTime");
const QString kTimeZone = QStringLiteral("timeZone");
const QString kRecurrence = QStringLiteral("recurrence");
const QString kStatus = QStringLiteral("status");

// Default and upper bound for maxResults on event lists; the calendar list uses 250 for both.
constexpr int defaultEventsPage = 250;
constexpr int maxEventsPage = 2500;

// 26 characters, each drawn from the 32-character alphabet; bounded(32) returns 0 to 31, so every
// index falls inside the alphabet.
QString newEventId()
{
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuv";  // base32hex
    QString id;
    for (int i = 0; i < 26; ++i)
        id += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(32)]);
    return id;
}

QString htmlLinkFor(const QString &eventId, const QString &calendarId)
{
    // The eid is the URL-safe base64 of the event id, a space and the calendar id, with padding
    // left off.
    const QByteArray eid = (eventId + QLatin1Char(' ') + calendarId).toUtf8().toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("https://www.google.com/calendar/event?eid=") + QString::fromLatin1(eid);
}

QString nowStamp()
{
    return formatTaskTime(QDateTime::currentDateTimeUtc());
}

// Google's patch semantics: objects merge key by key, null removes a key,
// anything else replaces.
void mergePatch(QJsonObject &target, const QJsonObject &patch)
{
    // Nested objects are handled by recursion, so a null deep inside a patch removes only that
    // inner key.
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it->isNull()) {
            target.remove(it.key());
        } else if (it->isObject() && target.value(it.key()).isObject()) {
            QJsonObject inner = target.value(it.key()).toObject();
            mergePatch(inner, it->toObject());
            target.insert(it.key(), inner);
        } else if (it->isObject()) {
            QJsonObject inner;
            mergePatch(inner, it->toObject());
            target.insert(it.key(), inner);
        } else {
            target.insert(it.key(), *it);
        }
    }
}

// A start or end whose date or dateTime is resolved from a scenario's
// relative form.
QJsonValue resolveTime(const QJsonValue &value, const QTimeZone &zone, const QString &zoneId)
{
    // Values not in relative form, and relative ones whose day cannot be resolved, come back
    // unchanged.
    if (!isRelative(value))
        return value;
    const QJsonObject given = value.toObject();
    const auto day = relativeDay(given, zone);
    if (!day)
        return value;
    const QString time = given.value(QLatin1String("time")).toString();
    // Without a time the result is an all-day date; with a time such as "14:30" it becomes a
    // dateTime in the calendar zone plus that zone's id.
    if (time.isEmpty())
        return QJsonObject{{kDate, formatDay(*day)}};
    const QDateTime moment(*day, QTime::fromString(time, QStringLiteral("HH:mm")), zone);
    return QJsonObject{{kDateTime, formatDateTime(moment, zone)}, {kTimeZone, zoneId}};
}

// Judged by the start alone; validateEvent separately requires the end to match.
bool isAllDay(const QJsonObject &resource)
{
    return resource.value(kStart).toObject().contains(kDate);
}

// An unknown zone id gives an invalid QTimeZone, not the fallback.
QTimeZone zoneOf(const QJsonObject &time, const QTimeZone &fallback)
{
    const QString id = time.value(kTimeZone).toString();
    if (id.isEmpty())
        return fallback;
    return QTimeZone(id.toUtf8());
}

QString checkTime(const QJsonValue &value, const QString &which)
{
    // toObject on a non-object yields an empty object, so reading it before the type check is
    // harmless.
    const QJsonObject time = value.toObject();
    if (!value.isObject())
        return QStringLiteral("Missing %1 time.").arg(which);
    const bool hasDate = time.contains(kDate);
    const bool hasDateTime = time.contains(kDateTime);
    // Exactly one of date and dateTime must be present; both or neither is invalid.
    if (hasDate == hasDateTime)
        return QStringLiteral("Invalid %1 time.").arg(which);
    if (hasDate && !parseDay(time.value(kDate).toString()))
        return QStringLiteral("Invalid %1 time.").arg(which);
    if (hasDateTime && !parseRfc3339(time.value(kDateTime).toString()))
        return QStringLiteral("Invalid %1 time.").arg(which);
    if (time.contains(kTimeZone) && !QTimeZone(time.value(kTimeZone).toString().toUtf8()).isValid())
        return QStringLiteral("Invalid time zone definition for %1 time.").arg(which);
    return {};
}

// Empty when the event may be stored.
QString validateEvent(const QJsonObject &resource, const QTimeZone &calendarZone)
{
    // Start is checked before end, so a request wrong in both reports the start.
    for (const QString &which : {kStart, kEnd}) {
        if (const QString error = checkTime(resource.value(which), which); !error.isEmpty())
            return error;
    }
    if (isAllDay(resource) != resource.value(kEnd).toObject().contains(kDate))
        return QStringLiteral("Invalid end time.");
    // Both times passed checkTime above, so momentOf is dereferenced without a test.
    const auto start = momentOf(resource.value(kStart), calendarZone);
    const auto end = momentOf(resource.value(kEnd), calendarZone);
    // The end must be strictly later: an event from 09:00 to 09:00 is rejected as empty.
    if (!(*start < *end))
        return QStringLiteral("The specified time range is empty.");
    if (resource.contains(QLatin1String("colorId"))) {
        bool ok = false;
        const int colour = resource.value(QLatin1String("colorId")).toString().toInt(&ok);
        // colorId must be a JSON string holding an integer from 1 to 11; the number 5 is rejected,
        // the string "5" accepted.
        if (!resource.value(QLatin1String("colorId")).isString() || !ok || colour < 1 || colour > 11)
            return QStringLiteral("Invalid color id.");
    }
    if (resource.contains(kRecurrence)) {
        QString error;
        if (!RecurrenceRule::parse(resource.value(kRecurrence), &error))
            return error;
        // A timed recurring event needs a zone on its start so instances keep their wall-clock
        // time.
        if (!isAllDay(resource) && !resource.value(kStart).toObject().contains(kTimeZone))
            return QStringLiteral("Missing time zone definition for start time.");
    }
    return {};
}

QJsonObject withoutNulls(const QJsonObject &object)
{
    QJsonObject result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it->isNull())
            continue;
        // Recurses only into objects; arrays are copied as they are, nulls inside them included.
        result.insert(it.key(), it->isObject() ? QJsonValue(withoutNulls(it->toObject())) : *it);
    }
    return result;
}

// Keys a client cannot change.
const QStringList &readOnlyKeys()
{
    // Removed from insert bodies and from patches before they are applied.
    static const QStringList keys{QStringLiteral("id"), QStringLiteral("kind"), QStringLiteral("etag"),
                                  QStringLiteral("htmlLink"), QStringLiteral("created"),
                                  QStringLiteral("updated"), QStringLiteral("iCalUID"),
                                  QStringLiteral("recurringEventId"), QStringLiteral("originalStartTime")};
    return keys;
}
}  // namespace

CalendarStore::StoredEvent *CalendarStore::Calendar::find(const QString &eventId)
{
    // Linear search returning the first match. The pointer refers into the events list and does
    // not survive changes to that list.
    for (StoredEvent &event : events) {
        if (event.id() == eventId)
            return &event;
    }
    return nullptr;
}

const CalendarStore::StoredEvent *CalendarStore::Calendar::find(const QString &eventId) const
{
    // The const overload reuses the non-const search, which modifies nothing.
    return const_cast<Calendar *>(this)->find(eventId);
}

CalendarStore::Calendar *CalendarStore::calendar(const QString &id)
{
    // "primary" is an alias for the calendar whose id is the account.
    const QString wanted = id == QLatin1String("primary") ? primaryId_ : id;
    for (Calendar &calendar : calendars_) {
        if (calendar.id == wanted)
            return &calendar;
    }
    return nullptr;
}

const CalendarStore::Calendar *CalendarStore::calendar(const QString &id) const
{
    return const_cast<CalendarStore *>(this)->calendar(id);
}

bool CalendarStore::hasCalendar(const QString &calendarId) const
{
    return calendar(calendarId) != nullptr;
}

bool CalendarStore::load(const QJsonArray &calendars, const QString &account, const QString &defaultZone,
                         QString *error)
{
    // Replaces all state. A failure part way returns false with the calendars before it already
    // loaded.
    calendars_.clear();
    account_ = account;
    primaryId_ = account;
    for (const QJsonValue &value : calendars) {
        QJsonObject given = value.toObject();
        // defaultZone only fills calendars that name no zone of their own.
        if (!given.contains(QLatin1String("timeZone")) && !defaultZone.isEmpty())
            given.insert(QLatin1String("timeZone"), defaultZone);
        Calendar calendar;
        if (!loadCalendar(given, calendar, error))
            return false;
        // Appended before its events are added so that calendars_.last() is this calendar.
        calendars_.append(calendar);
        for (const QJsonValue &event : given.value(QLatin1String("events")).toArray()) {
            QJsonObject resource = event.toObject();
            // Both scenario flags are taken out so they never appear in the stored resource.
            const bool forceListed = resource.take(QLatin1String("forceListed")).toBool();
            if (resource.take(QLatin1String("raw")).toBool()) {
                // Raw events skip time resolution, defaults and validation, and are stored
                // force-listed exactly as given.
                calendars_.last().events.append(StoredEvent{resource, false, true, false});
                continue;
            }
            if (!addEvent(calendars_.last(), resource, forceListed, error))
                return false;
        }
    }
    return true;
}

bool CalendarStore::loadCalendar(const QJsonObject &given, Calendar &calendar, QString *error)
{
    const bool primary = given.value(QLatin1String("primary")).toBool();
    // A primary calendar always takes the account as its id, whatever id the scenario gives.
    calendar.id = primary ? account_ : given.value(kId).toString();
    if (calendar.id.isEmpty()) {
        if (error)
            *error = QStringLiteral("a calendar without \"id\"");
        return false;
    }
    // With no zone given, the system zone id is used.
    calendar.zoneId = given.value(kTimeZone).toString(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    calendar.zone = QTimeZone(calendar.zoneId.toUtf8());
    if (!calendar.zone.isValid() && !given.contains(kTimeZone)) {
        // TZ holds no zone name (a POSIX rule, say): fall back on what Qt made of it.
        calendar.zone = QTimeZone::systemTimeZone();
        calendar.zoneId = QString::fromUtf8(calendar.zone.id());
    }
    if (!calendar.zone.isValid()) {
        if (error)
            *error = QStringLiteral("calendar %1: unknown time zone %2").arg(calendar.id, calendar.zoneId);
        return false;
    }
    // Zero when absent, which listEvents treats as no calendar-level page limit.
    calendar.pageSize = given.value(QLatin1String("pageSize")).toInt();
    QJsonObject entry{{QStringLiteral("kind"), QStringLiteral("calendar#calendarListEntry")},
                      {QStringLiteral("etag"), QStringLiteral("\"%1\"").arg(etag_++)},
                      {kId, calendar.id},
                      {kTimeZone, calendar.zoneId},
                      {QStringLiteral("backgroundColor"), given.value(QLatin1String("backgroundColor")).toString(QStringLiteral("#9fe1e7"))},
                      {QStringLiteral("foregroundColor"), QStringLiteral("#000000")},
                      {QStringLiteral("accessRole"), given.value(QLatin1String("accessRole")).toString(QStringLiteral("owner"))},
                      {QStringLiteral("defaultReminders"), QJsonArray()}};
    if (given.value(QLatin1String("summary")).isString())
        entry.insert(QStringLiteral("summary"), given.value(QLatin1String("summary")));
    else if (primary)
        entry.insert(QStringLiteral("summary"), account_);
    if (given.value(QLatin1String("selected")).toBool())
        entry.insert(QStringLiteral("selected"), true);
    if (primary)
        entry.insert(QStringLiteral("primary"), true);
    // Raw overrides, nulls and wrong types included, for decoding tests.
    const QJsonObject overrides = given.value(QLatin1String("listEntry")).toObject();
    // Applied last, so these overrides win over every computed field.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        entry.insert(it.key(), *it);
    calendar.entry = entry;
    return true;
}

void CalendarStore::touch(QJsonObject &resource)
{
    // Each update draws the next number from the shared counter, so etags never repeat within a
    // store.
    resource.insert(QStringLiteral("etag"), QStringLiteral("\"%1\"").arg(etag_++));
    resource.insert(QStringLiteral("updated"), nowStamp());
}

bool CalendarStore::addEvent(Calendar &calendar, QJsonObject resource, bool forceListed, QString *error)
{
    // Relative start and end forms are turned into concrete times before anything reads them.
    for (const QString &which : {kStart, kEnd})
        resource.insert(which, resolveTime(resource.value(which), calendar.zone, calendar.zoneId));
    if (!resource.contains(kEnd) && resource.value(kStart).isObject()) {
        // durationMinutes is consumed only when no end is given; it defaults to 60.
        const int minutes = resource.take(QLatin1String("durationMinutes")).toInt(60);
        const QJsonObject start = resource.value(kStart).toObject();
        // An all-day start on 2026-03-02 gets an end date of 2026-03-03.
        if (start.contains(kDate)) {
            resource.insert(kEnd, QJsonObject{{kDate, formatDay(parseDay(start.value(kDate).toString())
                                                                    .value_or(QDate()).addDays(1))}});
        } else if (const auto moment = parseRfc3339(start.value(kDateTime).toString())) {
            const QTimeZone zone = zoneOf(start, calendar.zone);
            // A timed start of 09:00 with no duration gets a 10:00 end in the start's zone,
            // carrying the start's timeZone field if it has one.
            QJsonObject end{{kDateTime, formatDateTime(moment->addSecs(minutes * 60), zone)}};
            if (start.contains(kTimeZone))
                end.insert(kTimeZone, start.value(kTimeZone));
            resource.insert(kEnd, end);
        }
    }
    if (const QString problem = validateEvent(resource, calendar.zone); !problem.isEmpty()) {
        if (error)
            *error = QStringLiteral("event %1: %2").arg(resource.value(kId).toString(), problem);
        return false;
    }
    // Scenario events may keep their own id; otherwise a random one is made.
    if (resource.value(kId).toString().isEmpty())
        resource.insert(kId, newEventId());
    const QString id = resource.value(kId).toString();
    resource.insert(QStringLiteral("kind"), QStringLiteral("calendar#event"));
    if (!resource.contains(kStatus))
        resource.insert(kStatus, QStringLiteral("confirmed"));
    if (!resource.contains(QLatin1String("htmlLink")))
        resource.insert(QStringLiteral("htmlLink"), htmlLinkFor(id, calendar.id));
    if (!resource.contains(QLatin1String("created")))
        resource.insert(QStringLiteral("created"), nowStamp());
    // Always overwritten, so iCalUID follows the final id.
    resource.insert(QStringLiteral("iCalUID"), id + QStringLiteral("@google.com"));
    touch(resource);
    calendar.events.append(StoredEvent{resource, false, forceListed, false});
    // Expansion runs after the master is appended, so instance ids are checked against a list that
    // already holds the master.
    if (resource.contains(kRecurrence))
        expand(calendar, resource, {});
    return true;
}

void CalendarStore::expand(Calendar &calendar, const QJsonObject &master, const QStringList &keepIds)
{
    const QString masterId = master.value(kId).toString();
    // Clears earlier instances of this master unless edited alone or named in keepIds; survivors
    // also block regeneration of their ids below.
    calendar.events.removeIf([&](const StoredEvent &event) {
        return event.resource.value(QLatin1String("recurringEventId")).toString() == masterId
               && !event.editedAlone && !keepIds.contains(event.id());
    });
    const auto rule = RecurrenceRule::parse(master.value(kRecurrence), nullptr);
    if (!rule)
        return;
    const QJsonObject startObject = master.value(kStart).toObject();
    const bool allDay = isAllDay(master);
    const QTimeZone zone = zoneOf(startObject, calendar.zone);
    const QDateTime start = momentOf(startObject, zone)->toTimeZone(zone);
    const QDateTime end = *momentOf(master.value(kEnd), zone);
    // Timed instances reuse the master's length in seconds; all-day instances reuse its span in
    // days.
    const qint64 seconds = start.secsTo(end);
    const qint64 days = start.date().daysTo(end.toTimeZone(zone).date());
    // Each occurrence starts at the master's wall-clock time in the master's zone, so it keeps its
    // local hour across a daylight saving change.
    const auto startOf = [&](const QDate &day) { return QDateTime(day, start.time(), zone); };

    QJsonObject base = master;
    base.remove(kRecurrence);
    for (const QDate &day : occurrenceDays(*rule, start.date(), startOf)) {
        QJsonObject instance = base;
        QJsonObject when;
        QString suffix;
        if (allDay) {
            suffix = day.toString(QStringLiteral("yyyyMMdd"));
            when = QJsonObject{{kDate, formatDay(day)}};
            instance.insert(kStart, when);
            // A master from 2026-03-02 to 2026-03-04 spans two days, so an occurrence on
            // 2026-03-09 ends on 2026-03-11.
            instance.insert(kEnd, QJsonObject{{kDate, formatDay(day.addDays(days))}});
        } else {
            const QDateTime moment = startOf(day);
            // The suffix is the start in UTC: 09:00 Berlin on 2026-03-02, an hour ahead of UTC,
            // gives 20260302T080000Z.
            suffix = moment.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
            when = QJsonObject{{kDateTime, formatDateTime(moment, zone)}, {kTimeZone, startObject.value(kTimeZone)}};
            // The zone key is inserted first and dropped when the master has none, so instances
            // never gain a zone the master lacks.
            if (!startObject.contains(kTimeZone))
                when.remove(kTimeZone);
            // Keeps the master's other end fields, such as timeZone, and replaces only dateTime.
            QJsonObject endObject = master.value(kEnd).toObject();
            endObject.insert(kDateTime, formatDateTime(moment.addSecs(seconds), zone));
            instance.insert(kStart, when);
            instance.insert(kEnd, endObject);
        }
        const QString id = masterId + QLatin1Char('_') + suffix;
        // An existing id, kept or edited alone, is left as it is and not duplicated.
        if (calendar.find(id))
            continue;
        instance.insert(kId, id);
        instance.insert(QStringLiteral("recurringEventId"), masterId);
        instance.insert(QStringLiteral("originalStartTime"), when);
        instance.insert(QStringLiteral("htmlLink"), htmlLinkFor(id, calendar.id));
        calendar.events.append(StoredEvent{instance, false, false, false});
    }
}

HttpResponse CalendarStore::calendarList(const QueryItems &query, const Options &options) const
{
    // A missing or invalid maxResults leaves size empty, which gives 400.
    const auto size = maxResults(query, 250, 250);
    if (!size)
        return HttpResponse::apiError(400, QStringLiteral("Invalid value for maxResults."));
    const QString print = fingerprint(query, {});
    qsizetype offset = 0;
    if (const QString token = firstValue(query, QStringLiteral("pageToken")); !token.isNull()) {
        const auto read = readPageToken(token, QStringLiteral("calendarList"), print);
        // A token that readPageToken refuses for this collection and fingerprint gives 400.
        if (!read)
            return HttpResponse::apiError(400, QStringLiteral("Invalid page token value."));
        offset = *read;
    }
    QJsonArray items;
    for (qsizetype i = offset; i < calendars_.size() && items.size() < *size; ++i)
        items.append(calendars_[i].entry);
    QJsonObject body{{QStringLiteral("kind"), QStringLiteral("calendar#calendarList")},
                     {QStringLiteral("etag"), QStringLiteral("\"list\"")}};
    // A next token is issued only while calendars remain past this page.
    if (offset + items.size() < calendars_.size())
        body.insert(QStringLiteral("nextPageToken"), makePageToken(QStringLiteral("calendarList"), offset + items.size(),
                                                                   print, options.plusInPageTokens));
    // The items key is left out entirely, not sent empty.
    if (!options.omitCalendarListItems)
        body.insert(QStringLiteral("items"), items);
    return HttpResponse::json(200, body);
}

HttpResponse CalendarStore::listEvents(const QString &calendarId, const QueryItems &query,
                                       const Options &options) const
{
    const Calendar *cal = calendar(calendarId);
    if (!cal)
        return HttpResponse::apiError(404, QStringLiteral("Not Found"));
    std::optional<QDateTime> timeMin;
    std::optional<QDateTime> timeMax;
    for (const auto &[name, bound] : {std::pair{QStringLiteral("timeMin"), &timeMin},
                                      std::pair{QStringLiteral("timeMax"), &timeMax}}) {
        const QString text = firstValue(query, name);
        if (text.isNull())
            continue;
        *bound = parseRfc3339(text);
        // A bound that is present but unparsable gives 400; an absent bound stays unset.
        if (!*bound)
            return HttpResponse::apiError(400, QStringLiteral("Bad Request"));
    }
    const bool singleEvents = firstValue(query, QStringLiteral("singleEvents")) == QLatin1String("true");
    const bool showDeleted = firstValue(query, QStringLiteral("showDeleted")) == QLatin1String("true");
    const QString orderBy = firstValue(query, QStringLiteral("orderBy"));
    // Ordering by start time is only accepted together with singleEvents=true.
    if (orderBy == QLatin1String("startTime") && !singleEvents)
        return HttpResponse::apiError(400, QStringLiteral("The requested ordering is not available for the particular query."));
    int pageSize = maxResults(query, defaultEventsPage, maxEventsPage).value_or(0);
    if (pageSize == 0)
        return HttpResponse::apiError(400, QStringLiteral("Invalid value for maxResults."));
    // A calendar's own pageSize takes precedence over the option, and either one only lowers the
    // page: maxResults 250 with a calendar pageSize of 3 gives pages of 3.
    if (const int override = cal->pageSize > 0 ? cal->pageSize : options.pageSize; override > 0)
        pageSize = std::min(pageSize, override);

    struct Listed {
        QDateTime start;
        const QJsonObject *resource;
    };
    QList<Listed> listed;
    for (const StoredEvent &event : cal->events) {
        const bool cancelled = event.deleted || event.resource.value(kStatus).toString() == QLatin1String("cancelled");
        // forceListed can bring back an event whose status is cancelled, but the next check still
        // hides deleted ones unless showDeleted is set.
        if (cancelled && !event.forceListed && !showDeleted)
            continue;
        if (event.deleted && !showDeleted)
            continue;
        // With singleEvents, masters are replaced by their instances; without it, instances are
        // hidden.
        if (singleEvents ? event.isMaster() : event.isInstance())
            continue;
        const QTimeZone zone = cal->zone;
        const auto start = momentOf(event.resource.value(kStart), zone);
        // With both times readable, an event is kept only if it ends after timeMin and starts
        // before timeMax: with timeMin 10:00, an event from 09:00 to 10:00 is dropped.
        const auto end = momentOf(event.resource.value(kEnd), zone);
        // Raw scenario events without readable times are always listed.
        if (start && end && ((timeMin && !(*end > *timeMin)) || (timeMax && !(*start < *timeMax))))
            continue;
        listed.append(Listed{start.value_or(QDateTime()), &event.resource});
    }
    // Always sorted by start, whatever orderBy says; events without a readable start go last, and
    // the stable sort keeps them in stored order.
    std::stable_sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        if (a.start.isValid() != b.start.isValid())
            return a.start.isValid();
        return a.start < b.start;
    });

    const QString print = fingerprint(query, {QStringLiteral("timeMin"), QStringLiteral("timeMax"),
                                              QStringLiteral("singleEvents"), QStringLiteral("orderBy"),
                                              QStringLiteral("showDeleted")});
    // Tokens are bound to this calendar, so a token from another calendar's list is refused.
    const QString collection = QStringLiteral("events:") + cal->id;
    qsizetype offset = 0;
    if (const QString token = firstValue(query, QStringLiteral("pageToken")); !token.isNull()) {
        const auto read = readPageToken(token, collection, print);
        if (!read)
            return HttpResponse::apiError(400, QStringLiteral("Invalid page token value."));
        offset = *read;
    }
    QJsonArray items;
    // Holds pointers into the calendar's events, which this const call does not change.
    for (qsizetype i = offset; i < listed.size() && items.size() < pageSize; ++i)
        items.append(*listed[i].resource);
    QJsonObject body{{QStringLiteral("kind"), QStringLiteral("calendar#events")},
                     {QStringLiteral("etag"), QStringLiteral("\"events\"")},
                     {QStringLiteral("summary"), cal->entry.value(QLatin1String("summary"))},
                     {QStringLiteral("updated"), nowStamp()},
                     {kTimeZone, cal->zoneId},
                     {QStringLiteral("accessRole"), QStringLiteral("owner")},
                     {QStringLiteral("defaultReminders"), QJsonArray()},
                     {QStringLiteral("items"), items}};
    if (offset + items.size() < listed.size())
        body.insert(QStringLiteral("nextPageToken"),
                    makePageToken(collection, offset + items.size(), print, options.plusInPageTokens));
    return HttpResponse::json(200, body);
}

HttpResponse CalendarStore::getEvent(const QString &calendarId, const QString &eventId) const
{
    const Calendar *cal = calendar(calendarId);
    const StoredEvent *event = cal ? cal->find(eventId) : nullptr;
    if (!event)
        return HttpResponse::apiError(404, QStringLiteral("Not Found"));
    // A deleted event is still found, so it answers 410 rather than 404.
    if (event->deleted)
        return HttpResponse::apiError(410, QStringLiteral("Resource has been deleted"));
    return HttpResponse::json(200, event->resource);
}

HttpResponse CalendarStore::insertEvent(const QString &calendarId, const QByteArray &body, const Options &options)
{
    Calendar *cal = calendar(calendarId);
    if (!cal)
        return HttpResponse::apiError(404, QStringLiteral("Not Found"));
    const auto parsed = parseObject(body);
    if (!parsed)
        return HttpResponse::apiError(400, QStringLiteral("Parse Error"));
    // Nulls are stripped and read-only keys removed before validation, so a client cannot choose
    // the id or timestamps.
    QJsonObject resource = withoutNulls(*parsed);
    for (const QString &key : readOnlyKeys())
        resource.remove(key);
    // Validation runs before addEvent can fill a default end, so an insert without an end is
    // rejected here.
    if (const QString problem = validateEvent(resource, cal->zone); !problem.isEmpty())
        return HttpResponse::apiError(400, problem);
    resource.insert(kId, newEventId());
    QString error;
    if (!addEvent(*cal, resource, false, &error))
        return HttpResponse::apiError(400, error);
    // Looked up again to return the stamped resource that addEvent stored.
    QJsonObject answer = cal->find(resource.value(kId).toString())->resource;
    if (options.insertOmitId)
        answer.remove(kId);
    return HttpResponse::json(200, answer);
}

HttpResponse CalendarStore::patchEvent(const QString &calendarId, const QString &eventId, const QByteArray &body)
{
    Calendar *cal = calendar(calendarId);
    StoredEvent *event = cal ? cal->find(eventId) : nullptr;
    if (!event)
        return HttpResponse::apiError(404, QStringLiteral("Not Found"));
    if (event->deleted)
        return HttpResponse::apiError(410, QStringLiteral("Resource has been deleted"));
    const auto parsed = parseObject(body);
    if (!parsed)
        return HttpResponse::apiError(400, QStringLiteral("Parse Error"));
    // Read-only keys are removed from the patch only; the stored ones are kept by the merge.
    QJsonObject patch = *parsed;
    for (const QString &key : readOnlyKeys())
        patch.remove(key);
    QJsonObject updated = event->resource;
    mergePatch(updated, patch);
    // The merge is applied to a copy, so an invalid patch leaves the stored event untouched.
    if (const QString problem = validateEvent(updated, cal->zone); !problem.isEmpty())
        return HttpResponse::apiError(400, problem);
    touch(updated);
    event->resource = updated;
    // A patched instance is marked so later expansions neither remove nor overwrite it.
    if (event->isInstance())
        event->editedAlone = true;
    if (updated.contains(kRecurrence) || patch.contains(kRecurrence)) {
        // Instances not edited on their own follow the master.
        QJsonObject shared = patch;
        // Timing keys are left out because each instance keeps its own times; they change only
        // through expansion.
        for (const QString &key : {kStart, kEnd, kRecurrence})
            shared.remove(key);
        for (StoredEvent &instance : cal->events) {
            if (instance.resource.value(QLatin1String("recurringEventId")).toString() != eventId
                || instance.editedAlone)
                continue;
            mergePatch(instance.resource, shared);
            touch(instance.resource);
        }
        // Only changes to timing or the rule regenerate instances; other changes reach them
        // through the merge above.
        if (patch.contains(kStart) || patch.contains(kEnd) || patch.contains(kRecurrence))
            expand(*cal, updated, {});
    }
    // expand may have added or removed events, so the earlier pointer is not reused.
    return HttpResponse::json(200, cal->find(eventId)->resource);
}

HttpResponse CalendarStore::deleteEvent(const QString &calendarId, const QString &eventId)
{
    Calendar *cal = calendar(calendarId);
    StoredEvent *event = cal ? cal->find(eventId) : nullptr;
    if (!event)
        return HttpResponse::apiError(404, QStringLiteral("Not Found"));
    if (event->deleted)
        return HttpResponse::apiError(410, QStringLiteral("Resource has been deleted"));
    // Deletion only marks the event; a later get answers 410 and the event stays in snapshots.
    event->deleted = true;
    // Every instance of a deleted master is marked too, those edited alone included.
    for (StoredEvent &instance : cal->events) {
        if (instance.resource.value(QLatin1String("recurringEventId")).toString() == eventId)
            instance.deleted = true;
    }
    return HttpResponse::text(204, {}, {});
}

QJsonArray CalendarStore::snapshot() const
{
    QJsonArray result;
    for (const Calendar &cal : calendars_) {
        QJsonArray events;
        for (const StoredEvent &event : cal.events) {
            QJsonObject resource = event.resource;
            // Deleted events stay in the snapshot with a _deleted flag added.
            if (event.deleted)
                resource.insert(QStringLiteral("_deleted"), true);
            events.append(resource);
        }
        QJsonObject entry = cal.entry;
        // Each calendar's list entry carries its events under "events".
        entry.insert(QStringLiteral("events"), events);
        result.append(entry);
    }
    return result;
}

QJsonObject CalendarStore::event(const QString &calendarId, const QString &eventId) const
{
    const Calendar *cal = calendar(calendarId);
    const StoredEvent *event = cal ? cal->find(eventId) : nullptr;
    // An empty object when the calendar or event is missing; deleted events are still returned.
    return event ? event->resource : QJsonObject();
}

}  // namespace fakegoogle
