// The Settings window: when it closes itself, the tray switch, the launch
// switch's error, Return, and a screenshot with calendars in three groups.
#include "SettingsTestSupport.h"

#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/menubar/settings/AccountSection.h"
#include "Vandrel/menubar/settings/AutoDismiss.h"
#include "Vandrel/menubar/settings/LaunchAtLogin.h"
#include "Vandrel/menubar/settings/SettingsFlags.h"
#include "Vandrel/menubar/settings/SettingsWindow.h"
#include "Vandrel/menubar/settings/ShowInTray.h"
#include "localcal/CalendarFixture.h"
#include "platform/MemorySecretStore.h"
#include "common/FifoUnblocker.h"
#include "common/Keychain.h"
#include "common/TabWalk.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <sys/stat.h>

using namespace vandrel;
using namespace vandrel::settings;

namespace {

// What keeps Settings open while the focus goes elsewhere.
enum class Keep { Nothing, Dialog, AccessPrompt, CourseSheet };

// The ways a switch is flipped: the mouse, a program, an assistive tool.
enum class Flip { Click, SetChecked, AccessibleToggle };

// Each way inverts the box's state once: click() goes through the mouse path, setChecked() changes
// the state without a click, and the accessible route runs the box's toggle action, failing the
// test when the box offers no action interface.
void flip(QCheckBox *box, Flip how)
{
    switch (how) {
    case Flip::Click: box->click(); break;
    case Flip::SetChecked: box->setChecked(!box->isChecked()); break;
    case Flip::AccessibleToggle: {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
        QVERIFY(accessible && accessible->actionInterface());
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        break;
    }
    }
}

// One row per Flip value under the column "how", so a test whose _data calls this runs three
// times, once per way of flipping.
void addFlipRows()
{
    QTest::addColumn<Flip>("how");
    QTest::newRow("click") << Flip::Click;
    QTest::newRow("setChecked") << Flip::SetChecked;
    QTest::newRow("accessible toggle") << Flip::AccessibleToggle;
}

// Fails the test if the window is not reported active within qWaitForWindowActive's timeout, so
// later focus checks never run against a window that never got the focus.
void activate(QWidget *window)
{
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// The same entry is handed to the window as its login item and written out as a system-wide
// .desktop file in screenshot(), with build::appId in the first and third places and "Vandrel" in
// the second.
platform::AutostartEntry entryIn(const QString &program)
{
    return platform::AutostartEntry(QString::fromLatin1(build::appId), QStringLiteral("Vandrel"),
                                    QString::fromLatin1(build::appId), program);
}

} // namespace

// Needed so QTest::addColumn and QFETCH can carry Keep and Flip values in data rows.
Q_DECLARE_METATYPE(Keep)
Q_DECLARE_METATYPE(Flip)

class TestSettingsWindow : public QObject
{
    Q_OBJECT

    // appGroupDefaults() keeps the folder of its first use: one home for all.
    settingstest::TempHome m_home;
    // Given to GoogleToken in initTestCase and taken back in cleanupTestCase; screenshot() stores
    // a refresh token in it.
    platform::MemorySecretStore m_store;

