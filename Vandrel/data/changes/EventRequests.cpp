/*
 * Builds and sends writes to events of the primary calendar: it decodes the small records Google
 * returns, composes event bodies, and creates, deletes, closes and reopens events. Closing and
 * reopening are a read-modify-write: setEventDone fetches the title, colour and private
 * properties, doneChange decides the patch, and patchExpectingOk sends it. A closed event gets a
 * check mark before its title and the grey colour, and its previous colour is kept in the private
 * property prevColorId so that reopening can restore it.
 */
#include "Vandrel/data/changes/EventRequests.h"

#include "Vandrel/data/changes/CalendarServiceSend.h"
#include "Vandrel/data/google/CalendarService.h"
#include "Vandrel/data/google/GoogleEndpoints.h"
#include "Vandrel/data/google/GoogleTables.h"
#include "Vandrel/data/google/PathSegment.h"
#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/model/JsonReader.h"
#include "Vandrel/data/model/TitleParsing.h"

#include <QTimeZone>

namespace vandrel::google {

GEventEdit GEventEdit::decode(const QByteArray &body)
{
    // Absent or null summary and colorId become none; a present value of another type throws
    // DecodeError.
    const json::Reader event = json::Reader::ofBody(body, QStringLiteral("event"));
    GEventEdit edit;
    edit.summary = event.optionalString(QLatin1String("summary"));
    edit.colorId = event.optionalString(QLatin1String("colorId"));
    // Ext is set only when extendedProperties is present; an object without "private" gives an Ext
    // whose priv is none.
    if (const auto ext = event.optionalObject(QLatin1String("extendedProperties"))) {
        GEventEdit::Ext decoded;
        decoded.priv = ext->optionalStringMap(QLatin1String("private"));
        edit.extendedProperties = decoded;
    }
    return edit;
}

Created Created::decode(const QByteArray &body)
{
    // An answer without a string "id" throws DecodeError naming "created event.id".
    return {json::Reader::ofBody(body, QStringLiteral("created event")).requiredString(QLatin1String("id"))};
}

} // namespace vandrel::google

