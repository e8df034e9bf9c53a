// The application object and the main window's widgets, offscreen: window
// routing and focus, the tray switch, first launch, the header, the chips,
// the sign-in button, and screenshots saved under the build folder.
#include "Vandrel/data/display/WindowFit.h"
#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/editing/ui/DeleteConfirmation.h"
#include "Vandrel/editing/ui/courses/CourseRenameDialog.h"
#include "Vandrel/editing/ui/detail/EventDetailDialog.h"
#include "Vandrel/main/AppEntry.h"
#include "Vandrel/main/CalendarChip.h"
#include "Vandrel/main/ChipBarArea.h"
#include "Vandrel/main/ContentView.h"
#include "Vandrel/main/MainWindow.h"
#include "Vandrel/main/MainWindowModel.h"
#include "Vandrel/main/QuitNotices.h"
#include "Vandrel/menubar/MenuBarModel.h"
#include "Vandrel/menubar/settings/AboutView.h"
#include "Vandrel/menubar/settings/AccountSection.h"
#include "Vandrel/menubar/settings/AppleCalendarsSection.h"
#include "Vandrel/menubar/settings/SettingsWindow.h"
#include "Vandrel/menubar/settings/ShowInTray.h"
#include "Vandrel/menubar/tray/TrayItem.h"
#include "TestHome.h"
#include "common/FakeTrayHost.h"
#include "common/FittingArea.h"
#include "common/TestEnvironment.h"
#include "platform/MemorySecretStore.h"
#include "common/Keychain.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace vandrel;

namespace {

// Exercises the application object, the main window's content view and its dialogs under Qt Test,
// against a temporary home, an in-memory secret store and an event cache written before each model
// is built. Before every test and data row, init registers a fresh MemorySecretStore with
// GoogleToken, removes the cache file and calls resetSharedSettings; cleanup unregisters the store
// before freeing it. Most content tests build a MainWindowModel through makeModel, whose services
// read no local items and watch no local calendars, then wrap it in a ContentView and check its
// page, buttons and chips. Helpers in the anonymous namespace build Google items, hide calendars,
// open named dialogs and check that a window fits a short screen's free area.
QCoro::Task<QList<CalendarEvent>> noLocalItems()
{
    co_return QList<CalendarEvent>{};
}

// Builds an item `daysAhead` days from today, from 09:00 to 10:00 system-zone time, stored in UTC,
// titled "Item " plus the id. For example, id "m" with daysAhead 2 gives "Item m" the day after
// tomorrow. A missing calendar name puts the item under the primary chip, as
// sixChipsWrapWithOneHidden checks.
CalendarEvent googleItem(const QString &id, int daysAhead, std::optional<QString> calendar,
                         std::optional<QString> colour)
{
    // addSecs counts elapsed seconds from midnight, 9 × 3600 = 32400, so on a day the clocks
    // change the wall-clock start moves by that hour.
    const QDateTime start = QDate::currentDate().addDays(daysAhead).startOfDay(systemZone()).addSecs(9 * 3600);
    CalendarEvent item(id, QStringLiteral("Item ") + id, QStringLiteral("Room 1"), start.toUTC(),
                       start.addSecs(3600).toUTC(), false);
    item.calendarName = std::move(calendar);
    item.calendarColour = std::move(colour);
    return item;
}

// Stores every calendar of `items` as hidden in the window.
void hideEveryCalendarOf(const QList<CalendarEvent> &items)
{
    // A set, so several items of one calendar store their key only once.
    QSet<QString> all;
    for (const CalendarEvent &item : items)
        all.insert(AppleCalendarService::sourceKey(item));
    AppleCalendarService::saveHiddenInWindowIDs(all);
}

// A term's worth of calendars: the primary one and five others.
QList<CalendarEvent> sixCalendars()
{
    // Six items, each under a different calendar, spread over days 1 to 4. The first has no name
    // or colour and becomes the primary chip. Tests rely on there being six chips, and on five
    // events being left once one calendar is hidden.
    return {
        googleItem(QStringLiteral("p"), 1, std::nullopt, std::nullopt),
        googleItem(QStringLiteral("c"), 1, QStringLiteral("COMP2310 Systems Programming"), QStringLiteral("#ffad46")),
        googleItem(QStringLiteral("m"), 2, QStringLiteral("MATH2001 Linear Algebra"), QStringLiteral("#7bd148")),
        googleItem(QStringLiteral("h"), 2, QStringLiteral("PHYS1101 Physics"), QStringLiteral("#a47ae2")),
        googleItem(QStringLiteral("s"), 3, QStringLiteral("Student Union events"), QStringLiteral("#f83a22")),
        googleItem(QStringLiteral("o"), 4, QStringLiteral("Public holidays"), QStringLiteral("#16a765")),
    };
}

// mkpath also succeeds when the folder already exists, so every call may create it. SCREENSHOT_DIR
// is a macro from the build.
QString screenshotPath(const QString &name)
{
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    return QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(name);
}


// A screen's free area: its size less a panel, in logical pixels.
struct Screen {
    const char *name;
    QRect area;
};

// The first leaves 768 − 736 = 32 pixels for a top panel (hence y 32), the second 600 − 552 = 48
// for a bottom one, and the third halves 1280 to 640 logical pixels. Only the third is under 500
// high, so only its rows save "fit-" screenshots.
const Screen smallScreens[] = {
    {"1366x768", QRect(0, 32, 1366, 736)},
    {"1024x600 panel 48", QRect(0, 0, 1024, 552)},
    {"1280x900 at 2x", QRect(0, 0, 640, 426)},
};

// An item with more to show than a short screen holds.
CalendarEvent crowdedItem()
{
    // A title long enough to wrap and 60 note lines, so the detail and delete dialogs hold more
    // than a 426-pixel area can show without scrolling.
    CalendarEvent item = googleItem(QStringLiteral("long"), 1, QStringLiteral("University"), std::nullopt);
    item.title = QStringLiteral("MUSC141 Lecture: a rather long title that wraps over more than one line");
    QStringList lines;
    for (int i = 1; i <= 60; ++i)
        lines << QStringLiteral("Line %1 of the notes").arg(i);
    item.notes = lines.join(QLatin1Char('\n'));
    return item;
}

// Twelve items, all tomorrow and all with no calendar, handed to EventDetailDialog as its list of
// other items.
QList<CalendarEvent> manyTopics()
{
    QList<CalendarEvent> topics;
    for (int i = 1; i <= 12; ++i)
        topics << googleItem(QStringLiteral("topic%1").arg(i), 1, std::nullopt, std::nullopt);
    return topics;
}

// The sheet or window named, over `main` where it is a sheet; none for the
// main window itself.
std::unique_ptr<QWidget> openSheet(const QString &name, QWidget &main)
{
    if (name == QLatin1String("detail"))
        return std::make_unique<detail::EventDetailDialog>(crowdedItem(), manyTopics(), nullptr);
    if (name == QLatin1String("settings") || name == QLatin1String("calendar access"))
        return std::make_unique<settings::SettingsWindow>();
    if (name == QLatin1String("about"))
        return std::unique_ptr<QWidget>(settings::createAboutWindow());
    if (name == QLatin1String("about sheet"))
        return std::unique_ptr<QWidget>(settings::createAboutSheet(&main));
    if (name == QLatin1String("rename"))
        return std::make_unique<CourseRenameDialog>(Course{QUuid::createUuid(), QStringLiteral("MUSC141"), {}},
                                                    Course{QUuid::createUuid(), QStringLiteral("MUSC142"), {}});
    if (name == QLatin1String("delete"))
        return std::unique_ptr<QWidget>(makeDeleteConfirmation(crowdedItem(), [] {}, &main));
    return nullptr;
}

// Walks up from the parent until `window` or the top, and reports any scroll area on the way. A
// part inside one may sit outside the window's rectangle and still be reached by scrolling, so
// verifyFits skips it.
bool insideAScrollArea(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(w))
            return true;
    }
    return false;
}

