// A StatusNotifier tray that starts after Vandrel, on a session bus of the
// test's own: the item appears in it at once, and the window that opened for
// want of a tray stays as the student left it.
#include "common/TestEnvironment.h"

#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/main/AppEntry.h"
#include "Vandrel/main/LaunchRequest.h"
#include "Vandrel/main/MainWindow.h"
#include "TestHome.h"
#include "common/FakeWatcherProcess.h"
#include "platform/MemorySecretStore.h"

#include <QApplication>
#include <QTest>

using namespace vandrel;

class TestTrayAppears : public QObject
{
    Q_OBJECT

public:
    static void initMain() { testenv::useOwnSessionBus(); }
    QTemporaryDir m_home;
    platform::MemorySecretStore m_store;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "no session bus of its own: dbus-run-session is missing");
        QVERIFY(m_home.isValid());
        useTestHome(m_home);
        GoogleToken::setSecretStore(&m_store);
        QVERIFY(sharedDefaults()->setValue(SharedKey::hasLaunchedBefore, true));
    }

    void cleanupTestCase() { GoogleToken::setSecretStore(nullptr); }

    void aTrayThatStartsLaterGetsTheItem()
    {
        MyApp app; // the desktop's tray
        app.start(parseLaunchArguments({QStringLiteral("--background")}));
        QVERIFY(!app.isTrayVisible());
        QCOMPARE(app.mainWindows().size(), 1); // no tray to live in
        MainWindow *window = app.mainWindows().constFirst();
        window->showMinimized();
        QVERIFY(QApplication::quitOnLastWindowClosed());

        FakeWatcherProcess watcher(QStringLiteral(FAKE_WATCHER));
        QVERIFY(watcher.start());
        QTRY_VERIFY(app.isTrayVisible());
        QVERIFY(!QApplication::quitOnLastWindowClosed());
        QCOMPARE(app.mainWindows(), QList<MainWindow *>{window});
        QVERIFY(window->isVisible());
        QVERIFY(window->isMinimized());

        // Gone again with the window open: the window stays, and closing it quits.
        watcher.stop();
        QTRY_VERIFY(!app.isTrayVisible());
        QVERIFY(QApplication::quitOnLastWindowClosed());
        QCOMPARE(app.mainWindows(), QList<MainWindow *>{window});
    }
};

QTEST_MAIN(TestTrayAppears)
#include "test_tray_appears.moc"