    // A program that is there: a login entry starts only such a one.
    QString programPath() const
    {
        // The program lives in the temporary home, so every login entry the tests write points
        // inside it.
        const QString path = m_home.path(QStringLiteral("bin/vandrel"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile program(path);
        // Written only when absent, so repeated calls share one file; the owner gets the execute
        // bit added to the permissions already there.
        if (!program.exists() && program.open(QIODevice::WriteOnly)) {
            program.write("#!/bin/sh\n");
            program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        }
        // The path is returned whether or not the file could be written.
        return path;
    }

    // A caller that leaves loginItem empty gets an entry for programPath(); the first member of
    // Options decides whether the tray switch is enabled, as noTray() shows by passing false.
    SettingsWindow *openSettings(const SettingsWindow::Options &options = {})
    {
        SettingsWindow::Options withDefaults = options;
        if (!withDefaults.loginItem)
            withDefaults.loginItem = entryIn(programPath());
        auto *window = new SettingsWindow(withDefaults);
        // Closing deletes the window, so the QPointer a test holds turns null; that is how the
        // tests see an auto-dismiss or Return close it.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // From here on GoogleToken's secrets are kept in m_store.
        GoogleToken::setSecretStore(&m_store);
        // Stored once, before any window opens, and left set for every test.
        QVERIFY(sharedDefaults()->setValue(SharedKey::hasLaunchedBefore, true));
    }

    void cleanupTestCase() { GoogleToken::setSecretStore(nullptr); }

    // Runs after each test function, so a row that set a hold and failed does not leave later
    // tests with Settings kept open.
    void cleanup()
    {
        setAccessPromptShowing(false);
        setCourseSheetShowingReader({});
    }

    // from and to name the windows the focus leaves and reaches; dismiss is the expected answer.
    // Only a loss of focus from Settings with no dialog open and the flag unset dismisses, as in
    // "settings to main"; the same move with the flag set, or a move that starts from main or
    // nowhere, does not.
    void rule_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("dialogOpen");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("dismiss");
        QTest::newRow("settings to main") << "settings" << "main" << false << false << true;
        QTest::newRow("settings to none of ours") << "settings" << "none" << false << false << true;
        QTest::newRow("settings to its dialog") << "settings" << "dialog" << true << false << false;
        QTest::newRow("its dialog to settings") << "dialog" << "settings" << true << false << false;
        QTest::newRow("its dialog to main, dialog open") << "dialog" << "main" << true << false << false;
        QTest::newRow("settings to main, flag set") << "settings" << "main" << false << true << false;
        QTest::newRow("main to about") << "main" << "about" << false << false << false;
        QTest::newRow("none to main") << "none" << "main" << false << false << false;
    }

    // The rule on windows told apart by object; the dialog stands on Settings.
    void rule()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, dialogOpen);
        QFETCH(bool, flag);
        QFETCH(bool, dismiss);
        // Bare QWindows are never shown: the rule is judged from the pointers alone.
        QWindow settings, main, about, dialog;
        settings.setTitle(QStringLiteral("Settings"));
        // main carries the Settings title too, so a rule that went by titles would fail the
        // "settings to main" row.
        main.setTitle(QStringLiteral("Settings")); // a title says nothing
        // This makes the dialog stand on Settings, which is what the "its dialog" rows rely on.
        dialog.setTransientParent(&settings);
        // "none" maps to a null window, the focus going to no window of this program.
        const QHash<QString, QWindow *> windows{
            {QStringLiteral("settings"), &settings}, {QStringLiteral("main"), &main},
            {QStringLiteral("about"), &about}, {QStringLiteral("dialog"), &dialog}, {QStringLiteral("none"), nullptr}};
        // Arguments in order: the window losing the focus, the one gaining it, the Settings
        // window, whether its dialog is open, and the flag.
        QCOMPARE(shouldAutoDismiss(windows[from], windows[to], &settings, dialogOpen, flag), dismiss);
    }

    // Only the row where nothing holds Settings expects it to close.
    void autoDismiss_data()
    {
        QTest::addColumn<Keep>("keep");
        QTest::addColumn<bool>("closes");
        QTest::newRow("main window takes the focus") << Keep::Nothing << true;
        QTest::newRow("its window-modal dialog is open") << Keep::Dialog << false;
        QTest::newRow("access prompt showing") << Keep::AccessPrompt << false;
        QTest::newRow("course sheet showing") << Keep::CourseSheet << false;
    }

    void autoDismiss()
    {
        QFETCH(Keep, keep);
        QFETCH(bool, closes);
        // main is the other window of this program that takes the focus away from Settings.
        QWidget main;
        main.setWindowTitle(QStringLiteral("Vandrel"));
        main.show();
        QPointer<SettingsWindow> settings = openSettings();
        activate(settings);

        QPointer<QMessageBox> dialog;
        switch (keep) {
        case Keep::Nothing: break;
        case Keep::Dialog:
            // Parented to Settings and window-modal, so its window handle's transient parent is
            // Settings' handle, as checked below.
            dialog = new QMessageBox(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("?"),
                                     QMessageBox::Cancel, settings);
            dialog->setWindowModality(Qt::WindowModal);
            dialog->open();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            // The dialog taking the focus must not have closed Settings.
            QVERIFY(settings);
            QCOMPARE(dialog->windowHandle()->transientParent(), settings->windowHandle());
            break;
        case Keep::AccessPrompt: setAccessPromptShowing(true); break;
        // A reader answering true reports the course sheet as showing.
        case Keep::CourseSheet: setCourseSheetShowingReader([] { return true; }); break;
        }

        // 50 ms gives a pending close time to happen before the QPointer is checked.
        activate(&main);
        QTest::qWait(50);
        QCOMPARE(settings.isNull(), closes);
        if (closes)
            return;

        // Once nothing holds it, the next loss of the focus closes it.
        if (dialog)
            dialog->reject();
        // All holds are cleared, whichever one this row set.
        setAccessPromptShowing(false);
        setCourseSheetShowingReader({});
        QTest::qWait(50);
        // Settings has to be active again, since the close follows a loss of focus from Settings,
        // not any later focus change.
        activate(settings);
        activate(&main);
        // Polled until QTRY_VERIFY's timeout, as the close may come a few events later.
        QTRY_VERIFY(settings.isNull());
    }

