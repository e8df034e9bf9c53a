/*
 * Exercises EventStore, the on-disk cache of calendar items, through QtTest. Before each slot,
 * init creates a fresh temporary home and points XDG_DATA_HOME at it, so the cache, its ".order"
 * record and its ".lock" file all resolve inside that home and no test sees another's files. The
 * tests cover where the file lives and its permissions, its exact JSON bytes, how damaged,
 * oversized or non-regular files load, and the order record that decides whether a fetch may
 * replace what is stored. They also cover behaviour while another holder keeps the lock, when the
 * stored-items listener is told, and whether concurrent writer processes ever leave a torn file.
 * readFile and writeFile bypass EventStore so a test can inspect or overwrite the raw bytes
 * underneath it.
 */
#include "common/FifoUnblocker.h"
#include "common/SampleItems.h"
#include "common/TestEnvironment.h"
#include "common/StoredFiles.h"

#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/CacheOrder.h"
#include "Vandrel/data/store/CacheWatch.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SessionSockets.h"
#include "Vandrel/data/store/TimelineReload.h"
#include "platform/PrivateFolder.h"
#include "platform/TimelineReload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

using namespace vandrel;

namespace {

// A minimal timed item used as the baseline in most tests; its id "ev1" is the one the removal row
// of the listener test matches.
CalendarEvent lecture()
{
    // Both times are given in UTC, so their encoded form does not depend on the zone that initMain
    // forces on the process.
    return CalendarEvent(QStringLiteral("ev1"), QStringLiteral("CS101 Lecture"), QStringLiteral("Room 4"),
                         QDateTime(QDate(2025, 1, 15), QTime(9, 0), Qt::UTC),
                         QDateTime(QDate(2025, 1, 15), QTime(10, 0), Qt::UTC), false);
}

// Every optional field set.
CalendarEvent fullTask()
{
    // An all-day item with no location; the assignments below fill every other optional member so
    // that round trips and byte comparisons reach each field.
    CalendarEvent e(QStringLiteral("t1"), QStringLiteral("Quiz: Unit 3"), std::nullopt,
                    QDateTime(QDate(2025, 1, 16), QTime(0, 0), Qt::UTC),
                    QDateTime(QDate(2025, 1, 17), QTime(0, 0), Qt::UTC), true);
    e.googleTask = true;
    e.taskID = QStringLiteral("task-9");
    e.completed = false;
    // Newline, quote, tab and backslash must all be escaped by the JSON writer and restored on
    // load.
    e.notes = QStringLiteral("Line one\nline \"two\"\t\\ end");
    // The "/" characters here come out as "\/" in the file, which savedItemsLoadBackEqual looks
    // for in the raw bytes.
    e.htmlLink = QStringLiteral("https://tasks.google.com/task/abc?x=1");
    e.calendarName = QStringLiteral("Tasks – Kurs");
    e.calendarColour = QStringLiteral("#1a2b3c");
    e.isFree = true;
    e.eventColour = QStringLiteral("5");
    e.taskListID = QStringLiteral("list/1");
    e.apiTaskID = QStringLiteral("api-9");
    e.appleCalendar = false;
    e.appleCalendarID = QStringLiteral("work/home");
    return e;
}

// A file that cannot be opened reads as an empty array, so in the concurrent test a failed open
// would show up as a read matching neither list.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites in place with truncation rather than through a rename, so the cache changes under
// EventStore the way a plain overwrite would; a failed QVERIFY here returns only from this helper,
// not from the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

using teststand::posixMode;

// How a test writes the cache.
enum class Write { Save, Fetch, SupersededFetch, LockedFetch, Removal, SignOut };

// Registration lets Write serve as a QTest data column type; the outcome enum is registered the
// same way.
Q_DECLARE_METATYPE(vandrel::EventStore::FetchSaveOutcome)
Q_DECLARE_METATYPE(Write)

class TestEventCache : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private:
    // Replaced in each init; the old QTemporaryDir is destroyed then, which removes its folder and
    // everything the previous slot wrote.
    std::unique_ptr<QTemporaryDir> m_home;

