// Ctrl+Q quits from every window of the application, as the menu says.
// The application's Settings window opens from the tray however it was closed
// before: an Escape that reached it while another window held the focus, a
// focused Escape, Done, or the window manager's close. Offscreen, in a
// stand-in tray.
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/main/AppEntry.h"
#include "Vandrel/main/MainWindow.h"
#include "Vandrel/main/MainWindowModel.h"
#include "Vandrel/main/QuitKey.h"
#include "Vandrel/menubar/settings/SettingsFlags.h"
#include "Vandrel/menubar/settings/SettingsWindow.h"
#include "Vandrel/menubar/tray/TrayItem.h"
#include "TestHome.h"
#include "common/FakeTrayHost.h"
#include "platform/MemorySecretStore.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace vandrel;

namespace {

// The four ways the Settings window is shut before the tray opens it again, one data row each;
// Q_DECLARE_METATYPE below lets a QTest column hold them.
enum class Closing { UnfocusedEscape, FocusedEscape, Done, CloseEvent };

// Triggers each tray menu action whose text is exactly "Settings", as a click on it would; if none
// matches, nothing opens and the test's later checks fail.
void traySettings(MyApp &app)
{
    for (QAction *action : app.trayItem().contextMenu().actions()) {
        if (action->text() == QLatin1String("Settings"))
            action->trigger();
    }
}

} // namespace

Q_DECLARE_METATYPE(Closing)

class TestSettingsReopen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // GoogleToken reads and writes its secret through this store from initTestCase on;
    // cleanupTestCase detaches it before the member is destroyed with the test object.
    platform::MemorySecretStore m_store;

private Q_SLOTS:
    // Runs once before every test: the temporary home must exist before useTestHome points the
    // application at it, and the shared settings start from their reset state.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useTestHome(m_home);
        resetSharedSettings();
        GoogleToken::setSecretStore(&m_store);
    }

    void cleanupTestCase() { GoogleToken::setSecretStore(nullptr); }

    // Windows without the main window's Quit action: the key still quits;
    // a plain Q is only typed.
    void ctrlQQuitsFromEveryWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("control");
        for (const char *window : {"Settings", "a sheet over the main window"}) {
            QTest::addRow("%s, Ctrl+Q", window) << QString::fromLatin1(window) << true;
            QTest::addRow("%s, Q", window) << QString::fromLatin1(window) << false;
        }
    }

    // The QuitKey is built with no window, yet Ctrl+Q typed in Settings or in the About sheet must
    // give exactly one quitRequested, and a plain Q none.
    void ctrlQQuitsFromEveryWindow()
    {
        QFETCH(QString, window);
        QFETCH(bool, control);
        MyApp app(std::make_unique<FakeTrayHost>());
        QuitKey key;
        QSignalSpy quit(&key, &QuitKey::quitRequested);
        MainWindow *main = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        QWidget *target = nullptr;
        if (window == u"Settings") {
            target = app.openSettings();
        } else {
            // Showing About opens a modal sheet over the main window, which activeModalWidget then
            // returns as the target.
            main->model().setShowAbout(true);
            target = QApplication::activeModalWidget();
        }
        QVERIFY(target);
        target->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(target));
        // The key goes to the widget that holds the focus inside the target, or to the target
        // itself, so it takes the path real typing would.
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : target;
        QTest::keyClick(focused, Qt::Key_Q, control ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(quit.size(), control ? 1 : 0);
        target->close();
    }

    void opensAgainHoweverItWasClosed_data()
    {
        QTest::addColumn<Closing>("closing");
        QTest::newRow("Escape to it while the main window has the focus") << Closing::UnfocusedEscape;
        QTest::newRow("Escape with the focus") << Closing::FocusedEscape;
        QTest::newRow("Done") << Closing::Done;
        QTest::newRow("closed by the window manager") << Closing::CloseEvent;
    }

    void opensAgainHoweverItWasClosed()
    {
        QFETCH(Closing, closing);
        MyApp app(std::make_unique<FakeTrayHost>());
        app.trayItem().setWanted(true);
        MainWindow *main = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));

        // A second round shows that a window opened again after a close can itself be closed and
        // opened once more.
        for (int round = 0; round < 2; ++round) {
            traySettings(app);
            QPointer<QWidget> settings = app.settingsWindow();
            QVERIFY(settings);
            QTRY_VERIFY(settings->isVisible());
            switch (closing) {
            case Closing::UnfocusedEscape: {
                // Held open while the main window takes the focus back, as
                // when a desktop keeps the focus where it was.
                settings::setAccessPromptShowing(true);
                main->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(main));
                // Cleared before the Escape, so that the Escape can close the window again.
                settings::setAccessPromptShowing(false);
                QVERIFY(settings && settings->isVisible());
                // Sent to the window handle rather than a widget, so it reaches Settings while the
                // main window is active.
                QTest::keyClick(settings->windowHandle(), Qt::Key_Escape);
                break;
            }
            case Closing::FocusedEscape:
                QVERIFY(QTest::qWaitForWindowActive(settings));
                QTest::keyClick(settings->windowHandle(), Qt::Key_Escape);
                break;
            case Closing::Done:
                settings->findChild<QPushButton *>(QStringLiteral("done"))->click();
                break;
            case Closing::CloseEvent:
                settings->windowHandle()->close();
                break;
            }
            // The QPointer turns null if the window was deleted, so a deleted or a hidden window
            // both count as closed; the short wait lets queued close events run before the tray is
            // used again.
            QTRY_VERIFY(!settings || !settings->isVisible());
            QTest::qWait(50);

            traySettings(app);
            QWidget *again = app.settingsWindow();
            QVERIFY(qobject_cast<settings::SettingsWindow *>(again));
            QVERIFY(QTest::qWaitForWindowExposed(again));
            // A window that shows and then closes at once would still pass the exposed check; the
            // wait lets such a close happen before visibility is checked.
            QTest::qWait(100);
            QVERIFY2(app.settingsWindow() && app.settingsWindow()->isVisible(), "Settings did not open");
            app.settingsWindow()->close();
            // After the close, settingsWindow() must return null; the focus then goes back to the
            // main window for the next round.
            QTRY_VERIFY(!app.settingsWindow());
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main));
        }
    }
};

// QTEST_MAIN creates a full QApplication, which the windows, the focus checks and the tray menu
// need.
QTEST_MAIN(TestSettingsReopen)
#include "test_settings_reopen.moc"