    // Focus moving among other windows leaves Settings alone.
    void othersLosingFocusCloseNothing()
    {
        QWidget main, about;
        main.show();
        about.show();
        // Showing takes the focus here; the flag lets it go to main unharmed.
        setAccessPromptShowing(true);
        // Opening with the access prompt flag set keeps the focus moving from Settings to main
        // from closing it.
        QPointer<SettingsWindow> settings = openSettings();
        activate(&main);
        // From here on nothing holds Settings, yet it is not the window losing the focus, so it
        // must stay open.
        setAccessPromptShowing(false);
        activate(&about);
        activate(&main);
        QTest::qWait(50);
        QVERIFY(settings);
        // Deleted by hand because nothing closed it.
        delete settings;
    }

    void returnCloses()
    {
        QPointer<SettingsWindow> settings = openSettings();
        activate(settings);
        // The key goes to the active Settings window; the close deletes it through
        // WA_DeleteOnClose.
        QTest::keyClick(settings, Qt::Key_Return);
        QTRY_VERIFY(settings.isNull());
    }

    // Tab goes round the controls, never the scroll area around them, each
    // one heard by its name and scrolled into sight.
    void everyStopIsNamedAndInSight()
    {
        // The walk starts from the Done button and follows the tab chain from the focus; fewer
        // than two stops fails with the stops spoken as text.
        QPointer<SettingsWindow> settings = openSettings({true, std::nullopt});
        activate(settings);
        QWidget *done = settings->findChild<QPushButton *>(QStringLiteral("done"));
        done->setFocus();
        const QList<tabwalk::Stop> stops = tabwalk::walk(done);
        QVERIFY2(stops.size() >= 2, qPrintable(tabwalk::said(stops)));
        // An empty list of faults passes; otherwise every fault is printed, one per line.
        const QStringList faults = tabwalk::faults(stops);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
        delete settings;
    }

    void windowShape()
    {
        QPointer<SettingsWindow> settings = openSettings();
        QCOMPARE(settings->windowTitle(), QStringLiteral("Settings"));
        // A minimum equal to the maximum keeps the window at this fixed size.
        QCOMPARE(settings->size(), QSize(420, 520));
        QCOMPARE(settings->minimumSize(), settings->maximumSize());
        delete settings;
    }

    // The switch is applied at once through the in-process signal and kept.
    void traySwitch()
    {
        // The test expects the tray switch to start on, and it leaves it on when it ends.
        QVERIFY(ShowInTray::instance().isOn());
        QSignalSpy changed(&ShowInTray::instance(), &ShowInTray::changed);
        QPointer<SettingsWindow> settings = openSettings({true, std::nullopt});
        auto *tray = settings->findChild<QCheckBox *>(QStringLiteral("showInTray"));
        QVERIFY(tray->isEnabled());
        QVERIFY(tray->isChecked());
        tray->click();
        // One click gives exactly one changed signal, carrying false, and the value is stored
        // under showMenuBar.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toBool(), false);
        QCOMPARE(sharedDefaults()->boolValue(SharedKey::showMenuBar), false);
        delete settings;

        // A new window reads the stored false; clicking again stores true, which later tests such
        // as the cannot-be-kept one need, since they expect the switch checked.
        settings = openSettings({true, std::nullopt});
        QVERIFY(!settings->findChild<QCheckBox *>(QStringLiteral("showInTray"))->isChecked());
        settings->findChild<QCheckBox *>(QStringLiteral("showInTray"))->click();
        QCOMPARE(sharedDefaults()->boolValue(SharedKey::showMenuBar), true);
        delete settings;
    }

    // Where the shared settings are a folder, or a link to a FIFO or a
    // device, the switch cannot be kept: one line says so, and the switch
    // shows what is kept, never the flip that was lost.
    void aTraySwitchThatCannotBeKeptShowsWhatIsKept_data()
    {
        QTest::addColumn<QString>("found");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link to a FIFO") << "fifo";
        QTest::newRow("a link to a device") << "device";
    }

