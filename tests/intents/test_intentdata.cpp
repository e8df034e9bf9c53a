// Runs in Europe/Berlin (see CMakeLists.txt): its clock changes give days of
// 23 and 25 hours. Every time here is local wall-clock time.
#include "IntentItems.h"
#include "common/SampleItems.h"
#include "common/TestEnvironment.h"

#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/intents/IntentData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vandrel;
using namespace vandrel::intents;
using namespace intent_items;
using testing_support::idsOf;

// These metatypes let the optional file bytes and the load problem be QTest data columns.
Q_DECLARE_METATYPE(std::optional<QByteArray>)
Q_DECLARE_METATYPE(vandrel::EventStore::LoadProblem)

namespace {

// Reset before each call to refreshCacheIfStale, so the count belongs to that call alone.
int syncCalls = 0;

// Counts the call and reports Failed, so no new data arrives. The test only checks whether a sync
// was asked for.
QCoro::Task<CalendarSync::Outcome> countingSync()
{
    ++syncCalls;
    co_return CalendarSync::Outcome::Failed;
}

const QDate monday(2025, 9, 8);
const QDate springForward(2025, 3, 30); // 23 hours
const QDate fallBack(2025, 10, 26);     // 25 hours

} // namespace

// init deletes the cache file before every test, so each data row starts from no file and writes
// only what it needs.
class TestIntentData : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private:
    // Set as XDG_DATA_HOME, so EventStore::fileURL points inside this temporary directory.
    QTemporaryDir m_data;

    // Writes raw bytes without going through EventStore, so malformed or hand-made content can be
    // planted.
    void writeCache(const QByteArray &bytes)
    {
        QFile file(*EventStore::fileURL());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        // The variable must be set before the first fileURL call. The QVERIFY then checks that a
        // cache path could be formed at all.
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        QVERIFY(EventStore::fileURL());
    }

    void init() { QFile::remove(*EventStore::fileURL()); }

    // ageSeconds is how far the injected clock stands past the file's modification time. 900 is
    // still fresh and 901 stale, so the limit includes 900 s. A clock 300 s behind the file counts
    // as fresh, but 86400 s behind counts as stale. No file at all always asks for a sync.
    void refreshCacheIfStale_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<int>("syncs");
        QTest::newRow("exactly 900 s is fresh") << true << 900 << 0;
        QTest::newRow("901 s is stale") << true << 901 << 1;
        QTest::newRow("five minutes ahead is fresh") << true << -300 << 0;
        QTest::newRow("a day ahead, the clock set back, is stale") << true << -86400 << 1;
        QTest::newRow("no file is stale") << false << 0 << 1;
    }

    void refreshCacheIfStale()
    {
        QFETCH(bool, withFile);
        QFETCH(int, ageSeconds);
        QFETCH(int, syncs);
        if (withFile)
            QVERIFY(EventStore::save({}));
        // With no file there is no modification date, so the current time stands in and the age is
        // just ageSeconds, which is 0 in that row.
        const QDateTime written = EventStore::modificationDate().value_or(QDateTime::currentDateTimeUtc());
        syncCalls = 0;
        // The lambda is the clock refreshCacheIfStale reads. QCoro::waitFor runs the coroutine to
        // completion before syncCalls is read.
        QCoro::waitFor(intents::refreshCacheIfStale([=] { return written.addSecs(ageSeconds); }, &countingSync));
        QCOMPARE(syncCalls, syncs);
    }

    void readCachedItems_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("content");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<EventStore::LoadProblem>("problem");
        // b is encoded before a although a starts earlier, so the first row shows readCachedItems
        // keeps file order and does not sort.
        const QByteArray good = EventStore::encode({lesson("b", "B", at(monday, 10), at(monday, 11)),
                                                    lesson("a", "A", at(monday, 9), at(monday, 10))});
        QTest::newRow("file order, unsorted") << std::optional(good) << QStringList{"b", "a"} << EventStore::LoadProblem::None;
        QTest::newRow("no file") << std::optional<QByteArray>() << QStringList{} << EventStore::LoadProblem::Missing;
        QTest::newRow("not JSON") << std::optional<QByteArray>("{") << QStringList{} << EventStore::LoadProblem::Unreadable;
        QByteArray oneBad = good;
        // Replaces A's title string with a number to break one record. The QVERIFY makes sure the
        // replacement happened; otherwise the row would quietly test good data.
        oneBad.replace("\"title\":\"A\"", "\"title\":7");
        QVERIFY(oneBad != good);
        QTest::newRow("one bad record gives no partial list")
            << std::optional(oneBad) << QStringList{} << EventStore::LoadProblem::Unreadable;
        // An empty JSON array is valid: no items and no problem, unlike a missing file.
        QTest::newRow("empty list") << std::optional<QByteArray>("[]") << QStringList{} << EventStore::LoadProblem::None;
    }

    void readCachedItems()
    {
        QFETCH(std::optional<QByteArray>, content);
        QFETCH(QStringList, ids);
        QFETCH(EventStore::LoadProblem, problem);
        // A row with no content writes nothing. Since init removed the file, that row exercises
        // Missing.
        if (content)
            writeCache(*content);
        const CachedItems cached = intents::readCachedItems();
        QCOMPARE(idsOf(cached.items), ids);
        QCOMPARE(cached.problem, problem);
    }

    // Each row gives items, the current time, and the expected ids due today and tomorrow, in
    // order.
    void tasksDue_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("today");
        QTest::addColumn<QStringList>("tomorrow");

        const QDate sunday = monday.addDays(-1), tuesday = monday.addDays(1);
        QTest::newRow("all-day today and tomorrow; a two-day item is no task")
            << QList{allDayItem("tue", "T", tuesday), allDayItem("two", "2", monday, 2), allDayItem("mon", "M", monday)}
            << at(monday, 12) << QStringList{"mon"} << QStringList{"tue"};
        // "late" is due Sunday 23:45 but ends Monday 00:30, so on Monday morning it counts as due
        // today. "early" ends Sunday 23:59 and counts on neither day.
        QTest::newRow("due 23:45 yesterday and ending after midnight is due today")
            << QList{coursework("late", "L", at(sunday, 23, 45), at(monday, 0, 30)),
                     coursework("early", "E", at(sunday, 22), at(sunday, 23, 59))}
            << at(monday, 8) << QStringList{"late"} << QStringList{};
        // A start at exactly Tuesday 00:00 belongs to tomorrow, not to today's end.
        QTest::newRow("a start at exactly tomorrow is tomorrow's")
            << QList{googleTask("t", "T", tuesday, QTime(0, 0))} << at(monday, 8) << QStringList{} << QStringList{"t"};
        QTest::newRow("completed tasks are never due")
            << QList{completed(googleTask("a", "A", monday, QTime(9, 0))), completed(allDayItem("b", "B", tuesday))}
            << at(monday, 8) << QStringList{} << QStringList{};
        QTest::newRow("a task of this morning is still due tonight; classes never")
            << QList{googleTask("g", "G", monday, QTime(8, 0)), lesson("c", "C", at(monday, 9), at(monday, 10))}
            << at(monday, 20) << QStringList{"g"} << QStringList{};
        // x and y share 09:00 and keep their input order, so the sort must be stable.
        QTest::newRow("sorted by start, equal starts in input order")
            << QList{googleTask("late", "L", monday, QTime(14, 0)), googleTask("x", "X", monday, QTime(9, 0)),
                     googleTask("y", "Y", monday, QTime(9, 0))}
            << at(monday, 8) << QStringList{"x", "y", "late"} << QStringList{};
        // Asked at 01:00 on the 23-hour day. 23:30 still falls on that date, and the next day's
        // 00:00 falls on tomorrow, so days follow the calendar date, not a count of 24 hours.
        QTest::newRow("23-hour day: its last half hour is today, the next midnight tomorrow")
            << QList{googleTask("night", "N", springForward, QTime(23, 30)),
                     googleTask("next", "X", springForward.addDays(1), QTime(0, 0)),
                     allDayItem("whole", "W", springForward)}
            << at(springForward, 1) << QStringList{"whole", "night"} << QStringList{"next"};
        // The current time is built by adding 3600 s of real time to a local 02:30 on the 25-hour
        // day.
        QTest::newRow("25-hour day, asked in its repeated hour")
            << QList{googleTask("night", "N", fallBack, QTime(23, 30)),
                     googleTask("next", "X", fallBack.addDays(1), QTime(0, 0)),
                     allDayItem("whole", "W", fallBack)}
            << QDateTime(fallBack, QTime(2, 30), Qt::LocalTime).addSecs(3600) << QStringList{"whole", "night"}
            << QStringList{"next"};
    }

    void tasksDue()
    {
        QFETCH(QList<CalendarEvent>, items);
        QFETCH(QDateTime, now);
        QFETCH(QStringList, today);
        QFETCH(QStringList, tomorrow);
        QCOMPARE(idsOf(tasksDueToday(items, now)), today);
        QCOMPARE(idsOf(tasksDueTomorrow(items, now)), tomorrow);
        // Passing the same instant in UTC must give the same list, so the day is taken in local
        // time whatever the time spec of now.
        QCOMPARE(idsOf(tasksDueToday(items, now.toUTC())), today);
    }

    // b and a both start at Monday 00:00, and the expected order places the all-day item among
    // them in input order. sortedByStart therefore keeps equal starts in place, while
    // sortedByStartAllDayFirst moves the all-day item ahead and keeps the rest in order.
    void sorts()
    {
        const QList<CalendarEvent> items{lesson("b", "B", at(monday, 0), at(monday, 2)),
                                         allDayItem("all", "A", monday), lesson("a", "A", at(monday, 0), at(monday, 1))};
        QCOMPARE(idsOf(sortedByStart(items)), (QStringList{"b", "all", "a"}));
        QCOMPARE(idsOf(sortedByStartAllDayFirst(items)), (QStringList{"all", "b", "a"}));
    }

    // Today's count wins whenever it is non-zero; tomorrow's is used only when today has none. One
    // gives "task" and more give "tasks". With both zero the sentence is empty.
    void alsoTasksSentence_data()
    {
        QTest::addColumn<int>("today");
        QTest::addColumn<int>("tomorrow");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("2 today, 3 tomorrow") << 2 << 3 << "You also have 2 tasks due today.";
        QTest::newRow("1 today") << 1 << 0 << "You also have 1 task due today.";
        QTest::newRow("none today, 1 tomorrow") << 0 << 1 << "You also have 1 task due tomorrow.";
        QTest::newRow("none today, 3 tomorrow") << 0 << 3 << "You also have 3 tasks due tomorrow.";
        QTest::newRow("none") << 0 << 0 << "";
    }

    void alsoTasksSentence()
    {
        QFETCH(int, today);
        QFETCH(int, tomorrow);
        QFETCH(QString, sentence);
        // On the 23-hour day, where counting 24 hours would misplace tomorrow.
        QList<CalendarEvent> items{lesson("c", "C", at(springForward, 9), at(springForward, 10))};
        // Tasks at 23:30 on the 23-hour day count for today, and tasks at the next midnight count
        // for tomorrow. The lesson is never counted. Ids repeat across the two loops, which the
        // count accepts.
        for (int i = 0; i < today; ++i)
            items << googleTask(QString::number(i), "T", springForward, QTime(23, 30));
        for (int i = 0; i < tomorrow; ++i)
            items << googleTask(QString::number(i), "T", springForward.addDays(1), QTime(0, 0));
        QCOMPARE(intents::alsoTasksSentence(items, at(springForward, 8)), sentence);
    }

    // Two names are joined by "and". Three or more take commas with a final ", and". The last row
    // expects "Task: " and "Quiz: " to be dropped from the spoken form: "CS101 Quiz: Unit 3"
    // becomes "CS101 Unit 3".
    void joinedNames_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("one") << QStringList{"Essay"} << "Essay";
        QTest::newRow("two") << QStringList{"Essay", "Quiz"} << "Essay and Quiz";
        QTest::newRow("three") << QStringList{"Essay", "Quiz", "Lab"} << "Essay, Quiz, and Lab";
        QTest::newRow("by their spoken titles") << QStringList{"Task: read ch. 2", "CS101 Quiz: Unit 3"}
                                                << "read ch. 2 and CS101 Unit 3";
    }

    void joinedNames()
    {
        QFETCH(QStringList, titles);
        QFETCH(QString, phrase);
        QList<CalendarEvent> tasks;
        // The title doubles as the id, so duplicate titles would give duplicate ids.
        for (const QString &title : titles)
            tasks << googleTask(title, title, monday);
        QCOMPARE(intents::joinedNames(tasks), phrase);
    }
};

QTEST_GUILESS_MAIN(TestIntentData)
#include "test_intentdata.moc"
