#include "Vandrel/main/AppEntry.h"

#include "Vandrel/data/TokenStore.h"
#include "Vandrel/main/FocusTarget.h"
#include "Vandrel/main/MainStyles.h"
#include "Vandrel/main/MainWindow.h"
#include "Vandrel/main/ShowMenuBarSetting.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

namespace vandrel {

namespace {

// A single window with a fixed title. Its content comes with the Settings and
// About issues; until then it is a titled, empty window.
QWidget *makeSingleWindow(const QString &title)
{
    auto *window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    auto *layout = new QVBoxLayout(window);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *spacer = new QWidget(window);
    spacer->setFixedSize(420, 300);
    layout->addWidget(spacer);
    return window;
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

MyApp::MyApp(QObject *parent) : QObject(parent)
{
    // 1. The menu-bar switch, read from the shared settings; nothing is written.
    m_showMenuBar = new ShowMenuBarSetting(this);
    // 2. Before any window: forget a sign-in left by an earlier installation.
    GoogleToken::firstLaunchCleanup();
    // Automatic window tabbing and the restoring of windows at launch have no
    // counterpart here: Qt never reopens windows by itself, so every launch
    // starts with one fresh main window.

    m_tray = new QSystemTrayIcon(QIcon(mainstyle::appIconPixmap(64)), this);
    m_tray->setToolTip(mainstyle::appDisplayName());
    auto *menu = new QMenu();
    menu->addAction(QStringLiteral("Open"), this, [this] {
        if (!focusExistingMainWindow())
            openMainWindow();
    });
    menu->addAction(QStringLiteral("Quit"), qApp, &QCoreApplication::quit);
    connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && !focusExistingMainWindow())
            openMainWindow();
    });
    connect(m_showMenuBar, &ShowMenuBarSetting::changed, this, &MyApp::followShowMenuBar);
    followShowMenuBar(m_showMenuBar->value());
}

MyApp::~MyApp()
{
    for (const QPointer<MainWindow> &window : std::as_const(m_mainWindows))
        delete window.data();
    delete m_settings.data();
    delete m_about.data();
}

void MyApp::followShowMenuBar(bool shown)
{
    m_wantsTray = shown;
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    m_tray->setVisible(shown && available);
    // Without a tray item, closing the last window ends the application;
    // with one, the application stays reachable from it.
    QApplication::setQuitOnLastWindowClosed(!(shown && available));
}

bool MyApp::showMenuBar() const
{
    return m_wantsTray;
}

bool MyApp::isTrayVisible() const
{
    return m_tray->isVisible();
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
    connect(window, &QObject::destroyed, this, [this] {
        m_mainWindows.removeAll(nullptr);
        m_activeOrder.removeAll(nullptr);
    });
    window->show();
    Q_EMIT mainWindowOpened(window);
    return window;
}

QList<MainWindow *> MyApp::mainWindows() const
{
    QList<MainWindow *> windows;
    for (const QPointer<MainWindow> &window : m_mainWindows) {
        if (window)
            windows.append(window);
    }
    return windows;
}

MainWindow *MyApp::lastActiveMainWindow() const
{
    for (const QPointer<MainWindow> &window : m_activeOrder) {
        if (window)
            return window;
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
    return openSingleWindow(m_settings, QStringLiteral("Settings"));
}

QWidget *MyApp::openAbout()
{
    return openSingleWindow(m_about, QStringLiteral("About"));
}

QWidget *MyApp::openSingleWindow(QPointer<QWidget> &window, const QString &title)
{
    if (!window) {
        window = makeSingleWindow(title);
        window->adjustSize();
        centreOnScreen(window);
    }
    bringForward(window);
    return window;
}

void MyApp::handleLaunch(const LaunchRequest &request)
{
    for (const QString &warning : request.warnings)
        qWarning().noquote() << warning;
    if (!request.link) {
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
    const std::optional<LaunchRequest> request = decodeRequest(line);
    if (!request) {
        qWarning("vandrel: ignoring an unknown message from a later start");
        return;
    }
    handleLaunch(*request);
}

} // namespace vandrel