    // The expected cache path: the group id folder under the temporary data home, holding
    // events.json. Tests compare it with EventStore::fileURL and build the ".order", ".lock" and
    // ".next" paths from it.
    QString cachePath() const
    {
        return QDir(m_home->path()).filePath(QStringLiteral("%1/events.json").arg(QLatin1String(build::groupId)));
    }

private slots:
    // Runs before every test slot. XDG_DATA_HOME is set before any EventStore call in the slot, so
    // the store resolves its folder inside this test's home.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("XDG_DATA_HOME", m_home->path().toUtf8());
        // No widget of the user's own hears of this test's writes.
        EventStore::setStoredItemsListener({});
    }

    // The folder holding the cache must exist once fileURL has answered, and be mode 0700, closed
    // to other users.
    void locationIsInTheSharedFolder()
    {
        QCOMPARE(EventStore::fileURL(), cachePath());
        const QFileInfo folder(QFileInfo(cachePath()).path());
        QVERIFY(folder.isDir());
        QCOMPARE(posixMode(folder.filePath()), 0700);
    }

    // Before the first save, exists and modificationDate report nothing. Saving an empty list
    // writes exactly "[]", and the modification time must fall within two seconds either side of
    // the save to allow for timestamp rounding.
    void emptyListIsWrittenAsBrackets()
    {
        QVERIFY(!EventStore::exists());
        QVERIFY(!EventStore::modificationDate());
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
        QVERIFY(EventStore::save({}));
        QCOMPARE(readFile(cachePath()), QByteArray("[]"));
        QVERIFY(EventStore::exists());
        QVERIFY(EventStore::load().isEmpty());
        const std::optional<QDateTime> modified = EventStore::modificationDate();
        QVERIFY(modified);
        QVERIFY(*modified >= before);
        QVERIFY(*modified <= QDateTime::currentDateTimeUtc().addSecs(2));
    }

    // The cache file itself is owner read and write only.
    void fileIsPrivate()
    {
        QVERIFY(EventStore::save({lecture()}));
        QCOMPARE(posixMode(cachePath()), 0600);
    }

    // Offsets are in milliseconds relative to the new fetch's start. For example, -1000 means the
    // stored fetch began a second earlier, so the new one saves; 0 (the same instant) also saves;
    // 1000 means it began later, so the new one is superseded.
    void aFetchIsSavedOnlyWhenNothingNewerReachedTheCache_data()
    {
        QTest::addColumn<std::optional<qint64>>("earlierFetch"); // ms from the new fetch's start
        QTest::addColumn<std::optional<qint64>>("change");       // likewise
        QTest::addColumn<bool>("saved");
        const std::optional<qint64> none;
        QTest::newRow("nothing recorded") << none << none << true;
        QTest::newRow("a fetch that began earlier wrote it") << std::optional<qint64>(-1000) << none << true;
        QTest::newRow("a fetch that began at the same instant") << std::optional<qint64>(0) << none << true;
        QTest::newRow("a fetch that began later wrote it") << std::optional<qint64>(1000) << none << false;
        QTest::newRow("a change completed after the start") << none << std::optional<qint64>(1000) << false;
        QTest::newRow("a change completed before the start") << none << std::optional<qint64>(-1000) << true;
    }

    // The cache is first written either by a fetch at the given offset or by a plain save. For
    // change rows, noteChangeCompleted stamps the present moment and began is moved to now minus
    // the offset. With change 1000 the fetch therefore began one second before the change
    // completed and must not overwrite it.
    void aFetchIsSavedOnlyWhenNothingNewerReachedTheCache()
    {
        QFETCH(std::optional<qint64>, earlierFetch);
        QFETCH(std::optional<qint64>, change);
        QFETCH(bool, saved);
        // Builds a compose callback that ignores the cached list and yields a single item.
        const auto itemsOf = [](const CalendarEvent &item) {
            return [item](const QList<CalendarEvent> &) { return QList<CalendarEvent>{item}; };
        };
        CalendarEvent first = lecture();
        first.title = QStringLiteral("First");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QDateTime began = now;
        if (earlierFetch) {
            const EventStore::FetchSave written = EventStore::saveFetched(now.addMSecs(*earlierFetch), itemsOf(first));
            QCOMPARE(written.outcome, EventStore::FetchSaveOutcome::Saved);
        } else {
            QVERIFY(EventStore::save({first}));
        }
        if (change) {
            EventStore::noteChangeCompleted();
            began = QDateTime::currentDateTimeUtc().addMSecs(-*change);
        }

        QList<CalendarEvent> given;
        // given records what saveFetched passed to compose; it is checked only on the saved rows,
        // where it must be the previously stored item.
        const EventStore::FetchSave result = EventStore::saveFetched(began, [&](const QList<CalendarEvent> &cached) {
            given = cached;
            return QList<CalendarEvent>{lecture()};
        });
        QCOMPARE(result.outcome, saved ? EventStore::FetchSaveOutcome::Saved : EventStore::FetchSaveOutcome::Superseded);
        QCOMPARE(EventStore::load(), QList<CalendarEvent>{saved ? lecture() : first});
        if (saved) {
            QCOMPARE(given, QList<CalendarEvent>{first});
            QCOMPARE(result.items, QList<CalendarEvent>{lecture()});
            QVERIFY(result.changed);
        }
        // What is kept beside the cache is the owner's alone.
        for (const QString &name : QDir(QFileInfo(cachePath()).path()).entryList(QDir::Files))
            QCOMPARE(posixMode(QFileInfo(cachePath()).dir().filePath(name)), 0600);
    }

    // mayReplace receives the stored {fetchBegan, changeCompleted}, the new fetch's start (1000)
    // and now (2000), all in ms; 0 marks nothing kept. Traced: 900 is no later than 1000, so it
    // may replace; 1100 blocks; a change at 1500 blocks; one at 500 does not. 62000 lies 60 s
    // ahead of now and still blocks, while 303000 lies 301 s ahead and is treated as a time kept
    // before the clock went back.
    void whichFetchMayReplaceTheCache_data()
    {
        QTest::addColumn<qint64>("fetchBegan");
        QTest::addColumn<qint64>("changeCompleted");
        QTest::addColumn<bool>("mayReplace");
        // The new fetch began at 1,000 and ends at 2,000 ("now").
        QTest::newRow("nothing kept") << qint64(0) << qint64(0) << true;
        QTest::newRow("an earlier fetch") << qint64(900) << qint64(0) << true;
        QTest::newRow("a later fetch") << qint64(1100) << qint64(0) << false;
        QTest::newRow("a change after the start") << qint64(0) << qint64(1500) << false;
        QTest::newRow("a change before the start") << qint64(0) << qint64(500) << true;
        QTest::newRow("a fetch a little ahead of the clock") << qint64(2000 + 60000) << qint64(0) << false;
        QTest::newRow("a fetch kept before the clock went back") << qint64(2000 + 301000) << qint64(0) << true;
        QTest::newRow("a change kept before the clock went back") << qint64(0) << qint64(2000 + 301000) << true;
    }

    // Calls the decision directly with bare millisecond values, without writing any cache file.
    void whichFetchMayReplaceTheCache()
    {
        QFETCH(qint64, fetchBegan);
        QFETCH(qint64, changeCompleted);
        QFETCH(bool, mayReplace);
        QCOMPARE(EventStore::mayReplace({fetchBegan, changeCompleted}, 1000, 2000), mayReplace);
    }

    // After the clock was set back, a time kept a day ahead neither hides a
    // change made since nor freezes the cache: the next write replaces it.
    void timesKeptBeforeTheClockWentBack_data()
    {
        QTest::addColumn<bool>("fetchAhead");  // else the change's time is a day ahead
        QTest::addColumn<bool>("thenAChange"); // else a fetch is stored
        QTest::newRow("a change ahead, then a change") << false << true;
        QTest::newRow("a fetch ahead, then a change") << true << true;
        QTest::newRow("a change ahead, then a fetch") << false << false;
    }

    // Writes the order record by hand with one field a day in the future, then makes one fresh
    // write, either a change note or a stored fetch. Both kept times must then lie over an hour
    // below the day-ahead value, so the fresh write replaced the stale time instead of keeping the
    // larger one. Afterwards a fetch begun before that write is superseded and one begun just
    // after it saves.
    void timesKeptBeforeTheClockWentBack()
    {
        QFETCH(bool, fetchAhead);
        QFETCH(bool, thenAChange);
        const auto itemsOf = [](const QString &title) {
            return [title](const QList<CalendarEvent> &) {
                CalendarEvent item = lecture();
                item.title = title;
                return QList<CalendarEvent>{item};
            };
        };
        // The order record sits beside the cache with ".order" appended; this test reads and
        // writes it directly through EventStore's order helpers.
        const QString order = cachePath() + QStringLiteral(".order");
        // 24 * 3600 * 1000 = 86,400,000 ms beyond the present moment.
        const qint64 dayAhead = QDateTime::currentMSecsSinceEpoch() + 24 * 3600 * 1000LL;
        QVERIFY(EventStore::save({lecture()}));
        QVERIFY(EventStore::writeOrder(order, {fetchAhead ? dayAhead : 0, fetchAhead ? 0 : dayAhead}));

        // Taken a second before the fresh write, so the "older" fetch below counts as having begun
        // before it.
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1000);
        if (thenAChange) {
            EventStore::noteChangeCompleted();
        } else {
            QCOMPARE(EventStore::saveFetched(QDateTime::currentDateTimeUtc(), itemsOf("stored")).outcome,
                     EventStore::FetchSaveOutcome::Saved);
        }
        const EventStore::CacheOrder kept = EventStore::readOrder(order);
        QVERIFY(kept.fetchBegan < dayAhead - 3600 * 1000 && kept.changeCompleted < dayAhead - 3600 * 1000);

        // A fetch that began before that write is older than it; one after it stores.
        QCOMPARE(EventStore::saveFetched(before, itemsOf("older")).outcome, EventStore::FetchSaveOutcome::Superseded);
        // The extra millisecond puts this fetch's start strictly after the fresh write's stamp,
        // even when both fall in the same millisecond tick.
        QCOMPARE(EventStore::saveFetched(QDateTime::currentDateTimeUtc().addMSecs(1), itemsOf("later")).outcome,
                 EventStore::FetchSaveOutcome::Saved);
        QCOMPARE(EventStore::load().value(0).title, QStringLiteral("later"));
    }

    // The timetable a sign-out removed never comes back from a fetch that
    // began before it.
    void aSignOutIsNotUndoneByAnEarlierFetch()
    {
        // The fetch is taken to have begun a second before the sign-out clears the cache.
        const QDateTime began = QDateTime::currentDateTimeUtc().addMSecs(-1000);
        QVERIFY(EventStore::save({lecture()}));
        QVERIFY(EventStore::clearAfterSignOut().result());
        const EventStore::FetchSave result =
            EventStore::saveFetched(began, [](const QList<CalendarEvent> &) { return QList<CalendarEvent>{lecture()}; });
        QCOMPARE(result.outcome, EventStore::FetchSaveOutcome::Superseded);
        // The clear leaves an empty cache file in place, so exists stays true while load yields
        // nothing.
        QVERIFY(EventStore::load().isEmpty());
        QVERIFY(EventStore::exists());
    }

    // A change that ends while another program holds the lock is noted at
    // once, and no fetch that began before it stores, then or later.
    void aChangeNotedWhileTheCacheIsLockedStillWins()
    {
        QVERIFY(EventStore::save({lecture()}));
        CalendarEvent older = lecture();
        older.title = QStringLiteral("Older");
        const auto itemsOf = [](const CalendarEvent &item) {
            return [item](const QList<CalendarEvent> &) { return QList<CalendarEvent>{item}; };
        };
        const QDateTime began = QDateTime::currentDateTimeUtc().addMSecs(-1000);
        {
            // Holding the lock from the test process stands in for another program; the scope ends
            // before saveFetched, so the lock is released by then.
            const std::unique_ptr<QLockFile> held =
                platform::lockPrivately(cachePath() + QStringLiteral(".lock"), std::chrono::milliseconds(1000));
            QVERIFY(held);
            // Called while the lock is held; the later fetch must still be superseded, so the
            // change's time is recorded despite the lock.
            EventStore::noteChangeCompleted();
        }
        QCOMPARE(EventStore::saveFetched(began, itemsOf(older)).outcome, EventStore::FetchSaveOutcome::Superseded);
        QCOMPARE(EventStore::load(), QList<CalendarEvent>{lecture()});
        // Begun one millisecond after now, hence after the noted change, so this fetch is allowed
        // to store.
        const QDateTime later = QDateTime::currentDateTimeUtc().addMSecs(1);
        QCOMPARE(EventStore::saveFetched(later, itemsOf(older)).outcome, EventStore::FetchSaveOutcome::Saved);
        QCOMPARE(EventStore::load(), QList<CalendarEvent>{older});
    }

    // A removal that waited for the lock in vain (another program held it
    // past the wait) is made by the next save of a fetch, before that fetch
    // composes its items: a fetch that keeps the cached items of a source it
    // could not read does not bring the removed item back.
    void aRemovalThatWaitedInVainIsMadeBeforeTheNextFetchStores()
    {
        // A second item whose id is the only one the removal predicate matches.
        CalendarEvent gone = lecture();
        gone.id = QStringLiteral("gone");
        QVERIFY(EventStore::save({lecture(), gone}));
        {
            const std::unique_ptr<QLockFile> held =
                platform::lockPrivately(cachePath() + QStringLiteral(".lock"), std::chrono::milliseconds(1000));
            QVERIFY(held);
            // The warning text must match exactly; QTest also fails the test if this message is
            // never emitted.
            QTest::ignoreMessage(QtWarningMsg, "EventStore: removed items stay in the cache until its next write: it is "
                                               "locked by another program");
            // waitForFinished blocks until the removal attempt has given up on the held lock.
            EventStore::noteRemoval([](const CalendarEvent &item) { return item.id == QLatin1String("gone"); })
                .waitForFinished();
        }
        // The removal could not write, so both items are still on disk.
        QCOMPARE(EventStore::load().size(), 2);
        // Lets the clock move on a couple of milliseconds past the noted removal before the fetch
        // below starts.
        QTest::qWait(2);
        // compose returns its input unchanged, yet the result holds only the lecture. The pending
        // removal must therefore be applied to the cached list before compose receives it.
        const EventStore::FetchSave saved = EventStore::saveFetched(
            QDateTime::currentDateTimeUtc(), [](const QList<CalendarEvent> &cached) { return cached; });
        QCOMPARE(saved.outcome, EventStore::FetchSaveOutcome::Saved);
        QCOMPARE(saved.items, QList<CalendarEvent>{lecture()});
        QCOMPARE(EventStore::load(), QList<CalendarEvent>{lecture()});
    }

    // Every write that leaves other items stored tells the widget once, after
    // the cache's lock is let go; a write of the same items tells nothing.
    // A sign-out's clear always tells: the student is signed out.
    void theWidgetHearsOfEveryChangeOfTheStoredItems_data()
    {
        QTest::addColumn<Write>("write");
        QTest::addColumn<bool>("sameItems"); // the write gives what the cache holds
        QTest::addColumn<int>("told");
        QTest::newRow("a save of other items") << Write::Save << false << 1;
        QTest::newRow("a save of the same items") << Write::Save << true << 0;
        QTest::newRow("a fetch of other items") << Write::Fetch << false << 1;
        QTest::newRow("a fetch of the same items") << Write::Fetch << true << 0;
        QTest::newRow("a fetch overtaken by a change") << Write::SupersededFetch << false << 0;
        QTest::newRow("a fetch not saved for the lock") << Write::LockedFetch << false << 0;
        QTest::newRow("a removal of a stored item") << Write::Removal << false << 1;
        QTest::newRow("a removal of nothing stored") << Write::Removal << true << 0;
        QTest::newRow("a sign-out's clear") << Write::SignOut << false << 1;
        QTest::newRow("a sign-out's clear of an empty cache") << Write::SignOut << true << 1;
    }

    // The listener counts its calls. At each call it also tries the cache lock with zero wait, so
    // lockFree stays true only if the store had already released the lock every time it told.
    void theWidgetHearsOfEveryChangeOfTheStoredItems()
    {
        QFETCH(Write, write);
        QFETCH(bool, sameItems);
        QFETCH(int, told);
        CalendarEvent other = lecture();
        other.title = QStringLiteral("Other");
        // Only the sign-out-of-an-empty-cache row starts with nothing stored; every other row
        // stores one lecture.
        const QList<CalendarEvent> stored = write == Write::SignOut && sameItems ? QList<CalendarEvent>() : QList{lecture()};
        QVERIFY(EventStore::save(stored));
        // On sameItems rows the write gives back exactly what is stored, so only the sign-out row
        // expects a notification.
        const QList<CalendarEvent> given = sameItems ? stored : QList{other};

        // Shared with the listener by reference and updated through atomics, since the background
        // fetch path may invoke it off this thread.
        std::atomic<int> heard = 0;
        std::atomic<bool> lockFree = true;
        EventStore::setStoredItemsListener([&] {
            ++heard;
            // With zero wait, lockPrivately returns null when the lock is held; the temporary
            // unique_ptr releases any lock it did get at the end of the statement.
            lockFree = lockFree && platform::lockPrivately(cachePath() + QStringLiteral(".lock"),
                                                          std::chrono::milliseconds(0)) != nullptr;
        });
        const auto compose = [given](const QList<CalendarEvent> &) { return given; };
        switch (write) {
        case Write::Save:
            QVERIFY(EventStore::save(given));
            break;
        case Write::Fetch:
            // result() waits for the background save to finish before the count is read.
            QCOMPARE(EventStore::saveFetchedInBackground(QDateTime::currentDateTimeUtc(), compose).result().outcome,
                     EventStore::FetchSaveOutcome::Saved);
            break;
        case Write::SupersededFetch: {
            const QDateTime began = QDateTime::currentDateTimeUtc().addMSecs(-1000);
            EventStore::noteChangeCompleted();
            QCOMPARE(EventStore::saveFetched(began, compose).outcome, EventStore::FetchSaveOutcome::Superseded);
            break;
        }
        case Write::LockedFetch: {
            const std::unique_ptr<QLockFile> held =
                platform::lockPrivately(cachePath() + QStringLiteral(".lock"), std::chrono::milliseconds(1000));
            QVERIFY(held);
            // Matches any warning beginning with that prefix, whatever reason follows it once the
            // lock wait runs out.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^EventStore save failed: ")));
            QCOMPARE(EventStore::saveFetched(QDateTime::currentDateTimeUtc(), compose).outcome,
                     EventStore::FetchSaveOutcome::Failed);
            break;
        }
        case Write::Removal:
            // On sameItems rows the predicate matches nothing, so the removal changes nothing and
            // must not tell.
            EventStore::noteRemoval([sameItems](const CalendarEvent &item) {
                return !sameItems && item.id == QLatin1String("ev1");
            }).waitForFinished();
            break;
        case Write::SignOut:
            QVERIFY(EventStore::clearAfterSignOut().result());
            break;
        }
        // Cleared before the comparisons, because a failing QCOMPARE returns early and would
        // otherwise leave a listener that captures locals of this function.
        EventStore::setStoredItemsListener({});
        QCOMPARE(heard.load(), told);
        QVERIFY(lockFree);
    }

    // By default the running widget is asked, through its reload channel.
    void theRunningWidgetIsAskedToReload()
    {
        // The runtime directory is pointed into the temporary home, so the reload channel's socket
        // is created there.
        qputenv("XDG_RUNTIME_DIR", m_home->path().toUtf8());
        // With reloadAllTimelines as the listener, a save must reach the server listening on
        // timelineChannelPath as a reloadRequested signal within 10 s.
        EventStore::setStoredItemsListener(reloadAllTimelines);
        platform::TimelineReloadServer widget({});
        QVERIFY(widget.listen(*timelineChannelPath()));
        QSignalSpy reloads(&widget, &platform::TimelineReloadServer::reloadRequested);
        QVERIFY(EventStore::save({lecture()}));
        QVERIFY(reloads.wait(10000));
        EventStore::setStoredItemsListener({});
    }

    // Keys come out in alphabetical order and unset optional fields are omitted. The Berlin start
    // of 10:00:00.999 is written as 09:00:00Z: converted to UTC, with the milliseconds dropped.
    void byteForm()
    {
        CalendarEvent e = lecture();
        // Milliseconds and a local zone are written as whole seconds in UTC.
        e.start = QDateTime(QDate(2025, 1, 15), QTime(10, 0, 0, 999), QTimeZone("Europe/Berlin"));
        e.htmlLink = QStringLiteral("https://www.google.com/calendar/event?eid=a/b");
        QCOMPARE(EventStore::encode({e}),
                 QByteArray(R"([{"end":"2025-01-15T10:00:00Z","htmlLink":"https:\/\/www.google.com\/calendar\/event?eid=a\/b",)"
                            R"("id":"ev1","isAllDay":false,"location":"Room 4","start":"2025-01-15T09:00:00Z","title":"CS101 Lecture"}])"));
    }

    // The file is the model's JSON form, written compactly, with "/" escaped.
    void byteFormIsTheModelsJson_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::newRow("sample window") << testing_support::sampleItems(400);
        QTest::newRow("every field") << QList<CalendarEvent>{fullTask(), lecture()};

        // Every UTF-16 code unit from 1 up to 0xfffe, lone surrogate halves included, so
        // EventStore's encoder must match the Qt JSON writer's output for each of them.
        QString everyUnit;
        for (char16_t c = 1; c < 0xffff; ++c)
            everyUnit.append(QChar(c)); // lone surrogate halves included
        CalendarEvent odd = lecture();
        odd.title = everyUnit;
        // A surrogate pair, a line separator, DEL, a control character and an accented letter.
        odd.notes = QStringLiteral("😀 \u2028 \x7f \x01 é");
        QTest::newRow("every UTF-16 unit") << QList<CalendarEvent>{odd};
    }

    void byteFormIsTheModelsJson()
    {
        QFETCH(QList<CalendarEvent>, items);
        // Reference bytes: the model's JSON from QJsonDocument in compact form, with every "/"
        // rewritten as "\/".
        const QByteArray reference = QJsonDocument(toJson(items)).toJson(QJsonDocument::Compact).replace("/", "\\/");
        QCOMPARE(EventStore::encode(items), reference);
    }

    void savedItemsLoadBackEqual()
    {
        // A full task, the lecture and one sample item; the raw file must show the escaped slashes
        // and load back equal.
        const QList<CalendarEvent> items = {fullTask(), lecture(), testing_support::sampleItems(3).last()};
        QVERIFY(EventStore::save(items));
        QVERIFY(readFile(cachePath()).contains(R"(https:\/\/tasks.google.com\/task\/abc)"));
        QCOMPARE(EventStore::load(), items);
    }

    void saveReplacesTheWholeFile()
    {
        // Fifty items followed by one; load must show only the one, so nothing of the longer file
        // remains.
        QVERIFY(EventStore::save(testing_support::sampleItems(50)));
        QVERIFY(EventStore::save({lecture()}));
        QCOMPARE(EventStore::load(), QList<CalendarEvent>{lecture()});
    }

    void loadKeepsFileOrder()
    {
        // fullTask sorts after the lecture by start, so load must return the file order rather
        // than re-sort.
        const QList<CalendarEvent> items = {fullTask(), lecture()}; // not in the standard order
        QVERIFY(EventStore::save(items));
        QCOMPARE(EventStore::load(), items);
    }

    // Each load reads the file as it is now, however little it changed.
    void loadFollowsEveryChangeOfTheFile()
    {
        // Changing only the last title character keeps the encoded length equal. A load that
        // trusted size and timestamp to decide whether the file changed would miss the in-place
        // rewrite below.
        CalendarEvent renamed = lecture();
        renamed.title[renamed.title.size() - 1] = u'X';
        const QByteArray first = EventStore::encode({lecture()});
        const QByteArray second = EventStore::encode({renamed});
        QCOMPARE(first.size(), second.size());

        QVERIFY(EventStore::save({lecture()}));
        QCOMPARE(EventStore::load(), QList<CalendarEvent>{lecture()});
        writeFile(cachePath(), second); // in place, at once, the same length
        QCOMPARE(EventStore::load(), QList<CalendarEvent>{renamed});
        // Dropping the final byte leaves invalid JSON, which reports Unreadable and loads as an
        // empty list.
        writeFile(cachePath(), second.chopped(1));
        QCOMPARE(EventStore::loadWithProblem().problem, EventStore::LoadProblem::Unreadable);
        QVERIFY(EventStore::load().isEmpty());
        writeFile(cachePath(), first);
        QCOMPARE(EventStore::load(), QList<CalendarEvent>{lecture()});
        // With the file removed, the problem becomes Missing rather than Unreadable.
        QVERIFY(QFile::remove(cachePath()));
        QCOMPARE(EventStore::loadWithProblem().problem, EventStore::LoadProblem::Missing);
    }

    // Another program's save of the same size, within the same clock tick,
    // is still told: it is another file.
    void theCacheWatchTellsEveryReplacement()
    {
        // The replacement file has the same size as the cached one and is given the cache's
        // modification time, so only the file identity differs.
        CalendarEvent renamed = lecture();
        renamed.title[renamed.title.size() - 1] = u'X';
        QVERIFY(EventStore::save({lecture()}));
        EventStore::CacheWatch watch;
        QSignalSpy changed(&watch, &EventStore::CacheWatch::changed);

        const QString next = cachePath() + QStringLiteral(".next");
        writeFile(next, EventStore::encode({renamed}));
        // utimensat copies the cache's modification time onto the new file, while UTIME_OMIT
        // leaves its access time alone.
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(cachePath()).constData(), &before), 0);
        const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(next).constData(), times, 0), 0);
        // rename swaps the new file in as one step; the watch must emit changed within 10 s.
        QCOMPARE(std::rename(QFile::encodeName(next).constData(), QFile::encodeName(cachePath()).constData()), 0);
        QVERIFY(changed.wait(10000));
        QCOMPARE(EventStore::load(), QList<CalendarEvent>{renamed});
    }

    void unreadableFileLoadsEmpty_data()
    {
        // Each row is written over a saved empty cache, and each must load as no items.
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = EventStore::encode({lecture()});
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("events");
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QTest::newRow("object") << QByteArray("{}");
        QTest::newRow("null") << QByteArray("null");
        // Removing isAllDay from the lecture's record and joining it after a valid fullTask
        // record, with the brackets stripped by mid(1) and chopped(1), makes one bad record that
        // spoils the whole list.
        QByteArray noAllDay = good;
        noAllDay.replace(R"("isAllDay":false,)", "");
        QTest::newRow("a record without isAllDay")
            << QByteArray("[") + EventStore::encode({fullTask()}).mid(1).chopped(1) + ',' + noAllDay.mid(1);
        QByteArray badDate = good;
        // A space separator and no zone mark mean the value is not an RFC 3339 date-time.
        badDate.replace("2025-01-15T09:00:00Z", "2025-01-15 09:00");
        QTest::newRow("a date that is not an internet date-time") << badDate;
    }

    // After a bad file, load yields nothing, leaves the bytes as they were, and the next save
    // still succeeds and replaces them.
    void unreadableFileLoadsEmpty()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(EventStore::save({}));
        writeFile(cachePath(), bytes);
        QVERIFY(EventStore::load().isEmpty());
        QCOMPARE(readFile(cachePath()), bytes); // no reader repairs it
        QVERIFY(EventStore::save({lecture()}));
        QCOMPARE(EventStore::load().size(), 1);
    }

    // A cache larger than any real window reads as a damaged one: no items,
    // nothing allocated for its size, one warning naming it however often it
    // is read, and the next save replaces it.
    void oversizedFileLoadsEmpty_data()
    {
        // maxFileBytes + 1 is the smallest oversized file; the 200 GB row checks that the size
        // alone decides, without the file being read in.
        QTest::addColumn<qint64>("size");
        QTest::newRow("one byte over") << EventStore::maxFileBytes + 1;
        QTest::newRow("200 GB, sparse") << qint64(200) * 1000 * 1000 * 1000;
    }

    void oversizedFileLoadsEmpty()
    {
        QFETCH(qint64, size);
        QVERIFY(EventStore::save({lecture()}));
        teststand::growTo(cachePath(), size);

        // Exactly one warning naming the file is expected. failOnWarning makes any other warning,
        // including a second one from the load that follows, fail the test.
        QTest::ignoreMessage(QtWarningMsg, teststand::tooLargeWarning(cachePath(), EventStore::maxFileBytes));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QCOMPARE(EventStore::loadWithProblem().problem, EventStore::LoadProblem::Unreadable);
        QVERIFY(EventStore::load().isEmpty());
        // Neither read shrinks or rewrites the oversized file.
        QCOMPARE(QFileInfo(cachePath()).size(), size); // no reader repairs it
        QVERIFY(EventStore::save({lecture()}));
        QCOMPARE(EventStore::load(), QList<CalendarEvent>{lecture()});
    }

    // An item whose dates have no internet date-time form is left out with
    // one line naming it; the rest of the timetable is saved and loads back.
    void unwritableDatesAreLeftOut_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("unwritable");
        QTest::addColumn<QString>("line");

        // Builds an item with the given id and dates; the lines below pair each bad item with the
        // exact warning expected.
        const auto item = [](const char *id, const QDateTime &start, const QDateTime &end) {
            return CalendarEvent(QString::fromLatin1(id), QStringLiteral("t"), std::nullopt, start, end, false);
        };
        const QDateTime good(QDate(2025, 1, 15), QTime(9, 0), Qt::UTC);
        // Year -1 and year 10000 fall outside the four-digit years an RFC 3339 date-time can hold;
        // a default QDateTime has no instant at all.
        const QDateTime beforeTheEra(QDate(-1, 1, 5), QTime(9, 0), Qt::UTC);
        const QDateTime fiveDigitYear(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC);
        const QString prefix = QStringLiteral("EventStore: not saved, dates that cannot be written: ");
        QTest::newRow("a year before the era") << QList{item("bad", beforeTheEra, good)} << prefix + "bad (start)";
        QTest::newRow("a five-digit year") << QList{item("bad", good, fiveDigitYear)} << prefix + "bad (end)";
        QTest::newRow("no instant") << QList{item("bad", QDateTime(), QDateTime())} << prefix + "bad (start, end)";
        QTest::newRow("two items, one line")
            << QList{item("b1", beforeTheEra, good), item("b2", good, fiveDigitYear)}
            << prefix + "b1 (start), b2 (end)";
    }

    void unwritableDatesAreLeftOut()
    {
        QFETCH(QList<CalendarEvent>, unwritable);
        QFETCH(QString, line);
        QList<CalendarEvent> items = {lecture()};
        items.append(unwritable);
        items.append(fullTask());

        // The single expected line names every left-out item and which of its dates failed; any
        // other warning fails the test.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QVERIFY(EventStore::save(items));
        // The unwritable items are dropped, and the remaining items keep their order around them.
        QCOMPARE(EventStore::load(), (QList<CalendarEvent>{lecture(), fullTask()}));
    }

    // Something other than a regular file in place of the cache loads as no
    // items at once: a FIFO must not keep every reader waiting for a writer.
    void nonRegularFileLoadsEmpty_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("FIFO") << true;
        QTest::newRow("folder") << false;
    }

    void nonRegularFileLoadsEmpty()
    {
        QFETCH(bool, fifo);
        // fileURL is asked first so the shared folder exists before a FIFO or folder is put at the
        // cache path.
        QVERIFY(EventStore::fileURL());
        QVERIFY(fifo ? ::mkfifo(QFile::encodeName(cachePath()).constData(), 0600) == 0 : QDir().mkdir(cachePath()));
        const teststand::FifoUnblocker unblocker(fifo ? cachePath() : QString());
        QVERIFY(EventStore::load().isEmpty());
        // readerWasStuck must stay false: load returned without opening the FIFO in a way that
        // waits for a writer.
        QVERIFY(!unblocker.readerWasStuck());
    }

    void withoutASharedFolder()
    {
        // A regular file where the data folder should be: nothing can be created.
        const QString blocker = QDir(m_home->path()).filePath(QStringLiteral("file"));
        // XDG_DATA_HOME then points at a regular file, so no folder can be created beneath it.
        writeFile(blocker, "x");
        qputenv("XDG_DATA_HOME", blocker.toUtf8());
        QVERIFY(!EventStore::fileURL());
        // The exact warning that save must emit when there is no folder to write into.
        QTest::ignoreMessage(QtWarningMsg, "EventStore: no App Group container");
        QVERIFY(!EventStore::save({lecture()}));
        QVERIFY(!EventStore::exists());
        QVERIFY(!EventStore::modificationDate());
        QVERIFY(EventStore::load().isEmpty());
    }

    // What is no regular file where the cache, its order record or its lock
    // should be is never replaced, also through a link: the save fails, and
    // nothing is stored, with one line naming it.
    void aSaveReplacesNothingButAFile_data()
    {
        // Something that is not a regular file is put at the cache, the order record or the lock:
        // a folder, or a link to a FIFO or to a character device. %1 and %2 are filled in with the
        // path and the link's target. A folder at the lock stays in place, and the save reports
        // the cache as locked.
        QTest::addColumn<QString>("name");  // beside the cache
        QTest::addColumn<QString>("found"); // a folder, or a link to a FIFO or a device
        QTest::addColumn<QStringList>("lines");
        const QString failed = QStringLiteral("EventStore save failed: ");
        const QString notAFile = QStringLiteral("%1 is not written: it is not a regular file");
        const QString leadsTo = QStringLiteral("%1 is not written: it leads to %2, which is not a regular file");
        const QString noOrder = QStringLiteral("EventStore: the fetch order could not be kept: ");
        QTest::newRow("a folder at the cache") << "events.json" << "folder" << QStringList{failed + notAFile};
        QTest::newRow("a link to a FIFO at the cache") << "events.json" << "fifo" << QStringList{failed + leadsTo};
        QTest::newRow("a link to a device at the cache") << "events.json" << "device" << QStringList{failed + leadsTo};
        QTest::newRow("a folder at the order record") << "events.json.order" << "folder" << QStringList{noOrder + notAFile};
        QTest::newRow("a link to a FIFO at the order record")
            << "events.json.order" << "fifo" << QStringList{noOrder + leadsTo};
        QTest::newRow("a link to a device at the order record")
            << "events.json.order" << "device" << QStringList{noOrder + leadsTo};
        QTest::newRow("a folder at the lock")
            << "events.json.lock" << "folder"
            << QStringList{QStringLiteral("%1 is no lock file and stays"),
                           failed + QStringLiteral("the cache is locked by another program")};
    }

    void aSaveReplacesNothingButAFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        QFETCH(QStringList, lines);
        QVERIFY(EventStore::fileURL());
        const QString path = QFileInfo(cachePath()).dir().filePath(name);
        const QString fifo = m_home->filePath(QStringLiteral("fifo"));
        // The device rows link to /dev/null; the FIFO rows link to a FIFO in the temporary home,
        // which is created only after the link.
        const QString end = found == QLatin1String("device") ? QStringLiteral("/dev/null") : fifo;
        if (found == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::link(end, path));
        if (found == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // An unblocker is given a path only on FIFO rows; the other rows pass an empty string.
        const teststand::FifoUnblocker unblocker(found == QLatin1String("fifo") ? fifo : QString());

        // Each line is a copy, so replace fills in the placeholders without altering the data row.
        for (QString line : lines)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(line.replace("%1", path).replace("%2", end)));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        // The fetch must fail, nothing may load, no reader may hang on the FIFO, and the thing at
        // the path must still be of its original kind. stat follows links, so the link rows check
        // the link's target.
        const EventStore::FetchSave saved = EventStore::saveFetched(
            QDateTime::currentDateTimeUtc(), [](const QList<CalendarEvent> &) { return QList<CalendarEvent>{lecture()}; });
        QCOMPARE(saved.outcome, EventStore::FetchSaveOutcome::Failed);
        QVERIFY(EventStore::load().isEmpty());
        QVERIFY(!unblocker.readerWasStuck());
        struct stat info {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &info) == 0);
        QVERIFY(found == QLatin1String("folder") ? S_ISDIR(info.st_mode)
                                                 : found == QLatin1String("fifo") ? S_ISFIFO(info.st_mode)
                                                                                  : S_ISCHR(info.st_mode));
    }

    // Two processes save in a loop while this one loads: every load sees one
    // whole list or the other, never a mixture or a part.
    void concurrentWritersNeverTearTheFile()
    {
        // Two sample windows of different sizes, so a mixture or a cut-off read cannot equal
        // either encoding.
        const auto first = testing_support::sampleItems(1200, 1);
        const auto second = testing_support::sampleItems(700, 2);
        const QByteArray firstBytes = EventStore::encode(first);
        const QByteArray secondBytes = EventStore::encode(second);
        QVERIFY(EventStore::save(first));

        // A helper program built beside this test; each copy is told which list to write in its
        // loop.
        const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/cache_writer");
        QVERIFY2(QFileInfo(writer).isExecutable(), qPrintable(writer));
        QProcess a;
        QProcess b;
        a.start(writer, {QStringLiteral("first"), QStringLiteral("300")});
        b.start(writer, {QStringLiteral("second"), QStringLiteral("300")});
        QVERIFY(a.waitForStarted());
        QVERIFY(b.waitForStarted());

        // Raw reads are cheap, so most rounds only read; every tenth also decodes.
        int reads = 0;
        int loads = 0;
        // Polls until both writers exit; waitForFinished(0) lets QProcess update its state without
        // blocking the read loop.
        while (a.state() != QProcess::NotRunning || b.state() != QProcess::NotRunning) {
            const QByteArray bytes = readFile(cachePath());
            QVERIFY2(bytes == firstBytes || bytes == secondBytes,
                     qPrintable(QStringLiteral("read %1 bytes that are neither list").arg(bytes.size())));
            if (++reads % 10 == 0) {
                const QList<CalendarEvent> items = EventStore::load();
                QVERIFY(items == first || items == second);
                ++loads;
            }
            a.waitForFinished(0);
            b.waitForFinished(0);
        }
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);
        // More than ten decoded loads means over a hundred raw reads overlapped the writers.
        QVERIFY(loads > 10);
        // No temporary file is left beside the cache.
        QCOMPARE(QDir(QFileInfo(cachePath()).path()).entryList(QDir::Files), QStringList{QStringLiteral("events.json")});
    }
};

// Creates a QCoreApplication and calls initMain before that, so the forced zone is in place before
// any test runs.
QTEST_GUILESS_MAIN(TestEventCache)
#include "test_eventcache.moc"
