// The model with its clock, cache and sync replaced; ticks are reload()
// calls made by hand.
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/menubar/MenuBarModel.h"
#include "common/TestEnvironment.h"
#include "platform/BootClockTicker.h"
#include "platform/CalendarReads.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <memory>

using namespace vandrel;
using namespace vandrel::menubar;

Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {

// Holds a sync until it is opened.
class Gate : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

QCoro::Task<CalendarSync::Outcome> gatedSync(QPointer<Gate> gate, CalendarSync::Outcome result)
{
    if (gate)
        co_await qCoro(gate.data(), &Gate::opened);
    co_return result;
}

const QDateTime written(QDate(2025, 9, 8), QTime(8, 0), Qt::UTC);

// A world the model lives in: a clock, a cache file's date and counters.
struct World {
    QDateTime now = written.addSecs(60);
    std::optional<QDateTime> modified = written;
    QList<CalendarEvent> cache;
    CalendarSync::Outcome syncResult = CalendarSync::Outcome::Saved;
    Gate *gate = nullptr; // syncs wait for it when set
    int loads = 0;
    int syncs = 0;

    std::shared_ptr<std::atomic_int> merges = std::make_shared<std::atomic_int>(0);
    // Reads wait for it while it is held.
    std::shared_ptr<QSemaphore> held;

    MenuBarModel::Seams seams()
    {
        return {[this] { return now; },
                [this]() -> MenuBarModel::Reader {
                    ++loads;
                    return [cache = cache, held = held] {
                        if (held) {
                            held->acquire();
                            held->release();
                        }
                        return MenuBarModel::Read{cache, {}};
                    };
                },
                [merges = merges](const MenuBarModel::Read &read) {
                    ++*merges;
                    return read.cached;
                },
                [this] { return modified; },
                [this] {
                    ++syncs;
                    return gatedSync(gate, syncResult);
                },
                false,
                false};
    }
};

CalendarEvent item(const QString &id)
{
    return CalendarEvent(id, id, std::nullopt, written, written.addSecs(3600), false);
}

// Until the reads under way have been taken.
bool readsTaken(const MenuBarModel &model)
{
    return QTest::qWaitFor([&model] { return !model.reading(); }, 10000);
}

} // namespace

class TestMenuBarModel : public QObject
{
    Q_OBJECT

private slots:
    // Whoever replaces the cache, and whenever the calendars ticked on this
    // computer change, the tray shows it at once, not at the next tick.
    void followsTheCacheAndTheTickedCalendars_data()
    {
        QTest::addColumn<bool>("cacheReplaced"); // else a calendar was ticked
        QTest::newRow("the cache replaced") << true;
        QTest::newRow("a calendar ticked on this computer") << false;
    }

    void followsTheCacheAndTheTickedCalendars()
    {
        QFETCH(bool, cacheReplaced);
        QTemporaryDir home;
        testenv::useHome(home.path());
        QVERIFY(EventStore::save({}));
        World world;
        MenuBarModel::Seams seams = world.seams();
        seams.followChanges = true;
        MenuBarModel model(seams);
        QVERIFY(model.events().isEmpty());

        world.cache = {item("a")};
        if (cacheReplaced)
            QVERIFY(EventStore::save(world.cache));
        else
            Q_EMIT NotificationHub::instance().appleCalendarSelectionChanged();
        QTRY_COMPARE(model.events().size(), 1);
        QCOMPARE(world.syncs, 0);
    }

    void creationReadsWithoutSyncing()
    {
        World world;
        world.modified.reset(); // stale, and still no sync until the first tick
        world.cache = {item("a")};
        MenuBarModel model(world.seams());
        QVERIFY(readsTaken(model));
        QCOMPARE(model.events().size(), 1);
        QCOMPARE(world.syncs, 0);
        QVERIFY(!model.busy());
    }

    void staleness_data()
    {
        QTest::addColumn<std::optional<QDateTime>>("modified");
        QTest::addColumn<int>("syncs");
        QTest::newRow("written 899 s ago") << std::optional(written) << 0;
        QTest::newRow("written 901 s ago") << std::optional(written.addSecs(-2)) << 1;
        // Ahead of the clock: another program's clock a little, or a clock set back.
        QTest::newRow("written five minutes ahead") << std::optional(written.addSecs(899 + 300)) << 0;
        QTest::newRow("written a day ahead") << std::optional(written.addSecs(899 + 86400)) << 1;
        QTest::newRow("no file") << std::optional<QDateTime>() << 1;
    }

    void staleness()
    {
        QFETCH(std::optional<QDateTime>, modified);
        QFETCH(int, syncs);
        World world;
        world.modified = modified;
        world.now = written.addSecs(899);
        MenuBarModel model(world.seams());
        model.reload();
        QCOMPARE(world.syncs, syncs);
        QVERIFY(!model.busy());
    }

    void everyTickSyncsWhileThereIsNoFile()
    {
        World world;
        world.modified.reset();
        world.syncResult = CalendarSync::Outcome::Failed;
        MenuBarModel model(world.seams());
        for (int tick = 1; tick <= 3; ++tick) {
            world.now = world.now.addSecs(60);
            model.reload();
            QCOMPARE(world.syncs, tick);
        }
    }

