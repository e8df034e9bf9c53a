#include "common/TestEnvironment.h"

#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/model/EventModel.h"

#include <QJsonDocument>
#include <QTest>

using namespace vandrel;

class TestEventModel : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("UTC"); }

private:
    static CalendarEvent minimal()
    {
        return CalendarEvent(QStringLiteral("ev1"), QStringLiteral("Lecture"), std::nullopt,
                             QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC),
                             QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC), false);
    }

    static QJsonObject object(const char *json) { return QJsonDocument::fromJson(json).object(); }

private slots:
    void minimalItemWritesOnlyRequiredKeys()
    {
        const QJsonObject o = toJson(minimal());
        QStringList keys = o.keys();
        keys.sort();
        QCOMPARE(keys, QStringList({"end", "id", "isAllDay", "start", "title"}));
        QCOMPARE(o.value("start").toString(), QStringLiteral("2026-01-15T09:00:00Z"));
        QCOMPARE(eventFromJson(o), minimal());
    }

    void everyFieldRoundTrips()
    {
        CalendarEvent e = minimal();
        e.location = "Room 4";
        e.googleTask = false;
        e.taskID = "t1";
        e.completed = true;
        e.notes = "bring / pen";
        e.htmlLink = "https://calendar.google.com/x";
        e.calendarName = "Classes";
        e.calendarColour = "#112233";
        e.isFree = false;
        e.eventColour = "#a4bdfc";
        e.taskListID = "list";
        e.apiTaskID = "api";
        e.appleCalendar = false;
        e.appleCalendarID = "home/cal";
        const QJsonObject o = toJson(e);
        QCOMPARE(o.size(), 19);
        QCOMPARE(eventFromJson(o), e);
    }

    void absentAndFalseDiffer()
    {
        CalendarEvent withFalse = minimal();
        withFalse.googleTask = false;
        QCOMPARE(toJson(withFalse).value("googleTask"), QJsonValue(false));
        QCOMPARE(eventFromJson(toJson(withFalse)).googleTask, std::optional<bool>(false));
        QVERIFY(withFalse != minimal());
    }

    void decodesLeniently_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("completedPresent");
        QTest::newRow("null is absent") << QByteArray("{\"id\":\"a\",\"title\":\"t\",\"start\":\"2026-01-15T09:00:00Z\",\"end\":\"2026-01-15T10:00:00Z\",\"isAllDay\":false,\"completed\":null}") << false;
        QTest::newRow("unknown key ignored") << QByteArray("{\"id\":\"a\",\"title\":\"t\",\"start\":\"2026-01-15T09:00:00Z\",\"end\":\"2026-01-15T10:00:00Z\",\"isAllDay\":false,\"colour\":\"#fff\"}") << false;
        QTest::newRow("offset date") << QByteArray("{\"id\":\"a\",\"title\":\"t\",\"start\":\"2026-01-15T10:00:00+01:00\",\"end\":\"2026-01-15T10:00:00Z\",\"isAllDay\":false,\"completed\":true}") << true;
    }

    void decodesLeniently()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, completedPresent);
        const CalendarEvent e = eventFromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(e.completed.has_value(), completedPresent);
        QCOMPARE(e.start, QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC));
    }

    void rejectsMalformedRecords_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("where");
        const QByteArray base = "\"id\":\"a\",\"title\":\"t\",\"end\":\"2026-01-15T10:00:00Z\"";
        QTest::newRow("missing isAllDay") << ("{\"start\":\"2026-01-15T09:00:00Z\"," + base + "}") << "isAllDay";
        QTest::newRow("key spelled in lower case") << ("{\"isallday\":false,\"start\":\"2026-01-15T09:00:00Z\"," + base + "}") << "isAllDay";
        QTest::newRow("null required") << ("{\"isAllDay\":null,\"start\":\"2026-01-15T09:00:00Z\"," + base + "}") << "isAllDay";
        QTest::newRow("string for a Bool") << ("{\"isAllDay\":false,\"completed\":\"true\",\"start\":\"2026-01-15T09:00:00Z\"," + base + "}") << "completed";
        QTest::newRow("Bool for a string") << ("{\"isAllDay\":false,\"notes\":true,\"start\":\"2026-01-15T09:00:00Z\"," + base + "}") << "notes";
        QTest::newRow("number for a string") << ("{\"isAllDay\":false,\"location\":4,\"start\":\"2026-01-15T09:00:00Z\"," + base + "}") << "location";
        QTest::newRow("date only") << ("{\"isAllDay\":false,\"start\":\"2026-01-15\"," + base + "}") << "start";
        QTest::newRow("no zone") << ("{\"isAllDay\":false,\"start\":\"2026-01-15T09:00:00\"," + base + "}") << "start";
        QTest::newRow("fraction") << ("{\"isAllDay\":false,\"start\":\"2026-01-15T09:00:00.5Z\"," + base + "}") << "start";
        QTest::newRow("month 13") << ("{\"isAllDay\":false,\"start\":\"2026-13-15T09:00:00Z\"," + base + "}") << "start";
        QTest::newRow("space separator") << ("{\"isAllDay\":false,\"start\":\"2026-01-15 09:00:00Z\"," + base + "}") << "start";
        QTest::newRow("non-ASCII digit") << ("{\"isAllDay\":false,\"start\":\"2026-01-1٥T09:00:00Z\"," + base + "}") << "start";
        // A year that is not four ASCII digits fails the record; it must not
        // be read as some year before the common era.
        QTest::newRow("year of letters") << ("{\"isAllDay\":false,\"start\":\"XXXX-01-05T09:00:00Z\"," + base + "}") << "start";
        QTest::newRow("letter O in the year") << ("{\"isAllDay\":false,\"start\":\"2O26-01-15T09:00:00Z\"," + base + "}") << "start";
        QTest::newRow("full-width year") << ("{\"isAllDay\":false,\"start\":\"２０２６-01-15T09:00:00Z\"," + base + "}") << "start";
        QTest::newRow("signed year") << ("{\"isAllDay\":false,\"start\":\"-026-01-15T09:00:00Z\"," + base + "}") << "start";
        QTest::newRow("year zero") << ("{\"isAllDay\":false,\"start\":\"0000-01-15T09:00:00Z\"," + base + "}") << "start";
        QTest::newRow("year of letters in the end")
            << QByteArray("{\"isAllDay\":false,\"id\":\"a\",\"title\":\"t\",\"start\":\"2026-01-15T09:00:00Z\","
                          "\"end\":\"XXXX-01-15T10:00:00Z\"}")
            << "end";
    }

    void rejectsMalformedRecords()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, where);
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        QVERIFY(!o.isEmpty());
        try {
            eventFromJson(o);
            QFAIL("decoded");
        } catch (const DecodeError &error) {
            QVERIFY2(error.where().endsWith(where), qPrintable(error.describe()));
        }
    }

    void oneBadRecordFailsTheList()
    {
        QJsonArray list = toJson(QList<CalendarEvent>{minimal(), minimal()});
        QCOMPARE(eventsFromJson(list).size(), 2);
        QJsonObject bad = list[1].toObject();
        bad.insert("completed", "true");
        list[1] = bad;
        QVERIFY_THROWS_EXCEPTION(DecodeError, eventsFromJson(list));
        QVERIFY_THROWS_EXCEPTION(DecodeError, eventsFromJson(QJsonValue(QJsonObject())));
    }

    void equalityUnderCanonicalEquivalence()
    {
        CalendarEvent composed = minimal();
        composed.title = QStringLiteral("Caf\u00e9");
        CalendarEvent decomposed = minimal();
        decomposed.title = QStringLiteral("Cafe\u0301");
        QCOMPARE(composed, decomposed);
        QCOMPARE(qHash(composed), qHash(decomposed));

        CalendarEvent otherNotes = minimal();
        otherNotes.notes = "x";
        QVERIFY(otherNotes != minimal());
        CalendarEvent laterEnd = minimal();
        laterEnd.end = laterEnd.end.addMSecs(1);
        QVERIFY(laterEnd != minimal());
    }

    void wholeSecondsSurviveTheJsonForm()
    {
        CalendarEvent e = minimal();
        e.start = QDateTime(QDate(2026, 1, 15), QTime(9, 0, 7), Qt::UTC);
        QCOMPARE(eventFromJson(toJson(e)), e);
    }
};

QTEST_GUILESS_MAIN(TestEventModel)
#include "test_eventmodel.moc"
