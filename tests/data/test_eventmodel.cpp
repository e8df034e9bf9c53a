/*
 * Checks CalendarEvent's JSON form and its predicates. Encoding with toJson and decoding with
 * eventFromJson and eventsFromJson must round-trip, leave out unset optional fields, accept null
 * and unknown keys, and throw DecodeError naming the bad key for wrong types, missing keys and
 * malformed timestamps. Equality and qHash must ignore Unicode composition. The flag predicates
 * are checked over every combination of the four optional flags, and over calendars, all-day spans
 * and task identifiers. initMain sets the zone to UTC before the application starts, so times read
 * the same under any shell.
 */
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
    // The baseline that most tests change one field of: a one-hour UTC item holding only the
    // required fields.
    static CalendarEvent minimal()
    {
        return CalendarEvent(QStringLiteral("ev1"), QStringLiteral("Lecture"), std::nullopt,
                             QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC),
                             QDateTime(QDate(2026, 1, 15), QTime(10, 0), Qt::UTC), false);
    }

    static QJsonObject object(const char *json) { return QJsonDocument::fromJson(json).object(); }

    // The values 0, 1 and 2 match the loop indices and the order of `names` in
    // flagPredicates_data, whose rows carry them as plain ints.
    enum FlagState { Absent, False, True };
    static std::optional<bool> flag(int state)
    {
        // Absent means no value at all, which is distinct from false.
        return state == Absent ? std::nullopt : std::optional<bool>(state == True);
    }

