#include "Vandrel/main/AppEntry.h"

#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/google/HttpExchange.h"
#include "Vandrel/data/google/WorkInFlight.h"
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/data/store/UnfinishedChanges.h"
#include "Vandrel/main/FocusTarget.h"
#include "Vandrel/main/MainStyles.h"
#include "Vandrel/main/MainWindow.h"
#include "Vandrel/main/QuitKey.h"
#include "Vandrel/main/QuitNotices.h"
#include "Vandrel/main/QuitWait.h"
#include "Vandrel/main/ShowMenuBarSetting.h"
#include "Vandrel/menubar/MenuBarModel.h"
#include "Vandrel/menubar/settings/AboutView.h"
#include "Vandrel/menubar/settings/SettingsWindow.h"
#include "Vandrel/menubar/settings/SignOutCleanup.h"
#include "Vandrel/menubar/tray/TrayItem.h"
#include "platform/DisplayLoss.h"
#include "platform/SingleInstance.h"
#include "platform/UnixSignals.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include <csignal>

namespace vandrel {

namespace {

// A change made where no main window shows it (a course rename in Settings
// opened from the tray): the cache, and the tray with it, follow at once,
// and a quit waits for that as for the change.
QCoro::Task<> syncCounted()
{
    const WorkInFlight counted;
    co_await CalendarSync::syncCache();
}

void bringForward(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

WindowTraits traitsOf(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    WindowTraits traits;
    traits.isPanel = type == Qt::Tool || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen;
    traits.titled = !(window->windowFlags() & Qt::FramelessWindowHint);
    traits.canBecomeMain = (type == Qt::Window || type == Qt::Dialog) && !window->isHidden();
    traits.title = window->windowTitle();
    traits.minimized = window->isMinimized();
    return traits;
}

} // namespace

MyApp::MyApp(QObject *parent) : MyApp(menubar::systemTrayHost(), parent) {}

MyApp::MyApp(std::unique_ptr<menubar::TrayHost> trayHost, QObject *parent) : QObject(parent)
{
    // Qt falls back to the program's name when no display name was given.
    if (QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName())
        QGuiApplication::setApplicationDisplayName(mainstyle::appDisplayName());
    // 1. The menu-bar switch, read from the shared settings; nothing is written.
    m_showMenuBar = new ShowMenuBarSetting(this);
    // 2. Before any window: forget a sign-in left by an earlier installation.
    GoogleToken::firstLaunchCleanup();
    // Automatic window tabbing and the restoring of windows at launch have no
    // counterpart here: Qt never reopens windows by itself, so every launch
    // starts with one fresh main window.

    // 3. The tray's state, kept whether the tray is shown or not, and emptied
    // with the cache on a sign-out even when no main window is open.
    m_menuBarModel = new menubar::MenuBarModel(this);
    auto *cleanup = new settings::SignOutCleanup(this);
    connect(cleanup, &settings::SignOutCleanup::cleared, m_menuBarModel, &menubar::MenuBarModel::reload);
    // However the application is quit, a change sent to Google (and what
    // follows it) and a sign-out's revocation finish first, or fail with
    // their message, within a request's time-out.
    m_quitWait = new QuitWait(this);
    connect(qApp, &QCoreApplication::aboutToQuit, m_quitWait, [this] { m_quitWait->run(true); });
    // A desktop ends the session with a signal (SIGTERM at logout and
    // shutdown, SIGHUP when the session goes, SIGINT from a terminal): a quit.
    auto *signalWatch = new platform::UnixSignalWatch({SIGTERM, SIGHUP, SIGINT}, this);
    connect(signalWatch, &platform::UnixSignalWatch::received, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    // A display that went away ends the process at once: the wait happens
    // there, without a window.
    platform::setDisplayLossAction([this] { m_quitWait->run(false); });
    connect(&NotificationHub::instance(), &NotificationHub::eventsChanged, this, &MyApp::refreshCacheWithoutWindow);

    m_tray = new menubar::TrayItem(*m_menuBarModel, menubar::TrayMenuWindow::systemSeams(), std::move(trayHost), this);
    connect(m_tray, &menubar::TrayItem::settingsRequested, this, &MyApp::openSettings);
    connect(m_tray, &menubar::TrayItem::openRequested, this, [this] {
        if (!focusExistingMainWindow())
            openMainWindow();
    });
    connect(m_tray, &menubar::TrayItem::quitRequested, qApp, &QCoreApplication::quit);
    connect(new QuitKey(this), &QuitKey::quitRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    connect(m_tray, &menubar::TrayItem::shownChanged, this, &MyApp::followTray);
    connect(m_showMenuBar, &ShowMenuBarSetting::changed, this, &MyApp::followShowMenuBar);
    followShowMenuBar(m_showMenuBar->value());
    followTray(m_tray->isShown());
}

MyApp::~MyApp()
{
    platform::setDisplayLossAction({});
    for (MainWindow *window : mainWindows())
        delete window;
    delete m_settings.data();
    delete m_about.data();
}

void MyApp::followShowMenuBar(bool shown)
{
    m_tray->setWanted(shown);
}

void MyApp::followTray(bool shown)
{
    // Without a tray item, closing the last window ends the application;
    // with one, the application stays reachable from it.
    QApplication::setQuitOnLastWindowClosed(!shown);
    // The item went while no window was open: a window keeps the running
    // application within reach rather than leaving it invisible.
    if (!shown && m_started && !hasOpenWindow())
        openMainWindow();
}

bool MyApp::hasOpenWindow() const
{
    const QList<QWidget *> windows = windowsInOrder();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) { return window->isVisible(); });
}

bool MyApp::showMenuBar() const
{
    return m_tray->isWanted();
}

bool MyApp::isTrayVisible() const
{
    return m_tray->isShown();
}

MainWindow *MyApp::openMainWindow()
{
    auto *window = new MainWindow();
    window->setWindowTitle(mainstyle::appDisplayName());
    m_mainWindows.append(window);
    m_activeOrder.prepend(window);
    connect(window, &MainWindow::newWindowRequested, this, &MyApp::openMainWindow);
    connect(window, &MainWindow::settingsRequested, this, &MyApp::openSettings);
    connect(window, &MainWindow::aboutRequested, this, &MyApp::openAbout);
    connect(window, &MainWindow::quitRequested, qApp, &QCoreApplication::quit);
    connect(window, &MainWindow::activated, this, &MyApp::noteActive);
    connect(window, &MainWindow::focusRequested, this, [this] { focusExistingMainWindow(); });
    // Queued: while destroyed() is emitted the window is no MainWindow any
    // more, and its pointer is not yet null.
    connect(window, &QObject::destroyed, this, &MyApp::forgetClosedWindows, Qt::QueuedConnection);
    window->show();
    return window;
}

void MyApp::forgetClosedWindows()
{
    const auto closed = [](const QPointer<MainWindow> &window) { return window.isNull(); };
    m_mainWindows.removeIf(closed);
    m_activeOrder.removeIf(closed);
}

QList<MainWindow *> MyApp::mainWindows() const
{
    QList<MainWindow *> windows;
    for (const QPointer<MainWindow> &window : m_mainWindows) {
        if (!window.isNull())
            windows.append(window.data());
    }
    return windows;
}

MainWindow *MyApp::lastActiveMainWindow() const
{
    for (const QPointer<MainWindow> &window : m_activeOrder) {
        if (!window.isNull())
            return window.data();
    }
    return nullptr;
}

void MyApp::noteActive(MainWindow *window)
{
    m_activeOrder.removeAll(window);
    m_activeOrder.prepend(window);
}

QList<QWidget *> MyApp::windowsInOrder() const
{
    QList<QWidget *> windows;
    for (MainWindow *window : mainWindows())
        windows.append(window);
    for (QWidget *single : {m_settings.data(), m_about.data()}) {
        if (single)
            windows.append(single);
    }
    return windows;
}

bool MyApp::focusExistingMainWindow()
{
    const QList<QWidget *> windows = windowsInOrder();
    QList<WindowTraits> traits;
    for (const QWidget *window : windows)
        traits.append(traitsOf(window));
    const std::optional<qsizetype> target = chooseFocusTarget(traits);
    if (!target)
        return false;
    bringForward(windows.at(*target));
    return true;
}

QWidget *MyApp::openSettings()
{
    return openSingleWindow(m_settings,
                            [this] { return settings::createSettingsWindow(m_tray->host().isAvailable()); });
}

QWidget *MyApp::openAbout()
{
    return openSingleWindow(m_about, [] { return settings::createAboutWindow(); });
}

QWidget *MyApp::openSingleWindow(QPointer<QWidget> &window, const std::function<QWidget *()> &create)
{
    if (!window) {
        window = create();
        window->adjustSize();
        centreOnScreen(window);
    }
    bringForward(window);
    return window;
}

void MyApp::start(LaunchRequest request)
{
    m_started = true;
    // With no icon to reach it by, a start at login is an ordinary start.
    if (!isTrayVisible())
        request.background = false;
    handleLaunch(request);
    quitting::showUnfinishedChanges(UnfinishedChanges::take());
}

void MyApp::takeLaterStarts(platform::SingleInstanceServer &server)
{
    connect(&server, &platform::SingleInstanceServer::messageReceived, this, &MyApp::handleMessage);
    connect(m_quitWait, &QuitWait::began, &server, &platform::SingleInstanceServer::stopListening);
}

bool MyApp::isLeaving() const
{
    return m_quitWait->hasBegun();
}

void MyApp::refreshCacheWithoutWindow()
{
    // Each open main window refreshes itself and the cache with it.
    const QList<MainWindow *> windows = mainWindows();
    if (std::any_of(windows.begin(), windows.end(), [](const MainWindow *window) { return window->isVisible(); }))
        return;
    QCoro::Task<> syncing = syncCounted();
}

void MyApp::handleLaunch(const LaunchRequest &request)
{
    for (const QString &warning : request.warnings)
        qWarning().noquote() << warning;
    if (!request.link) {
        if (request.background)
            return;
        if (!focusExistingMainWindow())
            openMainWindow();
        return;
    }
    MainWindow *target = lastActiveMainWindow();
    if (!target)
        target = openMainWindow();
    target->openLink(*request.link);
}

void MyApp::handleMessage(const QByteArray &line)
{
    // A window opened now would vanish with this process.
    if (isLeaving())
        return;
    const std::optional<LaunchRequest> request = decodeRequest(line);
    if (!request) {
        qWarning("vandrel: ignoring an unknown message from a later start");
        return;
    }
    handleLaunch(*request);
}

} // namespace vandrel
