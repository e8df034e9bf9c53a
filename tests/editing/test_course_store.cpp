// The course list: its stored form, the courses the cached classes suggest,
// and the store over its two key-value stores.
#include "common/TestEnvironment.h"

#include "EditingTestSupport.h"
#include "MemoryKeyValueStore.h"
#include "common/StoredFiles.h"

#include "Vandrel/editing/Course.h"
#include "Vandrel/editing/CourseStore.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vandrel;
using editingtest::at;
using editingtest::timedClass;

// Lets QList<CalendarEvent> be a column of QTest data in derive_data.
Q_DECLARE_METATYPE(QList<vandrel::CalendarEvent>)

namespace {

// The zone classAt's times are given in.
const QTimeZone berlin("Europe/Berlin");
const QString key = CourseStore::storageKey;

using MemoryStore = editingtest::MemoryKeyValueStore;

// Fixed ids, so encoded lists compare byte for byte and a decoded id can be checked.
const QUuid idA = QUuid::fromString(QStringLiteral("11111111-1111-1111-1111-111111111111"));
const QUuid idB = QUuid::fromString(QStringLiteral("22222222-2222-2222-2222-222222222222"));

// The bytes a store holds for this list.
QByteArray listOf(const QList<Course> &courses)
{
    return encodeCourses(courses);
}

// A course labels as "CODE (Name)", or as its code alone when the name is empty, as storedForm
// shows.
QStringList labels(const QList<Course> &courses)
{
    QStringList result;
    for (const Course &course : courses)
        result.append(course.label());
    return result;
}

// A timed class at 10:00 Berlin time on the given day of March 2025, with the title passed for
// both of timedClass's first two arguments.
CalendarEvent classAt(const QString &title, int day = 20)
{
    return timedClass(title, title, at(berlin, 2025, 3, day, 10));
}

} // namespace

// Checks the course list's stored form, the courses derived from the cached timetable, and
// CourseStore over a cloud and a local key-value store: which copy is read, when the cache seeds
// an empty list, how unreadable copies are kept aside before being replaced, and how a save that
// nothing wrote is reported.
class TestCourseStore : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private:
    // In-memory key-value stores for the cloud and the local store; init empties both.
    MemoryStore m_cloud, m_local;
    // The timetable CourseStore seeds from; the lambda in open() returns it afresh on each call,
    // so a test may fill it after opening and a later seedFromCache sees it.
    QList<CalendarEvent> m_cache;

    // Each call opens a new store over the same two key-value stores, so a second call acts as the
    // application's next run.
    std::unique_ptr<CourseStore> open()
    {
        return std::make_unique<CourseStore>(m_cloud, m_local, [this] { return m_cache; });
    }

