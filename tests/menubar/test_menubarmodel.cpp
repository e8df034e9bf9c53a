// The model with its clock, cache, sync and widget reload replaced; ticks
// are reload() calls made by hand.
#include "Vandrel/menubar/MenuBarModel.h"
#include "platform/BootClockTicker.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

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

QCoro::Task<bool> gatedSync(QPointer<Gate> gate, bool result)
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
    bool syncResult = true;
    Gate *gate = nullptr; // syncs wait for it when set
    int loads = 0;
    int syncs = 0;
    int widgetReloads = 0;

    MenuBarModel::Seams seams()
    {
        return {[this] { return now; },
                [this] {
                    ++loads;
                    return cache;
                },
                [this] { return modified; },
                [this] {
                    ++syncs;
                    return gatedSync(gate, syncResult);
                },
                [this] { ++widgetReloads; },
                false};
    }
};

CalendarEvent item(const QString &id)
{
    return CalendarEvent(id, id, std::nullopt, written, written.addSecs(3600), false);
}

} // namespace

class TestMenuBarModel : public QObject
{
    Q_OBJECT

private slots:
    void creationReadsWithoutSyncing()
    {
        World world;
        world.modified.reset(); // stale, and still no sync until the first tick
        world.cache = {item("a")};
        MenuBarModel model(world.seams());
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
        QCOMPARE(world.widgetReloads, syncs);
        QVERIFY(!model.busy());
    }

    void everyTickSyncsWhileThereIsNoFile()
    {
        World world;
        world.modified.reset();
        world.syncResult = false;
        MenuBarModel model(world.seams());
        for (int tick = 1; tick <= 3; ++tick) {
            world.now = world.now.addSecs(60);
            model.reload();
            QCOMPARE(world.syncs, tick);
            QCOMPARE(world.widgetReloads, tick);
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
        QCOMPARE(world.widgetReloads, 0);
        emit gate.opened();
        QTRY_VERIFY(!model.busy());
        QCOMPARE(world.widgetReloads, 1);
    }

    void aFailingSyncStillRereadsAndReloadsOnce()
    {
        Gate gate;
        World world;
        world.syncResult = false;
        world.gate = &gate;
        MenuBarModel model(world.seams());
        QSignalSpy changed(&model, &MenuBarModel::changed);
        QCoro::Task<> refresh = model.refresh();
        QVERIFY(model.busy());
        world.cache = {item("new")};
        emit gate.opened();
        QTRY_VERIFY(!model.busy());
        QCOMPARE(model.events().size(), 1);
        QCOMPARE(world.widgetReloads, 1);
        QCOMPARE(changed.count(), 3); // busy, the re-read, not busy
    }

    void changedAtEveryReloadEvenUnchanged()
    {
        World world;
        world.cache = {item("a")};
        MenuBarModel model(world.seams());
        QSignalSpy changed(&model, &MenuBarModel::changed);
        model.reload();
        model.reload();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(world.syncs, 0);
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
        QTRY_COMPARE(world.widgetReloads, 1);
        QCOMPARE(world.loads, loads); // the cache was written: the widget still hears of it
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