namespace vandrel::CalendarService {

namespace {

const QString eventsPath = QStringLiteral("/calendar/v3/calendars/primary/events");

// The colour a closed event gets: the grey of the Google palette.
const QString closedColorId = QStringLiteral("8");
const QString prevColorIdKey = QStringLiteral("prevColorId");

constexpr char16_t checkMark = u'\u2713';

// The zone timed events are written in, with the name Google gets for it. A
// zone without an IANA name (TZ set to a POSIX rule) cannot be named to
// Google, and a repeating event needs a name, so such times go out in UTC.
struct NamedZone {
    QTimeZone zone;
    QString name;
};

// Falls back to UTC both for an empty id and for an id that Qt's zone database does not list.
NamedZone currentNamedZone()
{
    const QTimeZone zone = systemZone();
    const QByteArray id = zone.id();
    if (!id.isEmpty() && QTimeZone::isTimeZoneIdAvailable(id))
        return {zone, QString::fromLatin1(id)};
    return {QTimeZone::utc(), QStringLiteral("UTC")};
}

QJsonObject allDayTime(const QDateTime &moment, const DayFormatter &days)
{
    // Each of the two forms sends the other key as an explicit null, so an event switched between
    // all-day and timed does not keep both date and dateTime.
    return {{QStringLiteral("date"), days.string(moment)}, {QStringLiteral("dateTime"), QJsonValue::Null}};
}

QJsonObject timedTime(const QDateTime &moment, const NamedZone &zone)
{
    const QDateTime local = moment.toTimeZone(zone.zone);
    // The moment is moved into the zone and then given that instant's fixed offset, so the ISO
    // text carries it: 14:00 UTC in a zone then at +02:00 prints as "…T16:00:00+02:00".
    const QString text = local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
    return {{QStringLiteral("dateTime"), text},
            {QStringLiteral("timeZone"), zone.name},
            {QStringLiteral("date"), QJsonValue::Null}};
}

// The body that moves an event to `done`, or none when it is there already.
std::optional<QJsonObject> doneChange(bool done, const google::GEventEdit &event)
{
    // A missing summary is treated as an empty title, and surrounding spaces are dropped before
    // testing and rebuilding it.
    const QString text = event.summary.value_or(QString()).trimmed();
    // When startsWithCheckMark of the trimmed title already equals `done`, no change is returned
    // and nothing is sent.
    if (startsWithCheckMark(text) == done)
        return std::nullopt;
    if (done) {
        // The current colour is stored, or an empty string when the event has none, so that
        // reopening knows to clear the colour rather than set one.
        const QJsonObject priv{{prevColorIdKey, event.colorId.value_or(QString())}};
        // For example, "Essay" becomes "✓ Essay" with colorId "8".
        return QJsonObject{
            {QStringLiteral("summary"), QString(QChar(checkMark)) + u' ' + text},
            {QStringLiteral("colorId"), closedColorId},
            {QStringLiteral("extendedProperties"), QJsonObject{{QStringLiteral("private"), priv}}},
        };
    }
    QString previous;
    // Either level may be missing, which leaves `previous` empty.
    if (event.extendedProperties && event.extendedProperties->priv)
        previous = event.extendedProperties->priv->value(prevColorIdKey);
    // An empty or missing stored colour sends colorId null, which returns the event to the
    // calendar's colour.
    return QJsonObject{
        {QStringLiteral("summary"), withoutCheckMark(text)},
        {QStringLiteral("colorId"), previous.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(previous)},
    };
}

} // namespace

QUrl eventURL(const QString &eventId)
{
    return GoogleEndpoints::current().api(eventsPath + u'/' + pathSegment(eventId));
}

QJsonObject eventBody(const QString &title, const std::optional<QString> &location,
                      const std::optional<QString> &description, bool isAllDay, const QDateTime &start,
                      const QDateTime &end, bool isFree, const ColourState &colour)
{
    // A free event is sent as "transparent" and a busy one as "opaque".
    QJsonObject body{
        {QStringLiteral("summary"), title},
        {QStringLiteral("transparency"), isFree ? QStringLiteral("transparent") : QStringLiteral("opaque")},
    };
    if (isAllDay) {
        // The system zone as it is now, not as it was at start-up.
        const DayFormatter days = dayFormatter();
        body.insert(QStringLiteral("start"), allDayTime(start, days));
        body.insert(QStringLiteral("end"), allDayTime(end, days));
    } else {
        const NamedZone zone = currentNamedZone();
        body.insert(QStringLiteral("start"), timedTime(start, zone));
        body.insert(QStringLiteral("end"), timedTime(end, zone));
    }
    if (location)
        body.insert(QStringLiteral("location"), *location);
    if (description)
        body.insert(QStringLiteral("description"), *description);
    // LeaveOut omits the key so the colour is untouched, Clear sends null, and Set sends the
    // identifier.
    switch (colour.kind()) {
    case ColourState::Kind::LeaveOut:
        break;
    case ColourState::Kind::Clear:
        body.insert(QStringLiteral("colorId"), QJsonValue::Null);
        break;
    case ColourState::Kind::Set:
        body.insert(QStringLiteral("colorId"), colour.colorId());
        break;
    }
    return body;
}

QCoro::Task<QString> createEvent(QJsonObject body, QString accessToken)
{
    const QByteArray answer = co_await send(QByteArrayLiteral("POST"), GoogleEndpoints::current().api(eventsPath),
                                            std::move(body), std::move(accessToken));
    // send has already thrown for any answer outside 2xx, so only an accepted body reaches the
    // decoding of its id.
    co_return google::Created::decode(answer).id;
}

QCoro::Task<> deleteEvent(QString eventId, QString accessToken)
{
    const QUrl url = eventURL(eventId);
    // Named apart from the co_await: GCC 12 mishandles a temporary lambda inside one.
    EventStore::ItemFilter removed = [eventId](const CalendarEvent &item) {
        // Only cached items with this id and no calendarName are removed.
        return item.id == eventId && !item.calendarName;
    };
    // false: a 404 fails here, while a 410 still counts as already gone.
    co_await sendDelete(url, std::move(accessToken), false, std::move(removed));
}

QCoro::Task<> setEventDone(bool done, QString eventId, QString accessToken)
{
    const QUrl url = eventURL(eventId);
    // The current summary, colour and private properties are read first, because the patch depends
    // on them.
    const google::GEventEdit event = co_await get(url, accessToken, google::GEventEdit::decode);
    const std::optional<QJsonObject> change = doneChange(done, event);
    if (!change)
        co_return;
    co_await patchExpectingOk(url, *change, std::move(accessToken));
}

std::optional<QString> colorIdForHex(const std::optional<QString> &hex)
{
    if (!hex)
        return std::nullopt;
    // The wanted hex is lower-cased before an exact comparison with each palette value, so
    // "#ABCDEF" and "#abcdef" look up the same entry.
    const QString wanted = hex->toLower();
    const auto &colours = palette();
    // The key of the first matching entry in iteration order is returned; no match gives none.
    for (auto it = colours.begin(); it != colours.end(); ++it) {
        if (it.value() == wanted)
            return it.key();
    }
    return std::nullopt;
}

} // namespace vandrel::CalendarService
