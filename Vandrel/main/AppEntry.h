#pragma once

#include "Vandrel/main/LaunchRequest.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace vandrel {

class MainWindow;
class ShowMenuBarSetting;
namespace menubar {
class MenuBarModel;
class TrayItem;
}

// The application object: the process-wide settings made at start, the
// first-launch clean-up, the main windows, the single Settings and About
// windows, the tray item, and where links and later starts arrive.
class MyApp : public QObject
{
    Q_OBJECT
public:
    // Binds the menu-bar switch and runs the first-launch clean-up; no window
    // exists yet.
    explicit MyApp(QObject *parent = nullptr);
    ~MyApp() override;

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
    QWidget *aboutWindow() const { return m_about; }

    // A start of the program, this one or a later one: a link goes to the
    // main window active last (or a new one); a plain start brings one
    // forward (or opens one).
    void handleLaunch(const LaunchRequest &request);
    // A line from a later start; anything unknown is ignored with a warning.
    void handleMessage(const QByteArray &line);

    // Whether the tray item is wanted ("showMenuBar"), and whether it is up.
    bool showMenuBar() const;
    bool isTrayVisible() const;
    ShowMenuBarSetting &showMenuBarSetting() const { return *m_showMenuBar; }

    // The one state behind the tray item, made after the first-launch clean-up.
    menubar::MenuBarModel &menuBarModel() const { return *m_menuBarModel; }
    menubar::TrayItem &trayItem() const { return *m_tray; }

Q_SIGNALS:
    void mainWindowOpened(vandrel::MainWindow *window);

private:
    void followShowMenuBar(bool shown);
    void noteActive(MainWindow *window);
    QList<QWidget *> windowsInOrder() const;
    QWidget *openSingleWindow(QPointer<QWidget> &window, const std::function<QWidget *()> &create);

    ShowMenuBarSetting *m_showMenuBar = nullptr;
    QList<QPointer<MainWindow>> m_mainWindows;
    QList<QPointer<MainWindow>> m_activeOrder; // most recently active first
    QPointer<QWidget> m_settings;
    QPointer<QWidget> m_about;
    menubar::MenuBarModel *m_menuBarModel = nullptr;
    menubar::TrayItem *m_tray = nullptr;
    bool m_wantsTray = true;
};

} // namespace vandrel
