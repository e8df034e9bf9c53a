// Whether a StatusNotifier tray is there, on a session bus of the test's own:
// a stand-in watcher that comes after the start, gets its host later, loses
// it and goes; the desktop's tray host follows it without waiting for a tick.
#include "common/TestEnvironment.h"

#include "Vandrel/menubar/tray/TrayHost.h"
#include "common/FakeWatcherProcess.h"
#include "platform/StatusNotifierWatch.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using platform::StatusNotifierWatch;

class TestTrayWatch : public QObject
{
    Q_OBJECT

public:
    static void initMain() { testenv::useOwnSessionBus(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "no session bus of its own: dbus-run-session is missing");
    }

    // A watcher with a host, started after the watch; then gone.
    void aWatcherThatComesAndGoes()
    {
        StatusNotifierWatch watch;
        std::unique_ptr<vandrel::menubar::TrayHost> host = vandrel::menubar::systemTrayHost();
        QVERIFY(!watch.isHostRegistered());
        QVERIFY(!host->isAvailable());
        QSignalSpy changed(&watch, &StatusNotifierWatch::hostRegisteredChanged);
        QSignalSpy announced(host.get(), &vandrel::menubar::TrayHost::availabilityChanged);

        FakeWatcherProcess watcher(QStringLiteral(FAKE_WATCHER));
        QVERIFY(watcher.start());
        QTRY_VERIFY(watch.isHostRegistered());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().first().toBool(), true);
        QTRY_COMPARE(announced.size(), 1);
        QVERIFY(host->isAvailable());

        watcher.stop();
        QTRY_VERIFY(!watch.isHostRegistered());
        QCOMPARE(changed.size(), 2);
        QTRY_COMPARE(announced.size(), 2);
        QVERIFY(!host->isAvailable());
    }

    // The watcher runs before any host: only the host's registration counts.
    void aHostThatRegistersLater()
    {
        FakeWatcherProcess watcher(QStringLiteral(FAKE_WATCHER));
        QVERIFY(watcher.start(false));
        StatusNotifierWatch watch;
        QSignalSpy changed(&watch, &StatusNotifierWatch::hostRegisteredChanged);
        QVERIFY(!watch.isHostRegistered());

        watcher.send("host");
        QTRY_VERIFY(watch.isHostRegistered());
        watcher.send("nohost");
        QTRY_VERIFY(!watch.isHostRegistered());
        QCOMPARE(changed.size(), 2);
    }

    // There from the start: known at once, with no waiting.
    void aWatcherAlreadyThere()
    {
        FakeWatcherProcess watcher(QStringLiteral(FAKE_WATCHER));
        QVERIFY(watcher.start());
        StatusNotifierWatch watch;
        QVERIFY(watch.isHostRegistered());
        QVERIFY(vandrel::menubar::systemTrayHost()->isAvailable());
    }
};

QTEST_MAIN(TestTrayWatch)
#include "test_tray_watch.moc"
