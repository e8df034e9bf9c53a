// The pure parts of the change requests: event bodies in several time zones,
// colour identifiers, the records read back, and the start of a coming event.
#include "common/TestEnvironment.h"

#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/changes/FutureEvents.h"
#include "Vandrel/data/model/Error.h"
#include "common/ZoneScope.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace vandrel;
using namespace vandrel::CalendarService;

namespace {

// Turns JSON written with single quotes into an object by replacing every apostrophe with a double
// quote, so the tables need no escaping. Values therefore cannot contain an apostrophe, and text
// that does not parse to an object gives an empty object.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

// Parses ISO text and converts it to UTC, so every expected instant compares in one time spec. For
// example, "2025-03-03T22:00:00Z" stays 22:00 UTC.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// "leave", "clear" or "set:<id>".
ColourState colourState(const QString &text)
{
    // Any text that is neither "clear" nor starts with "set:" falls through to leaveOut, including
    // "leave" and any misspelling.
    if (text == u"clear")
        return ColourState::clear();
    // mid(4) drops the four characters of "set:", so "set:11" yields the identifier "11".
    if (text.startsWith(u"set:"))
        return ColourState::set(text.mid(4));
    return ColourState::leaveOut();
}

} // namespace

// QTest columns need a registered metatype, so std::optional<QString> can only serve as a column
// type because of this declaration.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestEventBody : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private Q_SLOTS:
    // Timed rows expect dateTime with the local offset, the zone's name and an explicit null date.
    // All-day rows expect only a date and a null dateTime. Sydney row: 22:00Z plus 11 hours is
    // 09:00 on the next day, 2025-03-04.
    void timesFollowTheSystemZone_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QJsonObject>("expectedStart");
        QTest::addColumn<QJsonObject>("expectedEnd");

        QTest::newRow("timed, eleven hours ahead")
            << QByteArray("Australia/Sydney") << false << utc("2025-03-03T22:00:00Z") << utc("2025-03-03T23:30:00Z")
            << object("{'dateTime': '2025-03-04T09:00:00+11:00', 'timeZone': 'Australia/Sydney', 'date': null}")
            << object("{'dateTime': '2025-03-04T10:30:00+11:00', 'timeZone': 'Australia/Sydney', 'date': null}");
        // The spring change falls between start and end, so 09:00Z becomes 10:00+01:00 while
        // 08:00Z two days later becomes 10:00+02:00. The offset is computed per instant, not once
        // per event.
        QTest::newRow("timed, across the spring change")
            << QByteArray("Europe/Berlin") << false << utc("2025-03-29T09:00:00Z") << utc("2025-03-31T08:00:00Z")
            << object("{'dateTime': '2025-03-29T10:00:00+01:00', 'timeZone': 'Europe/Berlin', 'date': null}")
            << object("{'dateTime': '2025-03-31T10:00:00+02:00', 'timeZone': 'Europe/Berlin', 'date': null}");
        // Both instants show 01:30 local time, and only the offsets, -04:00 and -05:00, tell the
        // repeated hour apart.
        QTest::newRow("timed, behind UTC")
            << QByteArray("America/New_York") << false << utc("2025-11-02T05:30:00Z") << utc("2025-11-02T06:30:00Z")
            << object("{'dateTime': '2025-11-02T01:30:00-04:00', 'timeZone': 'America/New_York', 'date': null}")
            << object("{'dateTime': '2025-11-02T01:30:00-05:00', 'timeZone': 'America/New_York', 'date': null}");
        QTest::newRow("timed, UTC") << QByteArray("UTC") << false << utc("2025-06-01T09:00:00Z")
                                    << utc("2025-06-01T10:00:00Z")
                                    << object("{'dateTime': '2025-06-01T09:00:00Z', 'timeZone': 'UTC', 'date': null}")
                                    << object("{'dateTime': '2025-06-01T10:00:00Z', 'timeZone': 'UTC', 'date': null}");
        // A POSIX rule string has no IANA id, so the expected body falls back to UTC for both the
        // offset and the timeZone name.
        QTest::newRow("timed, a zone without an IANA name goes out in UTC")
            << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << false << utc("2025-06-01T09:00:00Z")
            << utc("2025-06-01T10:00:00Z")
            << object("{'dateTime': '2025-06-01T09:00:00Z', 'timeZone': 'UTC', 'date': null}")
            << object("{'dateTime': '2025-06-01T10:00:00Z', 'timeZone': 'UTC', 'date': null}");
        // London is at offset zero in January, and the expected text writes that offset as Z
        // rather than +00:00. The .250 seconds are cut to whole seconds, not rounded.
        QTest::newRow("timed, seconds kept, milliseconds dropped")
            << QByteArray("Europe/London") << false << utc("2025-01-10T12:00:05.250Z") << utc("2025-01-10T13:00:00Z")
            << object("{'dateTime': '2025-01-10T12:00:05Z', 'timeZone': 'Europe/London', 'date': null}")
            << object("{'dateTime': '2025-01-10T13:00:00Z', 'timeZone': 'Europe/London', 'date': null}");
        // Auckland is at +13 in March, so 11:00Z is midnight on 2025-03-04. The end date is
        // likewise the local date of the end instant.
        QTest::newRow("all-day, the local days ahead of UTC")
            << QByteArray("Pacific/Auckland") << true << utc("2025-03-03T11:00:00Z") << utc("2025-03-04T11:00:00Z")
            << object("{'date': '2025-03-04', 'dateTime': null}") << object("{'date': '2025-03-05', 'dateTime': null}");
        // This local day is 25 hours long: 22:00Z is midnight at +02:00 and 23:00Z the next day is
        // midnight at +01:00. It still comes out as one date step.
        QTest::newRow("all-day, over the autumn change")
            << QByteArray("Europe/Berlin") << true << utc("2025-10-25T22:00:00Z") << utc("2025-10-26T23:00:00Z")
            << object("{'date': '2025-10-26', 'dateTime': null}") << object("{'date': '2025-10-27', 'dateTime': null}");
        // At -07:00, 07:00Z is local midnight on the same calendar date.
        QTest::newRow("all-day, behind UTC")
            << QByteArray("America/Los_Angeles") << true << utc("2025-07-04T07:00:00Z") << utc("2025-07-05T07:00:00Z")
            << object("{'date': '2025-07-04', 'dateTime': null}") << object("{'date': '2025-07-05', 'dateTime': null}");
    }

    void timesFollowTheSystemZone()
    {
        QFETCH(QByteArray, tz);
        QFETCH(bool, allDay);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QJsonObject, expectedStart);
        QFETCH(QJsonObject, expectedEnd);
        // eventBody reads the system zone, so the row's zone is put in place before the call.
        const ZoneScope zone(tz);

        // Only start and end are checked here; the other arguments stay fixed.
        const QJsonObject body = eventBody(QStringLiteral("Seminar"), std::nullopt, std::nullopt, allDay, start, end,
                                           false, ColourState::leaveOut());
        QCOMPARE(body.value(u"start").toObject(), expectedStart);
        QCOMPARE(body.value(u"end").toObject(), expectedEnd);
    }

    void otherKeys_data()
    {
        QTest::addColumn<std::optional<QString>>("location");
        QTest::addColumn<std::optional<QString>>("description");
        QTest::addColumn<bool>("free");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QJsonObject>("expected"); // every key but start and end

        // A nullopt location or description leaves its key out, and leaving the colour out adds no
        // colorId key. The summary keeps its spaces untrimmed.
        QTest::newRow("busy, nothing optional, colour left out")
            << std::optional<QString>() << std::optional<QString>() << false << QStringLiteral("leave")
            << object("{'summary': ' Essay ', 'transparency': 'opaque'}");
        // An empty string differs from nullopt: the key is written with "". Clearing the colour
        // writes colorId as an explicit null, and free maps to transparent.
        QTest::newRow("free, empty location and description, colour cleared")
            << std::optional<QString>(QString()) << std::optional<QString>(QString()) << true << QStringLiteral("clear")
            << object("{'summary': ' Essay ', 'transparency': 'transparent', 'location': '', 'description': '', "
                      "'colorId': null}");
        QTest::newRow("colour set")
            << std::optional<QString>(QStringLiteral("Room 4")) << std::optional<QString>(QStringLiteral("Bring notes"))
            << false << QStringLiteral("set:11")
            << object("{'summary': ' Essay ', 'transparency': 'opaque', 'location': 'Room 4', "
                      "'description': 'Bring notes', 'colorId': '11'}");
    }

    void otherKeys()
    {
        QFETCH(std::optional<QString>, location);
        QFETCH(std::optional<QString>, description);
        QFETCH(bool, free);
        QFETCH(QString, colour);
        QFETCH(QJsonObject, expected);

        const QDateTime start = utc("2025-05-05T09:00:00Z");
        // Every row is all-day over one day, because start and end are covered by the test above.
        QJsonObject body = eventBody(QStringLiteral(" Essay "), location, description, true, start,
                                     start.addDays(1), free, colourState(colour));
        // Checking before removing makes a body that lacks start or end fail here instead of
        // matching after the removals.
        QVERIFY(body.contains(u"start") && body.contains(u"end"));
        body.remove(QStringLiteral("start"));
        body.remove(QStringLiteral("end"));
        QCOMPARE(body, expected);
    }

    void colorIdForHex_data()
    {
        QTest::addColumn<std::optional<QString>>("hex");
        QTest::addColumn<std::optional<QString>>("colorId");

        // Matching ignores letter case, since "#D50000" maps to "11".
        QTest::newRow("lower case") << std::optional<QString>(QStringLiteral("#f6bf26")) << std::optional<QString>(QStringLiteral("5"));
        QTest::newRow("capitals") << std::optional<QString>(QStringLiteral("#D50000")) << std::optional<QString>(QStringLiteral("11"));
        QTest::newRow("grey") << std::optional<QString>(QStringLiteral("#616161")) << std::optional<QString>(QStringLiteral("8"));
        // The leading number sign is required, so bare hex finds no identifier.
        QTest::newRow("without the number sign") << std::optional<QString>(QStringLiteral("f6bf26")) << std::optional<QString>();
        QTest::newRow("not in the palette") << std::optional<QString>(QStringLiteral("#bdbdbd")) << std::optional<QString>();
        // Missing text gives nullopt rather than throwing.
        QTest::newRow("no text") << std::optional<QString>() << std::optional<QString>();
    }

    void colorIdForHex()
    {
        QFETCH(std::optional<QString>, hex);
        QFETCH(std::optional<QString>, colorId);
        QCOMPARE(CalendarService::colorIdForHex(hex), colorId);
    }

    void recordsDecodeStrictly_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty: decodes

        // Explicit nulls decode as if the keys were absent.
        QTest::newRow("nulls are absent") << QByteArray("{\"summary\":null,\"colorId\":null,\"extendedProperties\":null}")
                                          << QString();
        QTest::newRow("private map") << QByteArray("{\"extendedProperties\":{\"private\":{\"prevColorId\":\"5\"}}}")
                                     << QString();
        // A number is never coerced to a string; the failure names the full key path.
        QTest::newRow("number as colour") << QByteArray("{\"colorId\":5}") << QStringLiteral("decode(event.colorId: expected a string, found a number)");
        QTest::newRow("number in the private map")
            << QByteArray("{\"extendedProperties\":{\"private\":{\"prevColorId\":5}}}")
            << QStringLiteral("decode(event.extendedProperties.private.prevColorId: expected a string, found a number)");
        QTest::newRow("not an object") << QByteArray("[]") << QStringLiteral("decode(event: not a JSON object)");
    }

    void recordsDecodeStrictly()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        // On success, the empty string is compared with the expected failure, so a row that
        // expects an error fails if decoding succeeds. Otherwise the description of the thrown
        // DecodeError is compared.
        try {
            google::GEventEdit::decode(body);
            QCOMPARE(QString(), failure);
        } catch (const DecodeError &error) {
            QCOMPARE(error.describe(), failure);
        }
    }

    void titledEventStart_data()
    {
        QTest::addColumn<QJsonObject>("start");
        QTest::addColumn<QDateTime>("expected"); // invalid: no event

        // An offset of +11:00 moves 09:00 back to 22:00 UTC on the previous day.
        QTest::newRow("date-time with an offset")
            << object("{'dateTime': '2025-03-04T09:00:00+11:00'}") << utc("2025-03-03T22:00:00Z");
        // When both are present, dateTime is read first and the date is ignored.
        QTest::newRow("date-time wins over a date")
            << object("{'dateTime': '2025-03-04T09:00:00Z', 'date': '2025-01-01'}") << utc("2025-03-04T09:00:00Z");
        // With fractional seconds the dateTime is not read, and with no date to fall back on there
        // is no event.
        QTest::newRow("fractional seconds are not read") << object("{'dateTime': '2025-03-04T09:00:00.000Z'}")
                                                         << QDateTime();
        // The date alone starts at local midnight: 00:00+01:00 in Berlin on 2025-03-04 is 23:00Z
        // on the day before.
        QTest::newRow("an unreadable date-time falls back to the date")
            << object("{'dateTime': 'soon', 'date': '2025-03-04'}") << utc("2025-03-03T23:00:00Z");
        // In July Berlin is at +02:00, so midnight is 22:00Z on the previous day.
        QTest::newRow("a day starts at local midnight") << object("{'date': '2025-07-01'}")
                                                        << utc("2025-06-30T22:00:00Z");
        // The month must be zero-padded to two digits.
        QTest::newRow("a short day") << object("{'date': '2025-7-01'}") << QDateTime();
        QTest::newRow("no such day") << object("{'date': '2025-02-30'}") << QDateTime();
        // An empty start object yields no event.
        QTest::newRow("neither") << QJsonObject() << QDateTime();
    }

    void titledEventStart()
    {
        QFETCH(QJsonObject, start);
        QFETCH(QDateTime, expected);
        // Europe/Berlin, from the test's environment.
        QJsonObject event{{QStringLiteral("id"), QStringLiteral("e1")}, {QStringLiteral("start"), start}};
        // The event is serialized and decoded like a server reply. It carries only an id and a
        // start, with no summary and no recurrence.
        const auto titled = TitledEvent::from(google::GTitled::decode(QJsonDocument(event).toJson()));
        // A valid expected instant means an event must be produced, and an invalid one means none.
        QCOMPARE(titled.has_value(), expected.isValid());
        if (titled) {
            QCOMPARE(titled->start, expected);
            // With no summary in the reply, the title comes back empty.
            QCOMPARE(titled->title, QString());
            QVERIFY(!titled->recurringID);
        }
    }
};

// The test runs without a GUI application. initMain, which sets Europe/Berlin, runs before the
// application object is created.
QTEST_GUILESS_MAIN(TestEventBody)
#include "test_event_body.moc"