// The window, its least size, its buttons (unless they scroll) and its
// scrolling parts all within `area`, a title bar kept free above it.
void verifyFits(QWidget &window, const QRect &area)
{
    // The height keeps titleBarAllowance free above the window, because the area covers client
    // space and the frame's title bar would otherwise be pushed off screen.
    const QSize room(area.width(), area.height() - titleBarAllowance);
    QVERIFY2(window.width() <= room.width() && window.height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
    // The least size is checked as well, since the window manager cannot shrink the window below
    // it to fit.
    QVERIFY2(window.minimumSize().height() <= room.height() && window.minimumSize().width() <= room.width(),
             qPrintable(QStringLiteral("least %1x%2").arg(window.minimumWidth()).arg(window.minimumHeight())));
    // Only buttons and scroll areas are checked. Parts inside a scroll area, hidden parts and
    // parts of another top-level window (part->window() differs) are skipped.
    for (QWidget *part : window.findChildren<QWidget *>()) {
        const bool button = qobject_cast<QAbstractButton *>(part) != nullptr;
        const bool scrolls = qobject_cast<QAbstractScrollArea *>(part) != nullptr;
        if (!(button || scrolls) || insideAScrollArea(part, &window) || !part->isVisibleTo(&window) ||
            part->window() != &window)
            continue;
        // The part's rectangle in window coordinates, which is what window.rect() holds.
        const QRect inWindow(part->mapTo(&window, QPoint(0, 0)), part->size());
        QVERIFY2(window.rect().contains(inWindow),
                 qPrintable(QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                                .arg(QString::fromLatin1(part->metaObject()->className()), part->objectName())
                                .arg(inWindow.x()).arg(inWindow.y()).arg(inWindow.width()).arg(inWindow.height())));
        // A layout short of height can keep a button inside the window yet clip it, so its height
        // is held to at least its hint's height.
        if (button)
            QVERIFY2(part->height() >= part->minimumSizeHint().height(), "a button squeezed");
    }
}

} // namespace

// Qt Test runs each private slot as a test: initTestCase once, then init, the slot and cleanup
// around every test and every data row.
class TestMainWindow : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private:
    // Lives for the whole run, so all tests share one temporary home, removed when the test object
    // is destroyed.
    QTemporaryDir m_home;
    // Remade in init and handed to GoogleToken by raw pointer; cleanup clears that pointer before
    // the store is freed.
    std::unique_ptr<platform::MemorySecretStore> m_store;

    // The services return the current UTC time, do nothing on a timeline reload and read no local
    // items. processEvents after construction lets work the constructor queued run before the
    // caller checks sign-in state or events.
    std::unique_ptr<MainWindowModel> makeModel()
    {
        MainWindowModel::Services services;
        services.now = [] { return QDateTime::currentDateTimeUtc(); };
        services.reloadTimelines = [] {};
        services.readLocalItems = noLocalItems;
        services.watchLocalCalendars = false;
        auto model = std::make_unique<MainWindowModel>(std::move(services));
        QCoreApplication::processEvents();
        return model;
    }

    // Writes refresh token "rt" into the store of the current test, so it must run after init.
    void storeToken()
    {
        keychaintest::storeRefreshToken(*m_store, QStringLiteral("rt"));
    }

    // processEvents lets pending layout settle before the grab. A failing QVERIFY here returns
    // only from this helper, but the test is still marked failed.
    void saveShot(QWidget &widget, const QString &name)
    {
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCoreApplication::processEvents();
        QVERIFY(widget.grab().save(screenshotPath(name)));
    }

