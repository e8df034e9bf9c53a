#pragma once

#include "Vandrel/main/LaunchRequest.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {
class SingleInstanceServer;
}

namespace vandrel {

class MainWindow;
class QuitWait;
class ShowMenuBarSetting;
namespace menubar {
class MenuBarModel;
class TrayHost;
class TrayItem;
}

// The application object: the process-wide settings made at start, the
// first-launch clean-up, the main windows, the single Settings and About
// windows, the tray item, where links and later starts arrive, and the way
// out (signals from the desktop and a lost display included).
class MyApp : public QObject
{
    Q_OBJECT
public:
    // Binds the menu-bar switch and runs the first-launch clean-up; no window
    // exists yet.
    explicit MyApp(QObject *parent = nullptr);
    // The same with the tray item shown in `trayHost` instead of the desktop's tray.
    explicit MyApp(std::unique_ptr<menubar::TrayHost> trayHost, QObject *parent = nullptr);
    ~MyApp() override;

    // This process's own start: like a later start, except that a start at
    // login (`--background`) shows only the tray item, or a main window when
    // there is no tray to show it in; changes an earlier run could not wait
    // for are named.
    void start(LaunchRequest request);

    // A new main window, shown.
    MainWindow *openMainWindow();
    // The open main windows, oldest first.
    QList<MainWindow *> mainWindows() const;
    // The main window that was active last (the newest when none was).
    MainWindow *lastActiveMainWindow() const;

    // Brings an open main window forward (a minimised one first); false when
    // there is none.
    bool focusExistingMainWindow();

    // The single Settings and About windows: opened, or brought forward.
    QWidget *openSettings();
    QWidget *openAbout();
    QWidget *settingsWindow() const { return m_settings; }

    // A start of the program, this one or a later one: a link goes to the
    // main window active last (or a new one); a plain start brings one
    // forward (or opens one); a later start at login changes nothing.
    void handleLaunch(const LaunchRequest &request);
    // A line from a later start; anything unknown is ignored with a warning,
    // and every line once the application is on its way out.
    void handleMessage(const QByteArray &line);

    // Takes the messages of later starts from `server` until the application
    // is on its way out; from then on a later start finds no copy here and
    // runs as the new one, rather than open a window that would vanish.
    void takeLaterStarts(platform::SingleInstanceServer &server);

    // The way out, run when the application quits.
    QuitWait &quitWait() const { return *m_quitWait; }
    bool isLeaving() const;

    // Whether the tray item is wanted ("showMenuBar"), and whether it is up
    // (wanted, and the desktop has a tray).
    bool showMenuBar() const;
    bool isTrayVisible() const;

    // The one state behind the tray item, made after the first-launch clean-up.
    menubar::MenuBarModel &menuBarModel() const { return *m_menuBarModel; }
    menubar::TrayItem &trayItem() const { return *m_tray; }

private:
    void followShowMenuBar(bool shown);
    void followTray(bool shown);
    bool hasOpenWindow() const;
    void noteActive(MainWindow *window);
    void forgetClosedWindows();
    void refreshCacheWithoutWindow();
    QList<QWidget *> windowsInOrder() const;
    QWidget *openSingleWindow(QPointer<QWidget> &window, const std::function<QWidget *()> &create);

    ShowMenuBarSetting *m_showMenuBar = nullptr;
    QList<QPointer<MainWindow>> m_mainWindows;
    QList<QPointer<MainWindow>> m_activeOrder; // most recently active first
    QPointer<QWidget> m_settings;
    QPointer<QWidget> m_about;
    menubar::MenuBarModel *m_menuBarModel = nullptr;
    menubar::TrayItem *m_tray = nullptr;
    QuitWait *m_quitWait = nullptr;
    bool m_started = false;
};

} // namespace vandrel
