#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

namespace vandrel::google {

// What the close and reopen read of an event. Decoding throws DecodeError.
struct GEventEdit {
    struct Ext {
        std::optional<QMap<QString, QString>> priv; // "private"
    };
    std::optional<QString> summary;
    std::optional<QString> colorId;
    std::optional<Ext> extendedProperties;

    static GEventEdit decode(const QByteArray &body);
};

// The answer to an insert.
struct Created {
    QString id;

    static Created decode(const QByteArray &body);
};

} // namespace vandrel::google

// The calendar half of the write side of the Google client: events of the
// student's primary calendar. (Application library only.)
namespace vandrel::CalendarService {

// The URL of one event of the primary calendar. Throws IdentifierError for an
// identifier that cannot be one path segment.
QUrl eventURL(const QString &eventId);

// What an event body says about the event's own colour.
class ColourState
{
public:
    enum class Kind { LeaveOut, Clear, Set };

    // No "colorId" key: the colour stays as it is.
    static ColourState leaveOut() { return ColourState(Kind::LeaveOut, {}); }
    // "colorId": null, back to the calendar's colour.
    static ColourState clear() { return ColourState(Kind::Clear, {}); }
    // "colorId": one of the identifiers "1" to "11".
    static ColourState set(QString colorId) { return ColourState(Kind::Set, std::move(colorId)); }

    Kind kind() const { return m_kind; }
    QString colorId() const { return m_colorId; }

private:
    ColourState(Kind kind, QString colorId) : m_kind(kind), m_colorId(std::move(colorId)) {}

    Kind m_kind;
    QString m_colorId;
};

// The JSON of a new or changed event. All-day events send the calendar days of
// `start` and `end` in the system time zone; timed events send the moment
// with that zone's offset and its identifier (UTC when the system zone has no
// IANA name).
QJsonObject eventBody(const QString &title, const std::optional<QString> &location,
                      const std::optional<QString> &description, bool isAllDay, const QDateTime &start,
                      const QDateTime &end, bool isFree, const ColourState &colour);

// Inserts an event into the primary calendar and returns Google's identifier
// for it. Google has made the event even when its answer lacks the
// identifier (DecodeError).
QCoro::Task<QString> createEvent(QJsonObject body, QString accessToken);

// Deletes an event of the primary calendar; one already gone counts as done.
QCoro::Task<> deleteEvent(QString eventId, QString accessToken);

// Closes (`done`) or reopens an event by the check mark at the start of its
// title, keeping its colour in a private property while it is closed. Sends
// nothing when the event already is in that state; the change must be
// answered with 200.
QCoro::Task<> setEventDone(bool done, QString eventId, QString accessToken);

// The identifier of the Google colour with this hex value ("#rrggbb", any
// case), or none.
std::optional<QString> colorIdForHex(const std::optional<QString> &hex);

} // namespace vandrel::CalendarService