private Q_SLOTS:
    // useTestHome points the home folder at m_home, which is only done once it is known to be
    // valid.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useTestHome(m_home);
    }

    // The store is registered first so that nothing later reads a token from an earlier test.
    // Removing a cache file that is not there just returns false, which is ignored.
    void init()
    {
        m_store = std::make_unique<platform::MemorySecretStore>();
        GoogleToken::setSecretStore(m_store.get());
        QFile::remove(*EventStore::fileURL());
        resetSharedSettings();
    }

    void cleanup()
    {
        GoogleToken::setSecretStore(nullptr);
        m_store.reset();
    }

    // --- the application object ---

    void firstLaunchRunsBeforeAnyWindow()
    {
        // With no hasLaunchedBefore flag, MyApp treats this start as the first. Its constructor
        // must delete a token and account email left behind, then set the flag, all before any
        // window exists.
        sharedDefaults()->remove(SharedKey::hasLaunchedBefore);
        sharedDefaults()->setValue(SharedKey::googleAccountEmail, QStringLiteral("old@example.edu"));
        storeToken(); // left by an earlier installation
        MyApp app;
        QVERIFY(app.mainWindows().isEmpty());
        QCOMPARE(GoogleToken::readKeychain().kind, GoogleToken::KeychainRead::Kind::Missing);
        QCOMPARE(sharedDefaults()->boolValue(SharedKey::hasLaunchedBefore), std::optional<bool>(true));
        QVERIFY(!sharedDefaults()->contains(SharedKey::googleAccountEmail));
        MainWindow *window = app.openMainWindow();
        QVERIFY(!window->model().isSignedIn());
        QCOMPARE(window->content().page(), ContentView::Page::SignedOut);
    }

    void theTrayFollowsTheSetting()
    {
        MyApp app(std::make_unique<FakeTrayHost>());
        QVERIFY(app.showMenuBar()); // absent reads as shown
        QVERIFY(app.isTrayVisible());
        // Settings writes the shared settings through a store of its own.
        sharedDefaults()->setValue(SharedKey::showMenuBar, false);
        // QTRY polls, because the change reaches MyApp as a settings notification rather than
        // within this call.
        QTRY_VERIFY(!app.showMenuBar());
        QVERIFY(!app.isTrayVisible());
        // With the tray hidden, closing the last window must end the process, since nothing else
        // would be left to reopen it.
        QVERIFY(QApplication::quitOnLastWindowClosed());
        sharedDefaults()->setValue(SharedKey::showMenuBar, true);
        QTRY_VERIFY(app.showMenuBar());
        QVERIFY(app.isTrayVisible());
        QVERIFY(!QApplication::quitOnLastWindowClosed());
    }

    void aFlipInSettingsMovesTheTrayAtOnce()
    {
        MyApp app(std::make_unique<FakeTrayHost>());
        // ShowInTray applies the change synchronously, so plain QVERIFY is enough here where the
        // shared-settings path needs QTRY.
        settings::ShowInTray::instance().setOn(false);
        QVERIFY(!app.showMenuBar());
        QVERIFY(!app.isTrayVisible());
        settings::ShowInTray::instance().setOn(true);
        QVERIFY(app.showMenuBar());
        QVERIFY(app.isTrayVisible());
    }

    void quittingWithTheLastWindowFollowsTheSettingAndTheTray_data()
    {
        addWantedAndAvailableRows();
    }

    void quittingWithTheLastWindowFollowsTheSettingAndTheTray()
    {
        QFETCH(bool, wanted);
        QFETCH(bool, available);
        // Set before MyApp is built, so the constructor reads it. The tray shows only when both
        // are true, and quitting on the last window is the exact opposite.
        sharedDefaults()->setValue(SharedKey::showMenuBar, wanted);
        MyApp app(std::make_unique<FakeTrayHost>(available));
        QCOMPARE(app.isTrayVisible(), wanted && available);
        QCOMPARE(QApplication::quitOnLastWindowClosed(), !(wanted && available));
    }

    // A background start opens no window only when the tray item is both wanted and available.
    // Otherwise a window opens so that the process never runs with nothing on screen. A plain
    // start always opens one.
    void theStartAtLogin_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<bool>("available");
        QTest::addColumn<int>("windows");
        const QStringList atLogin{QStringLiteral("--background")};
        QTest::newRow("at login, the tray item shown") << atLogin << true << true << 0;
        QTest::newRow("at login, no tray") << atLogin << true << false << 1;
        QTest::newRow("at login, the item turned off") << atLogin << false << true << 1;
        QTest::newRow("a plain start, the tray item shown") << QStringList{} << true << true << 1;
    }

    void theStartAtLogin()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, wanted);
        QFETCH(bool, available);
        QFETCH(int, windows);
        sharedDefaults()->setValue(SharedKey::showMenuBar, wanted);
        MyApp app(std::make_unique<FakeTrayHost>(available));
        // The parsed arguments decide whether start opens a window.
        app.start(parseLaunchArguments(arguments));
        QCOMPARE(app.mainWindows().size(), windows);
        // A later start at login, handed over, changes nothing here.
        app.handleMessage(encodeRequest(parseLaunchArguments({QStringLiteral("--background")})));
        QCOMPARE(app.mainWindows().size(), windows);
        // Every window that was opened is also shown.
        for (MainWindow *window : app.mainWindows())
            QVERIFY(window->isVisible());
    }

    void aTrayThatGoesAwayLeavesNoInvisibleProcess()
    {
        auto host = std::make_unique<FakeTrayHost>();
        FakeTrayHost &tray = *host;
        MyApp app(std::move(host));
        app.start(parseLaunchArguments({QStringLiteral("--background")}));
        QVERIFY(app.mainWindows().isEmpty());
        QVERIFY(!QApplication::quitOnLastWindowClosed());

        tray.available = false; // the panel is gone at the next tick
        // reload makes the model ask the host again. With no window open, losing the tray opens
        // one and turns quitting on the last window back on.
        app.menuBarModel().reload();
        QVERIFY(!app.isTrayVisible());
        QVERIFY(QApplication::quitOnLastWindowClosed());
        QCOMPARE(app.mainWindows().size(), 1);

        // The tray coming back turns that quitting off again and leaves the opened window in
        // place.
        tray.available = true;
        app.menuBarModel().reload();
        QVERIFY(app.isTrayVisible());
        QVERIFY(!QApplication::quitOnLastWindowClosed());
        // With a window open, losing the tray opens no other.
        tray.available = false;
        app.menuBarModel().reload();
        QCOMPARE(app.mainWindows().size(), 1);
    }

    // openSettings and openAbout return the existing window while one is open. About is deleted on
    // close, which QPointer observes.
    void settingsAndAboutAreTheRealSingleWindows()
    {
        MyApp app;
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Vandrel"));
        QWidget *settingsWindow = app.openSettings();
        QVERIFY(qobject_cast<settings::SettingsWindow *>(settingsWindow));
        QCOMPARE(app.openSettings(), settingsWindow);
        QPointer<QWidget> about = app.openAbout();
        QVERIFY(about->findChild<settings::AboutView *>());
        // Checks the size of the About window, 480 by 560.
        QCOMPARE(about->size(), QSize(480, 560));
        QCOMPARE(app.openAbout(), about.data());
        // Closed, it is gone; the next opening builds a new one.
        about->close();
        // QTRY because deletion after close may be deferred to the event loop.
        QTRY_VERIFY(!about);
        QVERIFY(app.openAbout()->findChild<settings::AboutView *>());
    }

    void theApplicationKeepsOneMenuBarModel()
    {
        MyApp app;
        // findChildren searches recursively, so no window or Settings made below may create a
        // second model anywhere under the app.
        QCOMPARE(app.findChildren<menubar::MenuBarModel *>().size(), 1);
        app.openMainWindow();
        app.openMainWindow();
        app.openSettings();
        QCOMPARE(app.findChildren<menubar::MenuBarModel *>().size(), 1);
        QCOMPARE(app.findChildren<menubar::MenuBarModel *>().first(), &app.menuBarModel());
    }

    void aSignOutWithoutWindowEmptiesTheTray()
    {
        storeToken();
        EventStore::save(sixCalendars());
        MyApp app;
        QTRY_VERIFY(!app.menuBarModel().events().isEmpty());
        // Spying starts before the emit so that a change signalled during it is counted.
        QSignalSpy changed(&app.menuBarModel(), &menubar::MenuBarModel::changed);
        Q_EMIT NotificationHub::instance().signedOut(false);
        // A sign-out with no window open still empties the tray's events and the event cache.
        QTRY_VERIFY(app.menuBarModel().events().isEmpty());
        QVERIFY(EventStore::load().isEmpty());
        QTRY_VERIFY(changed.count() >= 1);
        QTRY_VERIFY(app.menuBarModel().events().isEmpty());
    }

    void theTraysOpenFindsOrMakesAMainWindow()
    {
        MyApp app(std::make_unique<FakeTrayHost>());
        // Finds the tray menu's action by its visible text, or null when no such text is present.
        const auto trayAction = [&](const QString &text) {
            for (QAction *action : app.trayItem().contextMenu().actions()) {
                if (action->text() == text)
                    return action;
            }
            return static_cast<QAction *>(nullptr);
        };
        trayAction(QStringLiteral("Open"))->trigger();
        QCOMPARE(app.mainWindows().size(), 1);
        MainWindow *window = app.mainWindows().first();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        // A second Open reuses the minimised window and restores it rather than making another.
        trayAction(QStringLiteral("Open"))->trigger();
        QCOMPARE(app.mainWindows().size(), 1);
        QTRY_VERIFY(!window->isMinimized());
        trayAction(QStringLiteral("Settings"))->trigger();
        QVERIFY(qobject_cast<settings::SettingsWindow *>(app.settingsWindow()));
    }

    void linksGoToTheMainWindowActiveLast_data()
    {
        QTest::addColumn<int>("windows");
        // -1 means no window is activated before the message arrives.
        QTest::addColumn<int>("active"); // index of the window activated last; -1: none
        QTest::newRow("no main window") << 0 << -1;
        QTest::newRow("one main window") << 1 << 0;
        QTest::newRow("two, the first active last") << 2 << 0;
        QTest::newRow("two, the second active last") << 2 << 1;
    }

    void linksGoToTheMainWindowActiveLast()
    {
        QFETCH(int, windows);
        QFETCH(int, active);
        storeToken();
        EventStore::save(sixCalendars());
        MyApp app;
        // Settings is open as well, so the routing has to pick among main windows and skip it.
        app.openSettings(); // never a target
        for (int i = 0; i < windows; ++i)
            app.openMainWindow();
        if (active >= 0) {
            MainWindow *window = app.mainWindows().at(active);
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QTRY_COMPARE(app.lastActiveMainWindow(), window);
        }

        // With no main window, one is opened for the link. With several, the last active one
        // receives it and selects item "m", the MATH item of sixCalendars.
        app.handleMessage("open quorlet://event?id=m");
        QCOMPARE(app.mainWindows().size(), std::max(windows, 1));
        // max(active, 0) is index 0 in the rows that activate none: the window the message itself
        // opened.
        MainWindow *target = app.mainWindows().at(std::max(active, 0));
        QTRY_COMPARE(target->model().selectedID(), std::optional<QString>(QStringLiteral("m")));
        for (MainWindow *other : app.mainWindows()) {
            if (other != target)
                QCOMPARE(other->model().selectedID(), std::nullopt);
        }
    }

    void aPlainStartBringsTheMinimisedWindowBack()
    {
        MyApp app;
        MainWindow *first = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        first->showMinimized();
        QTRY_VERIFY(first->isMinimized());
        // A second start hands over "activate", which restores the minimised window instead of
        // opening a new one.
        app.handleMessage("activate");
        QCOMPARE(app.mainWindows().size(), 1);
        QTRY_VERIFY(!first->isMinimized());
    }

    void aPlainStartWithoutMainWindowOpensOne()
    {
        MyApp app;
        QWidget *about = app.openAbout();
        // With only About open there is no main window to focus, so this returns false and
        // "activate" must open one.
        QVERIFY(!app.focusExistingMainWindow());
        QVERIFY(about->isVisible());
        app.handleMessage("activate");
        QCOMPARE(app.mainWindows().size(), 1);
        QCOMPARE(app.openAbout(), about); // a single window
    }

    void unknownMessagesAreIgnored()
    {
        MyApp app;
        // ignoreMessage makes the expected warning required and keeps it from failing the test. No
        // window opens for the rejected request.
        QTest::ignoreMessage(QtWarningMsg, "vandrel: ignoring an unknown message from a later start");
        app.handleMessage("open file:///etc/passwd");
        QVERIFY(app.mainWindows().isEmpty());
    }

    // --- the window's content ---

    void headerFollowsSignInAndBusy()
    {
        // This model has no token, so refresh, New and the chips stay hidden while Settings and
        // About remain. The status label holds a single space rather than being empty.
        auto model = makeModel();
        ContentView view(*model);
        view.show();
        QVERIFY(!view.refreshButton()->isVisibleTo(&view));
        QVERIFY(!view.newButton()->isVisibleTo(&view));
        QVERIFY(view.settingsButton()->isVisibleTo(&view));
        QVERIFY(view.aboutButton()->isVisibleTo(&view));
        QVERIFY(!view.chipBar()->isVisibleTo(&view));
        QCOMPARE(view.statusLabel()->text(), QStringLiteral(" "));

        storeToken();
        EventStore::save(sixCalendars());
        // A second model, built after the token and cache are written, starts signed in and shows
        // the Views page.
        auto signedIn = makeModel();
        ContentView busyView(*signedIn);
        busyView.show();
        QTRY_COMPARE(busyView.page(), ContentView::Page::Views);
        QVERIFY(busyView.refreshButton()->isVisibleTo(&busyView));
        QVERIFY(busyView.header()->isEnabled());
        // refreshStarted fires within startRefresh, and the header and Settings button are
        // disabled at once. QTRY then waits for the refresh to end and re-enable the header.
        QSignalSpy started(signedIn.get(), &MainWindowModel::refreshStarted);
        signedIn->startRefresh(); // no stand-in: it fails, but busy is seen first
        QCOMPARE(started.count(), 1);
        QVERIFY(!busyView.header()->isEnabled());
        QVERIFY(!busyView.settingsButton()->isEnabled());
        QTRY_VERIFY(busyView.header()->isEnabled());
    }

    void theSignedOutWindow()
    {
        MyApp app;
        MainWindow *window = app.openMainWindow();
        QCOMPARE(window->content().page(), ContentView::Page::SignedOut);
        QCOMPARE(window->content().signedOutText(),
                 QStringLiteral("Sign in with your Google account to see your Vandrel, events and tasks."));
        QCOMPARE(window->content().signInButton()->text(), QStringLiteral("Sign in with Google"));
        // The signed-out window is at least 520 pixels wide.
        QVERIFY(window->minimumSizeHint().width() >= 520);
        saveShot(*window, QStringLiteral("main-signed-out.png"));
    }

    // Every update sets the message again: its height, and so the place of
    // the button under it, follow its text alone.
    void theSignedOutMessageKeepsItsHeight_data()
    {
        QTest::addColumn<bool>("signOutNotices");
        QTest::newRow("reloads from the cache") << false;
        QTest::newRow("sign-out notices") << true;
    }

    void theSignedOutMessageKeepsItsHeight()
    {
        QFETCH(bool, signOutNotices);
        auto model = makeModel();
        ContentView view(*model);
        // A fixed width, so the message wraps the same way on every update.
        view.resize(560, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Either path sets the message again. processEvents after each lets the layout recompute
        // before heights are read.
        const auto update = [&] {
            if (signOutNotices)
                model->handleSignedOut(false);
            else
                QCoro::waitFor(model->reloadFromCache());
            QCoreApplication::processEvents();
        };
        if (signOutNotices)
            update(); // the first notice changes the text
        // Finds the label whose text is the signed-out message; if several match, the last one
        // found is kept.
        QLabel *message = nullptr;
        for (QLabel *label : view.findChildren<QLabel *>()) {
            if (label->text() == view.signedOutText())
                message = label;
        }
        QVERIFY(message);
        // More than one font line high means the message wraps, so a change of height would be
        // visible.
        QVERIFY(message->height() > QFontMetrics(message->font()).height());
        const int height = message->height();
        const int buttonTop = view.signInButton()->y();
        // Ten updates must leave both the message's height and the sign-in button's position
        // unchanged.
        for (int i = 0; i < 10; ++i)
            update();
        QCOMPARE(message->height(), height);
        QCOMPARE(view.signInButton()->y(), buttonTop);
        saveShot(view, QStringLiteral("main-signed-out-after-updates.png"));
    }

    // What the keyring answers decides the window and Settings alike: a
    // token it cannot give now (locked) is a sign-in; no Secret Service at
    // all is none, and both say what to start.
    void theWindowAndSettingsAgreeOnTheKeyring_data()
    {
        QTest::addColumn<bool>("tokenStored");
        // A SecretStore failure code the store will answer with. Ok means none.
        QTest::addColumn<qint32>("failure");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("signedOutText"); // window and Settings; empty: signed in
        QTest::addColumn<QString>("shot");          // empty: none saved
        const qint32 ok = platform::SecretStore::Ok;
        // A stored token reads as signed in. So does a locked keyring with no readable token.
        // Nothing stored, or no service at all, reads as signed out, and only the last row has a
        // message and screenshot to check.
        QTest::newRow("token stored") << true << ok << true << QString() << QString();
        QTest::newRow("keyring locked") << false << platform::SecretStore::Locked << true << QString() << QString();
        QTest::newRow("nothing stored") << false << ok << false << QString() << QString();
        QTest::newRow("no Secret Service")
            << false << platform::SecretStore::ServiceUnavailable << false
            << "No keyring is running, and Vandrel keeps your Google sign-in only in one. Start a keyring that "
               "offers the Secret Service, such as GNOME Keyring or KWallet, then sign in."
            << "main-no-keyring.png";
    }

    void theWindowAndSettingsAgreeOnTheKeyring()
    {
        QFETCH(bool, tokenStored);
        QFETCH(qint32, failure);
        QFETCH(bool, signedIn);
        QFETCH(QString, signedOutText);
        QFETCH(QString, shot);
        // Marks the launch as not the first.
        sharedDefaults()->setValue(SharedKey::hasLaunchedBefore, true);
        if (tokenStored)
            storeToken();
        // Set after storeToken, so that the token is written before failures begin.
        m_store->setFailure(failure);

        auto model = makeModel();
        ContentView view(*model);
        view.resize(560, 520);
        view.show();
        // A separate Settings section that reads the same store, so it must agree with the
        // window's model.
        settings::AccountSection account;
        account.show();

        QCOMPARE(model->isSignedIn(), signedIn);
        QCOMPARE(account.model().signedIn(), signedIn);
        QCOMPARE(view.page() == ContentView::Page::SignedOut, !signedIn);
        QCOMPARE(view.refreshButton()->isVisibleTo(&view), signedIn);
        QCOMPARE(view.newButton()->isVisibleTo(&view), signedIn);
        // The signed-out page, and its button, are made when first shown.
        QCOMPARE(view.signInButton() && view.signInButton()->isVisibleTo(&view), !signedIn);
        QCOMPARE(account.findChild<QPushButton *>(QStringLiteral("signOut"))->isVisible(), signedIn);
        auto *accountSignedOut = account.findChild<QLabel *>(QStringLiteral("signedOutText"));
        QCOMPARE(accountSignedOut->isVisible(), !signedIn);
        if (!signedOutText.isEmpty()) {
            QCOMPARE(view.signedOutText(), signedOutText);
            QCOMPARE(accountSignedOut->text(), signedOutText);
        }
        if (!shot.isEmpty())
            saveShot(view, shot);
        // Gives normal answers back before the view and section are destroyed at the end of the
        // function.
        m_store->setFailure(platform::SecretStore::Ok);
    }

    // The signed-out page starts on its one action: Return signs in.
    void theSignedOutPageStartsOnSignIn()
    {
        MyApp app;
        MainWindow *window = app.openMainWindow();
        // An opener that claims success, so signing in starts without launching a browser.
        window->model().auth().setBrowserOpener([](const QUrl &) { return true; });
        window->activateWindow(); // no window manager does it under a bare X server
        QVERIFY(QTest::qWaitForWindowActive(window));
        QPushButton *signIn = window->content().signInButton();
        // The sign-in button is the default button, so Return triggers it.
        QVERIFY(signIn->isDefault());
        QTRY_COMPARE(QApplication::focusWidget(), signIn);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(window->model().isSigningIn());
        // While signing in, the same button cancels, as theSignInButtonCancels also checks.
        QTest::mouseClick(signIn, Qt::LeftButton); // Cancel
        QTRY_VERIFY(!window->model().isSigningIn());
    }

    void theChipBarIsBoundedAndScrolls_data()
    {
        QTest::addColumn<int>("calendars");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("six: whole") << 6 << false;
        // Five hundred calendars need more than maxLines lines of chips, so only this row scrolls.
        QTest::newRow("five hundred: a few lines that scroll") << 500 << true;
    }

    void theChipBarIsBoundedAndScrolls()
    {
        QFETCH(int, calendars);
        QFETCH(bool, scrolls);
        storeToken();
        QList<CalendarEvent> items;
        // Each item gets its own calendar "Course i", on days 1 to 5 in turn.
        for (int i = 0; i < calendars; ++i)
            items << googleItem(QString::number(i), 1 + i % 5, QStringLiteral("Course %1").arg(i), QStringLiteral("#7bd148"));
        EventStore::save(items);
        auto model = makeModel();
        ContentView view(*model);
        view.resize(560, 460);
        saveShot(view, QStringLiteral("main-chips-%1.png").arg(calendars));

        const QList<CalendarChip *> chips = view.chipBar()->findChildren<CalendarChip *>();
        QCOMPARE(chips.size(), calendars);
        ChipBarArea *area = view.chipArea();
        const int line = chips.first()->height();
        // The area holds at most maxLines chip lines and the lineSpacing gaps between them: for n
        // lines, n chip heights plus n − 1 gaps.
        QVERIFY(area->height() <= ChipBarArea::maxLines * line + (ChipBarArea::maxLines - 1) * ChipBarArea::lineSpacing);
        // The area is shorter than the chip bar inside it exactly when it scrolls.
        QCOMPARE(area->height() < view.chipBar()->height(), scrolls);
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, scrolls);
        // The items keep most of the window.
        QVERIFY2(area->height() < view.height() / 4, qPrintable(QString::number(area->height())));
    }

    // The chips are Tab stops, their scroll area is none; Shift+Tab from the
    // items onto the last chip scrolls it into view.
    void shiftTabScrollsTheLastChipIntoView()
    {
        storeToken();
        QList<CalendarEvent> items;
        // Sixty calendars, so the chip area scrolls and the last chip starts out of view.
        for (int i = 0; i < 60; ++i)
            items << googleItem(QString::number(i), 1 + i % 5, QStringLiteral("Course %1").arg(i), QStringLiteral("#7bd148"));
        EventStore::save(items);
        auto model = makeModel();
        ContentView view(*model);
        view.resize(560, 460);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        ChipBarArea *area = view.chipArea();
        QCOMPARE(area->focusPolicy(), Qt::NoFocus);
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        QCOMPARE(area->verticalScrollBar()->value(), 0);
        const QList<CalendarChip *> chips = view.chipBar()->findChildren<CalendarChip *>();
        CalendarChip *last = chips.last();
        // Walks the focus chain from the last chip to the next widget that takes focus and is
        // visible: the one Shift+Tab starts from.
        QWidget *after = last->nextInFocusChain();
        while (after->focusPolicy() == Qt::NoFocus || !after->isVisibleTo(&view))
            after = after->nextInFocusChain();
        after->setFocus(Qt::TabFocusReason);
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), last);
        const QRect shown(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
        QVERIFY2(area->viewport()->rect().contains(shown), qPrintable(QStringLiteral("chip at %1, viewport %2 high")
                                                                          .arg(shown.top())
                                                                          .arg(area->viewport()->height())));
    }

    void sixChipsWrapWithOneHidden()
    {
        storeToken();
        EventStore::save(sixCalendars());
        // The stored key is "google:" plus the calendar name, the same form as a chip's id.
        AppleCalendarService::saveHiddenInWindowIDs({QStringLiteral("google:PHYS1101 Physics")});
        auto model = makeModel();
        ContentView view(*model);
        view.resize(560, 460);
        saveShot(view, QStringLiteral("main-six-chips.png"));

        const QList<CalendarChip *> chips = view.chipBar()->findChildren<CalendarChip *>();
        QCOMPARE(chips.size(), 6);
        QSet<int> lines;
        for (const CalendarChip *chip : chips)
            lines.insert(chip->geometry().top());
        // Six chips at 560 pixels wide fall on exactly two distinct tops, so two lines.
        QCOMPARE(lines.size(), 2);
        // Two chip lines plus at least 6 pixels between them.
        QVERIFY(view.chipBar()->height() >= 2 * chips.first()->height() + 6);
        const auto physics = std::find_if(chips.begin(), chips.end(), [](const CalendarChip *chip) {
            return chip->chip().id == QLatin1String("google:PHYS1101 Physics");
        });
        // The hidden calendar keeps its chip, dimmed, so that it can be shown again.
        QVERIFY(!(*physics)->isShown());
        QCOMPARE((*physics)->toolTip(), QStringLiteral("Show PHYS1101 Physics in this window"));
        QCOMPARE((*physics)->accessibleDescription(), QStringLiteral("Hidden"));
        QCOMPARE(chips.first()->chip().id, QStringLiteral("google:primary"));
        QCOMPARE(chips.first()->chip().name, QStringLiteral("Google Calendar"));
        // The primary chip, which has no colour of its own, uses the palette's Highlight colour.
        QCOMPARE(chips.first()->barColour(), view.palette().color(QPalette::Highlight));
        // Six items less the one hidden calendar gives five events.
        QCOMPARE(model->events().size(), 5);
    }

    void clickingAChipHidesItsCalendar()
    {
        storeToken();
        EventStore::save(sixCalendars());
        auto model = makeModel();
        ContentView view(*model);
        view.resize(560, 460);
        view.show();
        CalendarChip *maths = nullptr;
        for (CalendarChip *chip : view.chipBar()->findChildren<CalendarChip *>()) {
            if (chip->chip().name.startsWith(QLatin1String("MATH")))
                maths = chip;
        }
        QVERIFY(maths);
        QTest::mouseClick(maths, Qt::LeftButton);
        QTRY_COMPARE(model->events().size(), 5);
        // Only the clicked calendar's key is stored, under appleCalendarsHiddenInWindow.
        QCOMPARE(sharedDefaults()->stringListValue(SharedKey::appleCalendarsHiddenInWindow),
                 std::optional<QStringList>(QStringList{QStringLiteral("google:MATH2001 Linear Algebra")}));
        // Looks the chips up again rather than reusing `maths`, since the bar follows the new
        // state.
        const QList<CalendarChip *> redrawn = view.chipBar()->findChildren<CalendarChip *>();
        const auto dimmed = std::find_if(redrawn.begin(), redrawn.end(),
                                         [](const CalendarChip *chip) { return !chip->isShown(); });
        QVERIFY(dimmed != redrawn.end());
        QCOMPARE((*dimmed)->chip().name, QStringLiteral("MATH2001 Linear Algebra"));
    }

    // Keyboard only: Shift+Tab onto a chip, Space. The chip keeps the
    // keyboard while the chips follow the new state, a screen reader hears
    // the state change, and Tab goes on from the chip. Also where the chip
    // brings the items back to a window that had every calendar hidden.
    void spaceOnAChipKeepsTheKeyboard_data()
    {
        QTest::addColumn<bool>("allHiddenBefore");
        QTest::newRow("a shown calendar hidden") << false;
        QTest::newRow("the items brought back") << true;
    }

    void spaceOnAChipKeepsTheKeyboard()
    {
        QFETCH(bool, allHiddenBefore);
        storeToken();
        EventStore::save(sixCalendars());
        if (allHiddenBefore)
            hideEveryCalendarOf(sixCalendars());
        auto model = makeModel();
        ContentView view(*model);
        view.resize(560, 460);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const QList<CalendarChip *> chips = view.chipBar()->findChildren<CalendarChip *>();
        QVERIFY(chips.size() > 2);
        // QPointer shows whether the chip was destroyed when the chips followed the new state,
        // which would take the keyboard away.
        QPointer<CalendarChip> maths = *std::find_if(chips.cbegin(), chips.cend(), [](const CalendarChip *chip) {
            return chip->chip().name.startsWith(QLatin1String("MATH"));
        });
        QWidget *after = maths->nextInFocusChain();
        while (after->focusPolicy() == Qt::NoFocus || !after->isVisibleTo(&view))
            after = after->nextInFocusChain();
        after->setFocus(Qt::TabFocusReason);
        QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), maths.data());
        const bool wasShown = maths->isShown();
        // A chip is checked exactly when its calendar is shown.
        QCOMPARE(maths->isChecked(), wasShown);
        QCOMPARE(wasShown, !allHiddenBefore);

        QTest::keyClick(maths, Qt::Key_Space);
        // Showing MATH after all were hidden leaves one event; hiding it from all six leaves five.
        QTRY_COMPARE(model->events().size(), allHiddenBefore ? 1 : 5);
        QCoreApplication::processEvents();
        QVERIFY(maths);
        QCOMPARE(QApplication::focusWidget(), maths.data());
        QCOMPARE(maths->isShown(), !wasShown);
        QCOMPARE(maths->isChecked(), !wasShown);
        QCOMPARE(maths->accessibleDescription(), wasShown ? QStringLiteral("Hidden") : QStringLiteral("Shown"));
        // In the row with all calendars hidden, the page was Empty before and must be back on
        // Views.
        QCOMPARE(view.page(), ContentView::Page::Views);
        // A screen reader reads the state as a check box's, and is told of
        // its change (Qt tells of a checkable button's checked state).
        QAccessibleInterface *chip = QAccessible::queryAccessibleInterface(maths);
        QVERIFY(chip->state().checkable);
        QCOMPARE(bool(chip->state().checked), !wasShown);
        QTest::keyClick(maths, Qt::Key_Tab);
        // Tab returns to the widget Shift+Tab started from, so the chip kept its place in the
        // focus chain.
        QCOMPARE(QApplication::focusWidget(), after);
    }

    void everyCalendarHidden()
    {
        storeToken();
        EventStore::save(sixCalendars());
        hideEveryCalendarOf(sixCalendars());
        auto model = makeModel();
        ContentView view(*model);
        view.resize(560, 460);
        // With every calendar hidden, the page is Empty and its text points to the chips, even
        // though the cache holds events.
        QCOMPARE(view.page(), ContentView::Page::Empty);
        QCOMPARE(view.emptyText(), QStringLiteral("All calendars are hidden. Click a calendar above to show it."));
        saveShot(view, QStringLiteral("main-all-hidden.png"));
    }

    void theAboutButtonOpensTheSheet()
    {
        MyApp app;
        MainWindow *window = app.openMainWindow();
        QTest::mouseClick(window->content().aboutButton(), Qt::LeftButton);
        // The click sets showAbout, and the model drives the sheet: a window-modal QDialog inside
        // the main window.
        QVERIFY(window->model().showAbout());
        auto *sheet = window->findChild<QDialog *>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QVERIFY(sheet->findChild<settings::AboutView *>());
        sheet->reject();
        // Rejecting the sheet clears showAbout again.
        QTRY_VERIFY(!window->model().showAbout());
    }

    void everyWindowFitsAShortScreen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QRect>("area");
        // Nine windows on each of three screens gives 27 rows, named like "about on 1366x768".
        const char *windows[] = {"main signed out", "main signed in", "detail", "settings", "about",
                                 "about sheet", "rename", "delete", "calendar access"};
        for (const Screen &screen : smallScreens) {
            for (const char *window : windows)
                QTest::addRow("%s on %s", window, screen.name) << QString::fromLatin1(window) << screen.area;
        }
    }

    // Every window and sheet opens within a short screen's free area, its
    // buttons in sight and what does not fit scrolling inside it.
    void everyWindowFitsAShortScreen()
    {
        QFETCH(QString, window);
        QFETCH(QRect, area);
        // Sets the screen area for this test's scope, which the windows under test read when they
        // size themselves.
        const ScopedFittingArea screen(area);
        if (window == QLatin1String("main signed in"))
            storeToken();

        MainWindow main;
        // The window lives on the stack, and `opened` is owned by its pointer, so deleting on
        // close would free them twice.
        main.setAttribute(Qt::WA_DeleteOnClose, false);
        std::unique_ptr<QWidget> opened = openSheet(window, main);
        if (opened)
            opened->setAttribute(Qt::WA_DeleteOnClose, false);
        // With no dialog opened, the main window itself is the one checked.
        QWidget &shown = opened ? *opened : static_cast<QWidget &>(main);
        // A parented dialog is only shown over a visible parent, so the main window is shown
        // first.
        if (opened && opened->parentWidget())
            main.show();
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        QWidget *checked = &shown;
        if (window == QLatin1String("calendar access")) {
            // Asked from Settings, about a folder with a long name.
            auto *section = shown.findChild<settings::AppleCalendarsSection *>();
            QVERIFY(section);
            section->askForAccess(QStringLiteral("/home/alexandra_morgan/Documents/University_2026_Semester2/"
                                                 "ExportedCalendars/ThunderbirdProfileBackup"),
                                  [](std::optional<bool>) {});
            // The access prompt is found by its object name; it is the window whose fit is checked
            // in this row.
            checked = shown.findChild<QMessageBox *>(QStringLiteral("accessPrompt"));
            QVERIFY(checked);
            QVERIFY(QTest::qWaitForWindowExposed(checked));
        }
        QCoreApplication::processEvents();
        verifyFits(*checked, area);
        // Only the 426-high screen is under 500, and its files get dashes for spaces, for example
        // "fit-about-sheet.png".
        if (area.height() < 500) {
            QString name = QStringLiteral("fit-%1.png").arg(window);
            QVERIFY(checked->grab().save(screenshotPath(name.replace(QLatin1Char(' '), QLatin1Char('-')))));
        }
    }

    // While a quit waits, a small window names what is still being saved;
    // what Google did not make is named at the next start.
    void theQuitsNoticesNameTheChanges_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("saving");
        QTest::addColumn<QString>("unfinished");
        // Appended to every saving text, whatever the number of titles.
        const QString end = QStringLiteral("\nVandrel quits when Google has answered, in at most 15 seconds.");
        QTest::newRow("no change of the student's")
            << QStringList{} << QStringLiteral("Finishing your changes with Google\u2026") + end << QString();
        QTest::newRow("one") << QStringList{"Essay"} << QStringLiteral("Saving \u201CEssay\u201D to Google\u2026") + end
                             << QStringLiteral("\u201CEssay\u201D may not have been saved.");
        QTest::newRow("two") << QStringList{"Essay", "COMP2310 \u2192 COMP2320"}
                             << QStringLiteral("Saving \u201CEssay\u201D to Google\u2026\nSaving \u201CCOMP2310 \u2192 "
                                               "COMP2320\u201D to Google\u2026")
                + end
                             << QStringLiteral("\u201CEssay\u201D may not have been saved.\n\u201CCOMP2310 \u2192 "
                                               "COMP2320\u201D may not have been saved.");
    }

    void theQuitsNoticesNameTheChanges()
    {
        QFETCH(QStringList, titles);
        QFETCH(QString, saving);
        QFETCH(QString, unfinished);
        QCOMPARE(quitting::savingText(titles), saving);
        QCOMPARE(quitting::unfinishedText(titles), unfinished);
        // Only the two-title row saves a picture of the saving notice itself.
        if (titles.size() == 2) {
            const std::unique_ptr<QWidget> notice(quitting::createSavingNotice(titles));
            saveShot(*notice, QStringLiteral("quit-notice.png"));
        }
    }

    void theSignInButtonCancels()
    {
        auto model = makeModel();
        model->auth().setBrowserOpener([](const QUrl &) { return true; });
        ContentView view(*model);
        view.show();
        QTest::mouseClick(view.signInButton(), Qt::LeftButton);
        QTRY_VERIFY(model->isSigningIn());
        // While signing in, the button reads Cancel and stays enabled while the header is
        // disabled.
        QCOMPARE(view.signInButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(view.signInButton()->isEnabled());
        QVERIFY(!view.header()->isEnabled());
        QTest::mouseClick(view.signInButton(), Qt::LeftButton);
        QTRY_VERIFY(!model->isSigningIn());
        QCOMPARE(view.signInButton()->text(), QStringLiteral("Sign in with Google"));
        QVERIFY(view.header()->isEnabled());
        // After cancelling, the status label is back to a single space.
        QCOMPARE(view.statusLabel()->text(), QStringLiteral(" "));
    }
};

// QTEST_MAIN calls initMain before it creates the QApplication, so the zone and locale are set
// before Qt reads them.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