private slots:
    void minimalItemWritesOnlyRequiredKeys()
    {
        const QJsonObject o = toJson(minimal());
        QStringList keys = o.keys();
        keys.sort();
        // Unset optional fields must be left out rather than written as null, so only the five
        // required keys remain.
        QCOMPARE(keys, QStringList({"end", "id", "isAllDay", "start", "title"}));
        // A UTC time is written with a Z and whole seconds.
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
        // The 19 keys are the five required ones plus the fourteen optional ones set above, false
        // values included.
        QCOMPARE(o.size(), 19);
        QCOMPARE(eventFromJson(o), e);
    }

    void absentAndFalseDiffer()
    {
        CalendarEvent withFalse = minimal();
        withFalse.googleTask = false;
        // An optional flag set to false is written as false and read back as false, not dropped.
        QCOMPARE(toJson(withFalse).value("googleTask"), QJsonValue(false));
        QCOMPARE(eventFromJson(toJson(withFalse)).googleTask, std::optional<bool>(false));
        // Equality also tells an explicit false apart from an absent flag.
        QVERIFY(withFalse != minimal());
    }

    void decodesLeniently_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("completedPresent");
        // Only the third row sets completed. In every row, start must read as 09:00 UTC; in the
        // third it does so through its +01:00 offset.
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
        // QDateTime equality compares instants, so 10:00+01:00 equals 09:00Z.
        QCOMPARE(e.start, QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC));
    }

    void rejectsMalformedRecords_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("where");
        // The shared part lacks start and isAllDay, which each row adds in its own form.
        const QByteArray base = "\"id\":\"a\",\"title\":\"t\",\"end\":\"2026-01-15T10:00:00Z\"";
        QTest::newRow("missing isAllDay") << ("{\"start\":\"2026-01-15T09:00:00Z\"," + base + "}") << "isAllDay";
        // Keys are matched with their exact case.
        QTest::newRow("key spelled in lower case") << ("{\"isallday\":false,\"start\":\"2026-01-15T09:00:00Z\"," + base + "}") << "isAllDay";
        QTest::newRow("null required") << ("{\"isAllDay\":null,\"start\":\"2026-01-15T09:00:00Z\"," + base + "}") << "isAllDay";
        QTest::newRow("string for a Bool") << ("{\"isAllDay\":false,\"completed\":\"true\",\"start\":\"2026-01-15T09:00:00Z\"," + base + "}") << "completed";
        QTest::newRow("Bool for a string") << ("{\"isAllDay\":false,\"notes\":true,\"start\":\"2026-01-15T09:00:00Z\"," + base + "}") << "notes";
        QTest::newRow("number for a string") << ("{\"isAllDay\":false,\"location\":4,\"start\":\"2026-01-15T09:00:00Z\"," + base + "}") << "location";
        // The timestamp rows require a full date, a T separator, whole seconds and a zone.
        QTest::newRow("date only") << ("{\"isAllDay\":false,\"start\":\"2026-01-15\"," + base + "}") << "start";
        QTest::newRow("no zone") << ("{\"isAllDay\":false,\"start\":\"2026-01-15T09:00:00\"," + base + "}") << "start";
        QTest::newRow("fraction") << ("{\"isAllDay\":false,\"start\":\"2026-01-15T09:00:00.5Z\"," + base + "}") << "start";
        QTest::newRow("month 13") << ("{\"isAllDay\":false,\"start\":\"2026-13-15T09:00:00Z\"," + base + "}") << "start";
        QTest::newRow("space separator") << ("{\"isAllDay\":false,\"start\":\"2026-01-15 09:00:00Z\"," + base + "}") << "start";
        // A digit from another script counts as no digit.
        QTest::newRow("non-ASCII digit") << ("{\"isAllDay\":false,\"start\":\"2026-01-1٥T09:00:00Z\"," + base + "}") << "start";
        // A year that is not four ASCII digits fails the record; it must not
        // be read as some year before the common era.
        QTest::newRow("year of letters") << ("{\"isAllDay\":false,\"start\":\"XXXX-01-05T09:00:00Z\"," + base + "}") << "start";
        QTest::newRow("letter O in the year") << ("{\"isAllDay\":false,\"start\":\"2O26-01-15T09:00:00Z\"," + base + "}") << "start";
        QTest::newRow("full-width year") << ("{\"isAllDay\":false,\"start\":\"２０２６-01-15T09:00:00Z\"," + base + "}") << "start";
        QTest::newRow("signed year") << ("{\"isAllDay\":false,\"start\":\"-026-01-15T09:00:00Z\"," + base + "}") << "start";
        // Year zero is refused, like a signed year.
        QTest::newRow("year zero") << ("{\"isAllDay\":false,\"start\":\"0000-01-15T09:00:00Z\"," + base + "}") << "start";
        // The end timestamp is checked too, and the error must point at end.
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
        // An empty object would mean the row's own JSON failed to parse, and the row would test
        // nothing.
        QVERIFY(!o.isEmpty());
        try {
            eventFromJson(o);
            // Reached only when decoding did not throw.
            QFAIL("decoded");
        } catch (const DecodeError &error) {
            // where() must end with the key named in the row; describe() is printed when it does
            // not.
            QVERIFY2(error.where().endsWith(where), qPrintable(error.describe()));
        }
    }

    void oneBadRecordFailsTheList()
    {
        QJsonArray list = toJson(QList<CalendarEvent>{minimal(), minimal()});
        // Two good records decode to two items.
        QCOMPARE(eventsFromJson(list).size(), 2);
        QJsonObject bad = list[1].toObject();
        // A string where a Bool belongs makes this one record bad.
        bad.insert("completed", "true");
        list[1] = bad;
        // One bad record fails the whole list rather than being skipped.
        QVERIFY_THROWS_EXCEPTION(DecodeError, eventsFromJson(list));
        // An object where a list is expected throws as well.
        QVERIFY_THROWS_EXCEPTION(DecodeError, eventsFromJson(QJsonValue(QJsonObject())));
    }

    void equalityUnderCanonicalEquivalence()
    {
        CalendarEvent composed = minimal();
        composed.title = QStringLiteral("Caf\u00e9");
        CalendarEvent decomposed = minimal();
        decomposed.title = QStringLiteral("Cafe\u0301");
        // A precomposed é and an e with a combining accent must compare equal and hash equally, as
        // QHash and QSet need when both meet.
        QCOMPARE(composed, decomposed);
        QCOMPARE(qHash(composed), qHash(decomposed));

        CalendarEvent otherNotes = minimal();
        otherNotes.notes = "x";
        QVERIFY(otherNotes != minimal());
        CalendarEvent laterEnd = minimal();
        laterEnd.end = laterEnd.end.addMSecs(1);
        // A different note, or an end later by a single millisecond, still makes the items differ.
        QVERIFY(laterEnd != minimal());
    }

    void wholeSecondsSurviveTheJsonForm()
    {
        CalendarEvent e = minimal();
        // Seven seconds past the minute must survive encoding, since the JSON form keeps whole
        // seconds.
        e.start = QDateTime(QDate(2026, 1, 15), QTime(9, 0, 7), Qt::UTC);
        QCOMPARE(eventFromJson(toJson(e)), e);
    }

    // Every combination of the four optional flags, each absent, false or
    // true, on a timed item of the primary calendar that names a task list
    // and a task: only true counts.
    void flagPredicates_data()
    {
        QTest::addColumn<QList<int>>("flags"); // googleTask, completed, isFree, appleCalendar
        QTest::addColumn<bool>("googleTask");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("free");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("isClass");
        QTest::addColumn<bool>("timedNonTask");
        QTest::addColumn<bool>("timedNonGoogleTask");
        QTest::addColumn<bool>("actionableGoogleTask");

        // The string for each index names the row.
        const char *const names[] = {"absent", "false", "true"};
        for (int task = 0; task < 3; ++task) {
            for (int done = 0; done < 3; ++done) {
                for (int free = 0; free < 3; ++free) {
                    for (int local = 0; local < 3; ++local) {
                        const QByteArray row = QByteArray("task ") + names[task] + ", done " + names[done]
                            + ", free " + names[free] + ", local " + names[local];
                        // This gives 81 rows, each expecting values derived from the flags alone.
                        // googleTask, completed, free and local each follow their own flag being
                        // true. own needs neither task nor local true; isClass also needs free not
                        // true. timedNonTask needs task and free not true, and timedNonGoogleTask
                        // needs task not true. actionableGoogleTask equals googleTask, because
                        // both ids are set. For example, task absent, done true, free false and
                        // local true give own false, isClass false, timedNonTask true,
                        // timedNonGoogleTask true and actionable false. completed affects only
                        // isCompleted.
                        QTest::newRow(row.constData())
                            << QList<int>{task, done, free, local} << (task == True) << (done == True)
                            << (free == True) << (local == True) << (task != True && local != True)
                            << (task != True && free != True && local != True)
                            << (task != True && free != True) << (task != True) << (task == True);
                    }
                }
            }
        }
    }

    void flagPredicates()
    {
        QFETCH(QList<int>, flags);
        QFETCH(bool, googleTask);
        QFETCH(bool, completed);
        QFETCH(bool, free);
        QFETCH(bool, local);
        QFETCH(bool, own);
        QFETCH(bool, isClass);
        QFETCH(bool, timedNonTask);
        QFETCH(bool, timedNonGoogleTask);
        QFETCH(bool, actionableGoogleTask);

        CalendarEvent e = minimal();
        // Both identifiers are set so that actionableGoogleTask turns on the googleTask flag
        // alone.
        e.taskListID = QStringLiteral("list");
        e.apiTaskID = QStringLiteral("task");
        e.googleTask = flag(flags[0]);
        e.completed = flag(flags[1]);
        e.isFree = flag(flags[2]);
        e.appleCalendar = flag(flags[3]);
        QCOMPARE(e.isGoogleTask(), googleTask);
        QCOMPARE(e.isCompleted(), completed);
        QCOMPARE(e.isMarkedFree(), free);
        QCOMPARE(e.isFromLocalCalendar(), local);
        QCOMPARE(e.isOwn(), own);
        QCOMPARE(e.isClass(), isClass);
        QCOMPARE(e.isTimedNonTask(), timedNonTask);
        QCOMPARE(e.isTimedNonGoogleTask(), timedNonGoogleTask);
        QCOMPARE(e.isActionableGoogleTask(), actionableGoogleTask);
    }

    // What the flags alone do not decide: the calendar, the item's days and
    // the task's list and identifier.
    void ownAndClass_data()
    {
        QTest::addColumn<CalendarEvent>("event");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("isClass");
        QTest::addColumn<bool>("timedNonTask");
        QTest::addColumn<bool>("timedNonGoogleTask");
        QTest::addColumn<bool>("actionableGoogleTask");

        QTest::newRow("timed, primary calendar") << minimal() << true << true << true << true << false;
        CalendarEvent named = minimal();
        named.calendarName = QStringLiteral("Lectures");
        QTest::newRow("timed, other calendar") << named << false << true << true << true << false;
        CalendarEvent namedFree = named;
        namedFree.isFree = true;
        // On another calendar, being free leaves an item a class; on the primary calendar (the
        // last timed row) it does not.
        QTest::newRow("free, other calendar") << namedFree << false << true << true << true << false;
        CalendarEvent namedTask = named;
        namedTask.googleTask = true;
        // A Google Task is never a class or a timed non-task. It is actionable only once both its
        // list and its own identifier are set, whether all-day or not.
        QTest::newRow("Google Task, named list, no identifiers") << namedTask << false << false << false << false
                                                                 << false;
        CalendarEvent listedTask = namedTask;
        listedTask.taskListID = QStringLiteral("list");
        QTest::newRow("Google Task with its list only") << listedTask << false << false << false << false << false;
        listedTask.apiTaskID = QStringLiteral("task");
        QTest::newRow("Google Task with its list and itself") << listedTask << false << false << false << false
                                                              << true;
        CalendarEvent allDayTask = listedTask;
        allDayTask.isAllDay = true;
        QTest::newRow("all-day Google Task") << allDayTask << false << false << false << false << true;
        CalendarEvent localNamed = named;
        localNamed.appleCalendar = true;
        // An item of a calendar on this computer is neither own nor a class, free or not, yet it
        // counts among the timed non-tasks.
        QTest::newRow("calendar on this computer") << localNamed << false << false << true << true << false;
        localNamed.isFree = true;
        QTest::newRow("free, calendar on this computer") << localNamed << false << false << true << true << false;
        CalendarEvent done = minimal();
        done.completed = true;
        // Completion does not stop an item from being a class.
        QTest::newRow("completed class") << done << true << true << true << true << false;
        CalendarEvent freeOwn = minimal();
        freeOwn.isFree = true;
        // Free on the primary calendar makes a timed task: neither a class nor a timed non-task.
        QTest::newRow("free, primary calendar: a timed task") << freeOwn << true << false << false << true << false;

        const QDate day(2026, 1, 15);
        CalendarEvent oneDay = minimal();
        oneDay.isAllDay = true;
        oneDay.start = QDateTime(day, QTime(0, 0), Qt::UTC);
        oneDay.end = QDateTime(day.addDays(1), QTime(0, 0), Qt::UTC);
        // In these rows an all-day item, over one day or several, is own only on the primary
        // calendar, and every other predicate is false.
        QTest::newRow("one all-day day") << oneDay << true << false << false << false << false;
        CalendarEvent days = oneDay;
        days.end = QDateTime(day.addDays(3), QTime(0, 0), Qt::UTC);
        QTest::newRow("all-day over days") << days << true << false << false << false << false;
        CalendarEvent namedDays = days;
        namedDays.calendarName = QStringLiteral("Holidays");
        QTest::newRow("all-day, other calendar") << namedDays << false << false << false << false << false;
    }

    void ownAndClass()
    {
        QFETCH(CalendarEvent, event);
        QFETCH(bool, own);
        QFETCH(bool, isClass);
        QFETCH(bool, timedNonTask);
        QFETCH(bool, timedNonGoogleTask);
        QFETCH(bool, actionableGoogleTask);
        QCOMPARE(event.isOwn(), own);
        QCOMPARE(event.isClass(), isClass);
        // The overload taking a default LocalDays must agree with isClass() in every row.
        QCOMPARE(event.isClass(LocalDays()), isClass);
        QCOMPARE(event.isTimedNonTask(), timedNonTask);
        QCOMPARE(event.isTimedNonGoogleTask(), timedNonGoogleTask);
        QCOMPARE(event.isActionableGoogleTask(), actionableGoogleTask);
    }
};

// Runs without a GUI application; initMain runs before the core application is built.
QTEST_GUILESS_MAIN(TestEventModel)
#include "test_eventmodel.moc"