private Q_SLOTS:
    // Resets both stores and the cache so no test sees another's data.
    void init()
    {
        m_cloud = MemoryStore();
        m_local = MemoryStore();
        m_cache.clear();
    }

    // --- the stored form ---

    void storedForm()
    {
        // Two courses with the fixed ids, one without a name.
        const QList<Course> courses{{idA, "MUSC141", "Ethnomusicology"}, {idB, "HIST200", ""}};
        const QByteArray data = encodeCourses(courses);
        // The stored form is a single line, with no newline in it.
        QVERIFY(!data.contains('\n'));
        // Decoding the encoded list gives back the same courses.
        QCOMPARE(decodeCourses(data), courses);
        QCOMPARE(labels(courses), QStringList({"MUSC141 (Ethnomusicology)", "HIST200"}));
        // Lower-case identifiers read too.
        QCOMPARE(decodeCourses(R"([{"id":"11111111-1111-1111-1111-111111111111","code":"A1","name":""}])")->first().id,
                 idA);
    }

    // Each row must fail to decode as a whole.
    void undecodable_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("not JSON") << QByteArray("[{");
        QTest::newRow("an object") << QByteArray("{}");
        // A missing name field fails the list.
        QTest::newRow("no name") << QByteArray(R"([{"id":"11111111-1111-1111-1111-111111111111","code":"A1"}])");
        QTest::newRow("a number for a code")
            << QByteArray(R"([{"id":"11111111-1111-1111-1111-111111111111","code":1,"name":""}])");
        QTest::newRow("not a UUID") << QByteArray(R"([{"id":"x","code":"A1","name":""}])");
        // One bad entry fails the whole list; it is not skipped.
        QTest::newRow("one bad course fails the list")
            << QByteArray(R"([{"id":"11111111-1111-1111-1111-111111111111","code":"A1","name":""},{"id":"x"}])");
    }

    void undecodable()
    {
        QFETCH(QByteArray, data);
        // Undecodable data gives no list at all, not an empty one.
        QCOMPARE(decodeCourses(data), std::nullopt);
    }

    // --- courses found in the timetable ---

    void derive_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::addColumn<QStringList>("expected");

        // All-day events, Google tasks, free items with no calendar name and Apple calendar items
        // are not taken as classes.
        CalendarEvent allDay = classAt("ART300 Field trip");
        allDay.isAllDay = true;
        CalendarEvent task = classAt("BIO100 Essay");
        task.googleTask = true;
        CalendarEvent coursework = classAt("CHEM110 Quiz");
        coursework.calendarName.reset();
        coursework.isFree = true;
        CalendarEvent local = classAt("DANC120 Rehearsal");
        local.appleCalendar = true;
        CalendarEvent freeOtherCalendar = classAt("ECON101 Lecture");
        freeOtherCalendar.isFree = true; // free but not in the primary calendar: a class

        // No events give no courses.
        QTest::newRow("nothing") << QList<CalendarEvent>{} << QStringList{};
        // A title without a code gives no course.
        QTest::newRow("no codes") << QList<CalendarEvent>{classAt("Choir")} << QStringList{};
        // The same course under two names takes the one it carries most often: "Ethnomusicology"
        // three times against "Ethnomusicology Lab" once; "MUSC-424" and "MUSC424" are one code.
        QTest::newRow("the most frequent name")
            << QList<CalendarEvent>{classAt("Ethnomusicology (MUSC-424)"), classAt("Ethnomusicology (MUSC-424)"),
                                    classAt("Ethnomusicology (MUSC-424)"), classAt("MUSC424 Ethnomusicology Lab")}
            << QStringList{"MUSC424 (Ethnomusicology)"};
        // "HIST200" alone stays code-only, while "PHYS101" takes the name another title for the
        // same code gives, "PHYS 101" being the same course.
        QTest::newRow("code only, unless another title names it")
            << QList<CalendarEvent>{classAt("HIST200"), classAt("PHYS101"), classAt("PHYS 101 - Mechanics")}
            << QStringList{"HIST200", "PHYS101 (Mechanics)"};
        // Two codes in one title each take the rest of the title as their name.
        QTest::newRow("two codes share the name")
            << QList<CalendarEvent>{classAt("MUSC141 MUSC541 Jazz Theory")}
            << QStringList{"MUSC141 (Jazz Theory)", "MUSC541 (Jazz Theory)"};
        // Of these five, only the free event in a named calendar counts.
        QTest::newRow("ignored items") << QList<CalendarEvent>{allDay, task, coursework, local, freeOtherCalendar}
                                       << QStringList{"ECON101 (Lecture)"};
        // ANT200 has two names once each; the tie goes to "Anthropology" before "Lab", and courses
        // sort by code whatever order the events came in.
        QTest::newRow("ordered by code, ties by name")
            << QList<CalendarEvent>{classAt("ZOO100 Zoology"), classAt("ANT200 Lab"), classAt("ANT200 Anthropology")}
            << QStringList{"ANT200 (Anthropology)", "ZOO100 (Zoology)"};
    }

    void derive()
    {
        QFETCH(QList<CalendarEvent>, items);
        QFETCH(QStringList, expected);
        QCOMPARE(labels(deriveCourses(items)), expected);
    }

    // Each row gives a title and the course name taken from it.
    void nameFromTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name"); // empty: none
        // A code in brackets is dropped with its brackets.
        QTest::newRow("code in brackets") << "Ethnomusicology (MUSC-424)" << "Ethnomusicology";
        QTest::newRow("dash after the code") << "MUSC141 - Jazz Theory" << "Jazz Theory";
        // Dashes, en dashes and middle dots around the name are trimmed.
        QTest::newRow("en dash and middle dot") << "MUSC141 \u2013 Jazz \u00b7" << "Jazz";
        // Runs of spaces and tabs become single spaces.
        QTest::newRow("runs of white space") << "MUSC141   Jazz\tTheory" << "Jazz Theory";
        QTest::newRow("only the code") << "MUSC 141" << "";
        // A title that is only code and punctuation gives no name.
        QTest::newRow("only punctuation left") << "MUSC141 :-" << "";
    }

    void nameFromTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        // No name is mapped to the empty string the rows use.
        QCOMPARE(courseNameFromTitle(title).value_or(QString()), name);
    }

    // --- the store ---

    void firstRunSeedsFromTheCache()
    {
        // Two events for one course give a single course.
        m_cache = {classAt("MUSC141 Ethnomusicology"), classAt("MUSC141 Ethnomusicology", 21)};
        // Both stores are empty, so opening seeds the list from the cache and saves it.
        const auto store = open();
        QCOMPARE(labels(store->courses()), QStringList{"MUSC141 (Ethnomusicology)"});
        QVERIFY(store->stored());
        // Both stores hold the same bytes after the seed.
        QCOMPARE(m_cloud.values.value(key), m_local.values.value(key));
        QCOMPARE(labels(*decodeCourses(m_cloud.values.value(key))), QStringList{"MUSC141 (Ethnomusicology)"});
    }

    void nothingToSeedWritesNothing()
    {
        // An empty cache derives nothing, and nothing is written.
        const auto store = open();
        QVERIFY(store->courses().isEmpty());
        QVERIFY(!store->stored());
        QCOMPARE(m_cloud.writes + m_local.writes, 0);
        // Later, after a refresh filled the cache, the seed runs again.
        m_cache = {classAt("HIST200 Lecture")};
        // Both stores are still empty, so this seed runs and takes the course the cache now holds.
        store->seedFromCache();
        QCOMPARE(labels(store->courses()), QStringList{"HIST200 (Lecture)"});
    }

    void upsertSortsAndReplaces()
    {
        // The cloud store starts with MUSC141 under idA.
        m_cloud.values.insert(key, listOf({{idA, "MUSC141", ""}}));
        const auto store = open();
        // Counts coursesChanged emissions, one for each upsert.
        QSignalSpy changed(store.get(), &CourseStore::coursesChanged);
        const Course art{QUuid::createUuid(), "ART100", "Drawing"};
        // A new id is added, and the list stays sorted by code.
        store->upsert(art);
        QCOMPARE(labels(store->courses()), QStringList({"ART100 (Drawing)", "MUSC141"}));
        // An existing id is replaced in place: MUSC141 becomes AAA001 and moves to the front.
        store->upsert(Course{idA, "AAA001", "Renamed"});
        QCOMPARE(labels(store->courses()), QStringList({"AAA001 (Renamed)", "ART100 (Drawing)"}));
        // Each upsert writes the whole sorted list to both stores.
        QCOMPARE(m_cloud.values.value(key), encodeCourses(store->courses()));
        QCOMPARE(m_local.values.value(key), m_cloud.values.value(key));
        QCOMPARE(changed.count(), 2);
    }

    void removingTheLastCourseKeepsAnEmptyList()
    {
        // The cache has a course, so a reseed would show up as HIST200.
        m_cache = {classAt("HIST200 Lecture")};
        m_cloud.values.insert(key, listOf({{idA, "MUSC141", ""}}));
        {
            // The inner block ends this first run's store before the stores are read and a second
            // run is opened.
            const auto store = open();
            store->remove(Course{idA, "MUSC141", ""});
            QVERIFY(store->courses().isEmpty());
        }
        // Removing the last course writes an empty list rather than clearing the key.
        QCOMPARE(m_cloud.values.value(key), QByteArray("[]"));
        QCOMPARE(m_local.values.value(key), QByteArray("[]"));
        const auto nextRun = open();
        QVERIFY(nextRun->courses().isEmpty());
        // An empty saved list still counts as stored, so the cache does not seed over it on the
        // next run.
        QVERIFY(nextRun->stored());
    }

    void theCloudListWins()
    {
        // The two stores hold different lists under the key.
        m_cloud.values.insert(key, listOf({{idA, "MUSC141", ""}}));
        m_local.values.insert(key, listOf({{idB, "HIST200", ""}}));
        const auto store = open();
        // The cloud list is read, and the local copy is made to match it.
        QCOMPARE(labels(store->courses()), QStringList{"MUSC141"});
        QCOMPARE(m_local.values.value(key), m_cloud.values.value(key));
    }

    void anUnreadableStoreFallsBackToTheOther_data()
    {
        QTest::addColumn<bool>("cloudBad");
        QTest::newRow("cloud unreadable") << true;
        QTest::newRow("local unreadable") << false;
    }

    void anUnreadableStoreFallsBackToTheOther()
    {
        QFETCH(bool, cloudBad);
        (cloudBad ? m_cloud : m_local).values.insert(key, "garbage");
        (cloudBad ? m_local : m_cloud).values.insert(key, listOf({{idA, "MUSC141", ""}}));
        const auto store = open();
        QCOMPARE(labels(store->courses()), QStringList{"MUSC141"});
        // The readable copy counts as stored.
        QVERIFY(store->stored());
    }

    void neitherReadableIsNeverSeededOver()
    {
        m_cache = {classAt("HIST200 Lecture")};
        m_cloud.values.insert(key, "garbage");
        // "{}" is JSON, but not a list, so it is unreadable too.
        m_local.values.insert(key, "{}");
        // With neither copy readable, opening warns once.
        QTest::ignoreMessage(QtWarningMsg, "CourseStore: courses.v1 unreadable");
        const auto store = open();
        QVERIFY(store->courses().isEmpty());
        QVERIFY(!store->stored());
        // An unreadable list is never seeded over: both stores keep their bytes.
        store->seedFromCache();
        QCOMPARE(m_cloud.values.value(key), QByteArray("garbage"));
        QCOMPARE(m_local.values.value(key), QByteArray("{}"));
    }

    // A stored copy that cannot be read is kept aside before anything
    // replaces it: at a save, or when a load copies the other store's list.
    void anUnreadableCopyIsKeptAsideBeforeItIsReplaced_data()
    {
        // Each row gives what the two stores hold and whether opening finds no readable list.
        QTest::addColumn<QByteArray>("cloud");
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<bool>("unreadable");
        const QByteArray good = listOf({{idA, "MUSC141", ""}});
        // The cloud holds truncated JSON and the local store an object, so neither decodes.
        QTest::newRow("both damaged") << QByteArray("[{\"id\":\"x\"") << QByteArray("{}") << true;
        QTest::newRow("cloud damaged") << QByteArray("garbage") << good << false;
        QTest::newRow("local damaged") << good << QByteArray("garbage") << false;
    }

    void anUnreadableCopyIsKeptAsideBeforeItIsReplaced()
    {
        QFETCH(QByteArray, cloud);
        QFETCH(QByteArray, local);
        QFETCH(bool, unreadable);
        m_cloud.values.insert(key, cloud);
        m_local.values.insert(key, local);
        // Any warning that a copy could not be kept aside fails the row, so every unreadable copy
        // here must be kept aside.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("could not be kept")));
        const auto store = open();
        QCOMPARE(store->unreadable(), unreadable);
        // The first save, which replaces whatever copy is unreadable.
        store->upsert(Course{idB, "HIST200", ""});

        // The aside key is the storage key, ".damaged-" and a UTC time: eight digits, a T, six
        // digits and a Z.
        const QRegularExpression name(QStringLiteral("^courses\\.v1\\.damaged-\\d{8}T\\d{6}Z$"));
        // A store whose copy decoded has nothing kept aside; one that did not keeps exactly one
        // entry holding its original bytes.
        for (const auto &[kept, damaged] : {std::pair{&m_cloud, cloud}, std::pair{&m_local, local}}) {
            if (decodeCourses(damaged)) {
                QVERIFY(kept->aside.isEmpty());
                continue;
            }
            QCOMPARE(kept->aside.size(), 1);
            QVERIFY2(name.match(kept->aside.constBegin().key()).hasMatch(), qPrintable(kept->aside.constBegin().key()));
            QCOMPARE(kept->aside.constBegin().value(), damaged);
        }
        // After the save both stores hold the current list.
        QCOMPARE(m_cloud.values.value(key), encodeCourses(store->courses()));
        QCOMPARE(m_local.values.value(key), m_cloud.values.value(key));
        // The saved list is replaced: nothing unreadable is left to say.
        QVERIFY(!store->unreadable());
        QVERIFY(!store->saveFailed());
        // A new run finds readable lists in both stores.
        QVERIFY(!open()->unreadable());
    }

    // A copy that cannot be kept aside is not written over; the other store
    // takes the list, and the next run reads it from there.
    void aCopyThatCannotBeKeptAsideStays()
    {
        m_cloud.values.insert(key, "garbage");
        m_local.values.insert(key, "garbage");
        // The cloud store refuses to keep anything aside.
        m_cloud.canKeepAside = false;
        QTest::ignoreMessage(QtWarningMsg, "CourseStore: courses.v1 unreadable");
        const auto store = open();
        QTest::ignoreMessage(QtWarningMsg, "CourseStore: the unreadable courses.v1 could not be kept aside; it stays");
        // The save still goes to the local store, whose keep-aside works.
        store->upsert(Course{idB, "HIST200", ""});
        QCOMPARE(m_cloud.values.value(key), QByteArray("garbage"));
        QCOMPARE(m_local.values.value(key), encodeCourses(store->courses()));
        // On the next run the cloud copy is still unreadable, so the list comes from the local
        // store.
        QCOMPARE(labels(open()->courses()), QStringList{"HIST200"});
    }

    // The application's stores keep it as a private file beside their own.
    void keptAsideBesideTheSettingsFile()
    {
        QTemporaryDir dir;
        // A file-backed store that keeps keyvalue.json in a temporary directory.
        SettingsKeyValueStore cloud([&dir] { return std::optional(dir.path()); }, "keyvalue.json");
        // Truncated JSON under the key, so it cannot be decoded.
        QVERIFY(cloud.setData(key, "[{"));
        m_local.values.insert(key, "[{");
        QTest::ignoreMessage(QtWarningMsg, "CourseStore: courses.v1 unreadable");
        // The cache is empty, so nothing could be seeded in any case.
        const auto store = std::make_unique<CourseStore>(cloud, m_local, [] { return QList<CalendarEvent>(); });
        // The log says where.
        const QString where = QRegularExpression::escape(dir.filePath(QStringLiteral("courses.v1.damaged-")));
        // The warning gives the full path of the aside file, in the settings file's own directory.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^CourseStore: the unreadable courses.v1 is kept as " + where));
        store->upsert(Course{idA, "MUSC141", ""});

        // Exactly one aside file was written beside keyvalue.json.
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("courses.v1.damaged-*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile file(dir.filePath(kept.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[{"));
        // The aside file can be read and written by its owner alone.
        QCOMPARE(teststand::posixMode(file.fileName()), 0600);
        // The saved list replaced the damaged value.
        QCOMPARE(labels(*decodeCourses(*cloud.data(key))), QStringList{"MUSC141"});
        // Never over an earlier one.
        QCOMPARE(cloud.keepAside(kept.first(), "other"), std::nullopt);
        // The earlier file still holds its first contents.
        QVERIFY(file.seek(0));
        QCOMPARE(file.readAll(), QByteArray("[{"));
    }

    // Files that cannot be read as a whole count as stores whose list cannot
    // be read: they are said, never seeded over, moved aside whole (unread:
    // an oversized one allocates nothing) before the first save, which then
    // writes, and the next start lists what was added.
    void wholeFilesThatCannotBeRead_data()
    {
        QTest::addColumn<QByteArray>("cloud");
        // The cloud file is grown to this many bytes after being written; 0 leaves it as written.
        QTest::addColumn<qint64>("cloudSize"); // grown to this, or 0
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // A settings file missing its closing brace, so the file as a whole is not JSON.
        const QByteArray broken = R"({"courses.v1":"[]")";
        // A whole settings file whose key holds an encoded list of MUSC141.
        const QByteArray good =
            QJsonDocument(QJsonObject{{key, QString::fromUtf8(listOf({{idA, "MUSC141", ""}}))}}).toJson(QJsonDocument::Compact);
        // Each row gives both files, the courses seen at the first start, and those seen at the
        // next start after one upsert.
        QTest::newRow("both broken JSON") << broken << qint64(0) << broken << QStringList() << QStringList{"HIST200"};
        QTest::newRow("cloud broken, local good") << broken << qint64(0) << good << QStringList{"MUSC141"}
                                                  << QStringList{"HIST200", "MUSC141"};
        QTest::newRow("cloud good, local broken") << good << qint64(0) << broken << QStringList{"MUSC141"}
                                                  << QStringList{"HIST200", "MUSC141"};
        // "[]" is JSON, but not an object, so the file counts as damaged.
        QTest::newRow("cloud not an object, local broken") << QByteArray("[]") << qint64(0) << broken << QStringList()
                                                           << QStringList{"HIST200"};
        // Good content, but grown to 200 billion bytes, over maxFileBytes, so it is refused unread
        // and the list counts as unreadable.
        QTest::newRow("cloud oversized, local broken") << good << qint64(200) * 1000 * 1000 * 1000 << broken
                                                       << QStringList() << QStringList{"HIST200"};
    }

    void wholeFilesThatCannotBeRead()
    {
        QFETCH(QByteArray, cloud);
        QFETCH(qint64, cloudSize);
        QFETCH(QByteArray, local);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QTemporaryDir cloudDir, localDir;
        // QVERIFY and QCOMPARE return from this void lambda only, so a failed write is recorded
        // and the test goes on.
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        };
        const QString cloudPath = cloudDir.filePath("keyvalue.json");
        const QString localPath = localDir.filePath("settings.json");
        write(cloudPath, cloud);
        write(localPath, local);
        // The oversized file makes its too-large warning when it is opened.
        if (cloudSize) {
            teststand::growTo(cloudPath, cloudSize);
            QTest::ignoreMessage(QtWarningMsg, teststand::tooLargeWarning(cloudPath, platform::JsonSettings::maxFileBytes));
        }
        // What each file held, as long as it was, when it could not be read.
        QList<std::tuple<QString, QString, qint64>> damaged;
        // Recorded before any store opens the files, since the first save moves each damaged file
        // aside.
        for (const auto &[dir, name] : {std::pair{cloudDir.path(), "keyvalue.json"}, std::pair{localDir.path(), "settings.json"}}) {
            if (platform::JsonSettings::isDamaged(dir, name))
                damaged.append({dir, name, QFileInfo(dir + '/' + name).size()});
        }
        // Every row has at least one damaged file.
        QVERIFY(!damaged.isEmpty());

        SettingsKeyValueStore cloudStore([&cloudDir] { return std::optional(cloudDir.path()); }, "keyvalue.json");
        SettingsKeyValueStore localStore([&localDir] { return std::optional(localDir.path()); }, "settings.json");
        m_cache = {classAt("ART100 Lecture")};
        // A new store over the same two files, as the next start of the application.
        const auto start = [&] {
            return std::make_unique<CourseStore>(cloudStore, localStore, [this] { return m_cache; });
        };

        // Warns only when neither file gives a list.
        if (before.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, "CourseStore: courses.v1 unreadable");
        const auto store = start();
        QCOMPARE(labels(store->courses()), before);
        QCOMPARE(store->unreadable(), before.isEmpty());
        // Seeding changes nothing: an unreadable list is never seeded over, and a readable one
        // already exists.
        store->seedFromCache();
        QCOMPARE(labels(store->courses()), before);

        // The first save moves each damaged file aside whole, then writes.
        store->upsert(Course{idB, "HIST200", ""});
        QVERIFY(store->stored());
        QVERIFY(!store->saveFailed());
        QVERIFY(!store->unreadable());
        // The next start reads the saved list, HIST200 before MUSC141 by code.
        QCOMPARE(labels(start()->courses()), after);

        // Each damaged file is kept whole beside its store, under its own name.
        for (const auto &[dir, name, size] : damaged) {
            const QStringList kept = QDir(dir).entryList({name + ".damaged-*"}, QDir::Files);
            QCOMPARE(kept.size(), 1);
            // Each aside file keeps the full size recorded for it, the oversized one included.
            QCOMPARE(QFileInfo(dir + '/' + kept.first()).size(), size);
        }
    }

    // A save that nothing took is not shown as saved, nor marked stored; a
    // cloud copy left in place would win over a local one just written.
    void aSaveThatIsNotWritten_data()
    {
        // Each row gives which stores accept writes, the list the cloud store holds first, and
        // whether the upsert counts as saved.
        QTest::addColumn<bool>("cloudWritable");
        QTest::addColumn<bool>("localWritable");
        QTest::addColumn<QByteArray>("cloudHeld");
        QTest::addColumn<bool>("saved");
        const QByteArray older = listOf({{idA, "MUSC141", ""}});
        // Neither write takes, so nothing is saved.
        QTest::newRow("neither written") << false << false << QByteArray() << false;
        // The older cloud list would win over the new local one at the next start, so this does
        // not count as saved.
        QTest::newRow("only the local store, an older cloud list") << false << true << older << false;
        // With no cloud list, the local write alone will be read next time.
        QTest::newRow("only the local store, no cloud list") << false << true << QByteArray() << true;
        // The cloud list wins at the next start, so the cloud write alone is enough.
        QTest::newRow("only the cloud store") << true << false << older << true;
    }

    void aSaveThatIsNotWritten()
    {
        QFETCH(bool, cloudWritable);
        QFETCH(bool, localWritable);
        QFETCH(QByteArray, cloudHeld);
        QFETCH(bool, saved);
        if (!cloudHeld.isEmpty())
            m_cloud.values.insert(key, cloudHeld);
        m_cloud.canWrite = cloudWritable;
        m_local.canWrite = localWritable;
        const auto store = open();
        QSignalSpy failed(store.get(), &CourseStore::saveFailedChanged);
        if (!saved)
            QTest::ignoreMessage(QtWarningMsg, "CourseStore: courses.v1 could not be saved");
        store->upsert(Course{idB, "HIST200", ""});
        // saveFailed and its signal follow the row's outcome, once per failed save.
        QCOMPARE(store->saveFailed(), !saved);
        QCOMPARE(failed.count(), saved ? 0 : 1);
        // A list the cloud store already held still counts as stored.
        QCOMPARE(store->stored(), saved || !cloudHeld.isEmpty());
        // The new course is listed, but only as saved when it was; a course
        // the stores still hold stays saved.
        QCOMPARE(labels(store->courses()), (cloudHeld.isEmpty() ? QStringList{"HIST200"}
                                                                : QStringList{"HIST200", "MUSC141"}));
        // Only the new course, HIST200, shares the save's outcome.
        QCOMPARE(store->isSaved(Course{idB, "HIST200", ""}), saved);
        if (!cloudHeld.isEmpty())
            QVERIFY(store->isSaved(Course{idA, "MUSC141", ""}));

        // A later save that is written clears it.
        m_cloud.canWrite = m_local.canWrite = true;
        // idA is upserted whether or not it existed, so every row ends with ART100 and HIST200.
        store->upsert(Course{idA, "ART100", ""});
        QVERIFY(!store->saveFailed());
        // HIST200 is now saved as well.
        QVERIFY(store->isSaved(Course{idB, "HIST200", ""}));
        // The next run reads both courses back.
        QCOMPARE(labels(open()->courses()), (QStringList{"ART100", "HIST200"}));
    }

    // The application's files where the folder should be a file: nothing can
    // be written, as root too.
    void aFolderThatIsAFile()
    {
        QTemporaryDir dir;
        // A regular file where the settings directory should be, so neither store can write
        // beneath it.
        const QString notAFolder = dir.filePath("app");
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SettingsKeyValueStore cloud([&] { return std::optional(notAFolder); }, "keyvalue.json");
        SettingsKeyValueStore local([&] { return std::optional(notAFolder); }, "settings.json");
        // An empty cache, so nothing is seeded.
        CourseStore store(cloud, local, [] { return QList<CalendarEvent>(); });
        QTest::ignoreMessage(QtWarningMsg, "CourseStore: courses.v1 could not be saved");
        store.upsert(Course{idB, "HIST200", ""});
        QVERIFY(store.saveFailed());
        QVERIFY(!store.stored());
        // The course stays in the list in memory though nothing could save it.
        QCOMPARE(labels(store.courses()), QStringList{"HIST200"});
    }

    void anExternalChangeOfTheFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("keyvalue.json");
        SettingsKeyValueStore cloud([&dir] { return std::optional(dir.path()); }, "keyvalue.json");
        cloud.setData(key, listOf({{idA, "MUSC141", ""}}));
        // The last argument is the file CourseStore watches for writes by other processes.
        CourseStore store(cloud, m_local, [] { return QList<CalendarEvent>(); }, file);
        QCOMPARE(labels(store.courses()), QStringList{"MUSC141"});
        QSignalSpy changed(&store, &CourseStore::coursesChanged);

        // Our own save is not loaded back.
        store.upsert(Course{idB, "HIST200", ""});
        // One emission, from the upsert itself.
        QCOMPARE(changed.count(), 1);
        // The file changes on the save, but the wait brings no second emission.
        QTest::qWait(200);
        QCOMPARE(changed.count(), 1);

        // Another process writes the file (replacing it): loaded.
        auto other = platform::JsonSettings::open(dir.path(), "keyvalue.json");
        other->setValue(key, QString::fromUtf8(listOf({{idA, "ART100", ""}})));
        // QTRY_COMPARE retries until the watched change has been loaded.
        QTRY_COMPARE(labels(store.courses()), QStringList{"ART100"});

        // Then it writes something that does not decode: the list stays (the
        // standard settings' copy serves).
        other->setValue(key, QStringLiteral("[{"));
        // Time for a reload to happen, if it were going to.
        QTest::qWait(300);
        QCOMPARE(labels(store.courses()), QStringList{"ART100"});
        // The file is still there after being replaced.
        QVERIFY(QFile::exists(file));
    }
};

// QTEST_GUILESS_MAIN calls initMain before it creates the application, so the time zone is set
// first.
QTEST_GUILESS_MAIN(TestCourseStore)
#include "test_course_store.moc"