    void aTraySwitchThatCannotBeKeptShowsWhatIsKept()
    {
        QFETCH(QString, found);
        // The real defaults file is moved aside; the guard undoes each replacement (folder, link,
        // FIFO) and moves the file back when the scope ends, even after a failed QVERIFY.
        const QString path = appGroupDefaults()->filePath();
        const QString kept = path + QStringLiteral(".kept");
        const QString fifo = path + QStringLiteral(".fifo");
        QVERIFY(QFile::rename(path, kept));
        const auto restore = qScopeGuard([&] {
            QDir().rmdir(path);
            QFile::remove(path);
            QFile::remove(fifo);
            QFile::rename(kept, path);
        });
        // The defaults path becomes a folder, a symbolic link to a new FIFO made with mode 0600,
        // or a link to /dev/null.
        if (found == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else if (found == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 && QFile::link(fifo, path));
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        // The unblocker is given a path only in the fifo row; readerWasStuck() must still be false
        // at the end.
        const teststand::FifoUnblocker unblocker(found == QLatin1String("fifo") ? fifo : QString());

        QPointer<SettingsWindow> settings = openSettings({true, std::nullopt});
        auto *tray = settings->findChild<QCheckBox *>(QStringLiteral("showInTray"));
        QVERIFY(tray->isChecked());
        // Exactly one warning, starting with the path and " is not written: ", is allowed;
        // failOnWarning with "." makes any other warning fail the test.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(path) + " is not written: "));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        tray->click();
        // After the click, both the box and ShowInTray still show the kept value, on.
        QVERIFY(tray->isChecked());
        QVERIFY(ShowInTray::instance().isOn());
        QVERIFY(!unblocker.readerWasStuck());
        delete settings;
    }

    void noTray()
    {
        // With no tray, the switch is disabled and some visible label must carry exactly this
        // text; the loop ORs over every label in the window.
        QPointer<SettingsWindow> settings = openSettings({false, std::nullopt});
        QVERIFY(!settings->findChild<QCheckBox *>(QStringLiteral("showInTray"))->isEnabled());
        bool explained = false;
        for (const QLabel *label : settings->findChildren<QLabel *>())
            explained |= label->isVisible() && label->text() == QLatin1String("No system tray is available on this desktop.");
        QVERIFY(explained);
        delete settings;
    }

    // However the switch is flipped, the entry follows, and the next window
    // shows it.
    void launchAtLogin_data() { addFlipRows(); }

    void launchAtLogin()
    {
        QFETCH(Flip, how);
        // The user's entry goes under the temporary home's XDG_CONFIG_HOME/autostart, named after
        // build::appId.
        const QString entry = m_home.path(QStringLiteral("XDG_CONFIG_HOME/autostart/")) + QString::fromLatin1(build::appId)
                              + QStringLiteral(".desktop");
        QPointer<SettingsWindow> settings = openSettings();
        auto *toggle = settings->findChild<QCheckBox *>(QStringLiteral("launchAtLogin"));
        // Each row starts unchecked because the row before it ends by removing the entry.
        QVERIFY(!toggle->isChecked());
        flip(toggle, how);
        QVERIFY(QFile::exists(entry));
        QVERIFY(settings->launchAtLogin()->enabled());
        delete settings;

        // A new window must read the entry from disk and show it on; the second flip removes the
        // file again.
        settings = openSettings();
        toggle = settings->findChild<QCheckBox *>(QStringLiteral("launchAtLogin"));
        QVERIFY(toggle->isChecked());
        flip(toggle, how);
        QVERIFY(!QFile::exists(entry));
        QVERIFY(!toggle->isChecked());
        delete settings;
    }

    // A change that cannot be written shows its error in red, selectable,
    // and the switch shows what is really there, whichever way it was flipped,
    // with one attempt and no echo.
    void launchError_data() { addFlipRows(); }

    void launchError()
    {
        QFETCH(Flip, how);
        const QString config = m_home.path(QStringLiteral("XDG_CONFIG_HOME"));
        // A plain file put where the autostart folder would be keeps any entry from being written
        // there.
        QVERIFY(QDir(config + QStringLiteral("/autostart")).removeRecursively());
        QFile blocker(config + QStringLiteral("/autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QPointer<SettingsWindow> settings = openSettings();
        auto *toggle = settings->findChild<QCheckBox *>(QStringLiteral("launchAtLogin"));
        auto *error = settings->findChild<QLabel *>(QStringLiteral("launchError"));
        QVERIFY(!error->isVisible());
        // The spy counts LaunchAtLogin::changed over all three flips below.
        QSignalSpy changes(settings->launchAtLogin(), &LaunchAtLogin::changed);

        flip(toggle, how);
        // The failed flip is one attempt with one signal, and the box goes back to unchecked,
        // showing what is really on disk.
        QCOMPARE(changes.size(), 1);
        QVERIFY(!toggle->isChecked());
        QVERIFY(error->isVisible());
        QVERIFY(error->text().contains(QLatin1String("autostart")));
        QVERIFY(error->textInteractionFlags() & Qt::TextSelectableByMouse);

        // With the blocker gone, the next flip succeeds and hides the error, and flipping off
        // works as well.
        QVERIFY(blocker.remove());
        flip(toggle, how);
        QVERIFY(toggle->isChecked());
        QVERIFY(!error->isVisible());
        flip(toggle, how);
        QVERIFY(!toggle->isChecked());
        // Three flips give three signals: the failed one is not echoed when the box is set back.
        QCOMPARE(changes.size(), 3);
        delete settings;
    }

    // Signed in, calendars granted, three groups, one ticked: the window and
    // its whole column, for a look.
    void screenshot()
    {
        // Signed in: a refresh token in m_store and an account address in the shared defaults.
        keychaintest::storeRefreshToken(m_store, QStringLiteral("token"));
        QVERIFY(sharedDefaults()->setValue(SharedKey::googleAccountEmail, QStringLiteral("ada@school.example")));
        // Six calendars; the window is expected to show them in three groups, google, work and
        // other, with only work/outlook ticked.
        CalendarFixture tree;
        tree.addCalendar(QStringLiteral("work/outlook"), QStringLiteral("Outlook"), QStringLiteral("#0078d4"));
        tree.addCalendar(QStringLiteral("work/teams"), QStringLiteral("Team rota"), QStringLiteral("#8a2be2"));
        tree.addCalendar(QStringLiteral("google/personal"), QStringLiteral("Personal"), QStringLiteral("#33b679"));
        tree.addCalendar(QStringLiteral("holidays"), QStringLiteral("Holidays"), QStringLiteral("#f4511e"));
        tree.addCalendar(QStringLiteral("cal9"), QStringLiteral("Cal 9"), QStringLiteral("#e67c73"));
        tree.addCalendar(QStringLiteral("cal10"), QStringLiteral("Cal 10"), QStringLiteral("#f6bf26"));
        QVERIFY(sharedDefaults()->setValue(SharedKey::localCalendarRoot, tree.root()));
        // Access is reset to NotDetermined at the end of the test.
        AppleCalendarService::saveAccess(AppleCalendarService::Access::Granted);
        AppleCalendarService::saveSelectedIDs({QStringLiteral("work/outlook")});
        // Started at login by a system-wide entry for this program alone: the switch shows on.
        const QString system = m_home.path(QStringLiteral("system"));
        QVERIFY(QDir().mkpath(system + QStringLiteral("/autostart")));
        QFile systemEntry(system + QStringLiteral("/autostart/") + QString::fromLatin1(build::appId)
                          + QStringLiteral(".desktop"));
        QVERIFY(systemEntry.open(QIODevice::WriteOnly));
        systemEntry.write(entryIn(programPath()).fileContents().toUtf8());
        systemEntry.close();
        // The system configuration folders are only the temporary one; the guard unsets the
        // variable when the test ends.
        qputenv("XDG_CONFIG_DIRS", system.toUtf8());
        const auto restore = qScopeGuard([] { qunsetenv("XDG_CONFIG_DIRS"); });

        QPointer<SettingsWindow> settings = openSettings({true, std::nullopt});
        // Waiting until exposed gives the grabs below a painted window.
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QVERIFY(settings->findChild<QCheckBox *>(QStringLiteral("launchAtLogin"))->isChecked());
        // The calendars are listed away from the window.
        QTRY_VERIFY(settings->findChild<QWidget *>(QStringLiteral("group:google")));
        QVERIFY(settings->findChild<QWidget *>(QStringLiteral("group:work")));
        QVERIFY(settings->findChild<QWidget *>(QStringLiteral("group:other")));
        QVERIFY(settings->findChild<QCheckBox *>(QStringLiteral("calendar:work/outlook"))->isChecked());

        // The folder comes from the VANDREL_SCREENSHOT_DIR macro and is created if missing.
        const QString folder = QStringLiteral(VANDREL_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        QVERIFY(settings->grab().save(folder + QStringLiteral("/settings.png")));
        // The scroll area's inner widget is grabbed whole, including rows that are scrolled out of
        // sight in the window's grab.
        QWidget *column = settings->findChild<QScrollArea *>()->widget();
        QVERIFY(column->grab().save(folder + QStringLiteral("/settings-column.png")));
        delete settings;
        AppleCalendarService::saveAccess(AppleCalendarService::Access::NotDetermined);
    }
};

// QTEST_MAIN runs the test class inside a full application, which the widgets need.
QTEST_MAIN(TestSettingsWindow)
#include "test_settings_window.moc"