    void aTickDuringASyncStartsNoSecond()
    {
        Gate gate;
        World world;
        world.modified.reset();
        world.gate = &gate;
        MenuBarModel model(world.seams());
        model.reload();
        QVERIFY(model.busy());
        QCOMPARE(world.syncs, 1);
        const int loadsBefore = world.loads;
        model.reload(); // the next tick: re-reads, and its refresh returns at once
        QCOMPARE(world.loads, loadsBefore + 1);
        QCOMPARE(world.syncs, 1);
        emit gate.opened();
        QTRY_VERIFY(!model.busy());
        QCOMPARE(world.syncs, 1);
    }

    void aFailingSyncStillRereads()
    {
        Gate gate;
        World world;
        world.syncResult = CalendarSync::Outcome::Failed;
        world.gate = &gate;
        MenuBarModel model(world.seams());
        QVERIFY(readsTaken(model));
        QSignalSpy changed(&model, &MenuBarModel::changed);
        QCoro::Task<> refresh = model.refresh();
        QVERIFY(model.busy());
        world.cache = {item("new")};
        emit gate.opened();
        QTRY_VERIFY(!model.busy());
        QVERIFY(readsTaken(model));
        QCOMPARE(model.events().size(), 1);
        QCOMPARE(changed.count(), 3); // busy, not busy, the re-read
    }

    void changedAtEveryReloadEvenUnchanged()
    {
        World world;
        world.cache = {item("a")};
        MenuBarModel model(world.seams());
        QVERIFY(readsTaken(model));
        QSignalSpy changed(&model, &MenuBarModel::changed);
        model.reload();
        QVERIFY(readsTaken(model));
        model.reload();
        QVERIFY(readsTaken(model));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(world.syncs, 0);
    }

    // The minute's re-read merges again only when the cache or the
    // calendars gave other items.
    void mergesOnlyWhatChanged()
    {
        World world;
        world.cache = {item("a")};
        MenuBarModel model(world.seams());
        QVERIFY(readsTaken(model));
        QCOMPARE(world.merges->load(), 1);
        for (int tick = 0; tick < 3; ++tick) {
            model.reload();
            QVERIFY(readsTaken(model));
        }
        QCOMPARE(world.merges->load(), 1);
        world.cache = {item("a"), item("b")};
        model.reload();
        QVERIFY(readsTaken(model));
        QCOMPARE(world.merges->load(), 2);
        QCOMPARE(model.events().size(), 2);
    }

    // The model's thread never waits for a read: a held one leaves the
    // model answering, empty, until it ends.
    void aHeldReadHoldsNothingUp()
    {
        World world;
        world.cache = {item("a")};
        world.held = std::make_shared<QSemaphore>(0);
        MenuBarModel model(world.seams());
        QSignalSpy changed(&model, &MenuBarModel::changed);
        model.reload();
        QCoreApplication::processEvents();
        QVERIFY(model.reading());
        QVERIFY(model.events().isEmpty());
        QCOMPARE(changed.count(), 0);
        world.held->release();
        QVERIFY(readsTaken(model));
        QCOMPARE(model.events().size(), 1);
    }

    // Of two reads, the later one's items stay, whichever ends first.
    void theLaterReadWins()
    {
        World world;
        world.cache = {item("old")};
        const auto held = std::make_shared<QSemaphore>(0);
        world.held = held;
        MenuBarModel model(world.seams());
        world.held = nullptr;
        world.cache = {item("new"), item("newer")};
        model.reload();
        QVERIFY(readsTaken(model));
        QCOMPARE(model.events().size(), 2);
        held->release();
        platform::CalendarReads::pool()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(model.events().size(), 2);
        QCOMPARE(model.events().first().id, QStringLiteral("new"));
    }

    // A read that ends after its model is gone (a quit during it) is dropped.
    void aModelGoneDuringItsReadIsLeftAlone()
    {
        World world;
        world.cache = {item("a")};
        const auto held = std::make_shared<QSemaphore>(0);
        world.held = held;
        auto model = std::make_unique<MenuBarModel>(world.seams());
        QVERIFY(model->reading());
        model.reset();
        held->release();
        QVERIFY(platform::CalendarReads::pool()->waitForDone(10000));
        QCoreApplication::processEvents();
        QCOMPARE(*world.merges, 1);
    }

    void aModelGoneDuringItsSyncIsLeftAlone()
    {
        Gate gate;
        World world;
        world.gate = &gate;
        auto model = std::make_unique<MenuBarModel>(world.seams());
        QCoro::Task<> refresh = model->refresh();
        const int loads = world.loads;
        model.reset();
        emit gate.opened();
        QTRY_VERIFY(refresh.isReady());
        QCOMPARE(world.loads, loads); // the sync ran to its end; nothing read for a model gone
    }

    void theTickerTicks()
    {
        platform::BootClockTicker ticker(std::chrono::milliseconds(20));
        QVERIFY(ticker.isValid());
        QSignalSpy ticked(&ticker, &platform::BootClockTicker::ticked);
        QVERIFY(ticked.wait(5000));
        QVERIFY(ticked.wait(5000));
    }
};

QTEST_GUILESS_MAIN(TestMenuBarModel)
#include "test_menubarmodel.moc"
