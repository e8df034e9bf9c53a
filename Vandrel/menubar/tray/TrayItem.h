#pragma once

#include "Vandrel/menubar/tray/TrayHost.h"
#include "Vandrel/menubar/tray/TrayMenuWindow.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QMenu;

namespace vandrel::menubar {

class MenuBarModel;

// The tray icon over the one menu-bar model: its picture carries the
// label's icon, its tooltip the application's name with the label's text;
// a left click toggles the menu window next to the icon, a right click shows
// the same as a menu. It is shown while wanted
// and while the desktop has a tray, which is asked again at every rebuild
// (so at least once a minute) and whenever the host reports a change. Its
// owner acts on the three requests.
class TrayItem : public QObject
{
    Q_OBJECT

public:
    using Seams = TrayMenuWindow::Seams; // the window is made with the same

    explicit TrayItem(MenuBarModel &model, QObject *parent = nullptr)
        : TrayItem(model, TrayMenuWindow::systemSeams(), systemTrayHost(), parent) {}
    TrayItem(MenuBarModel &model, Seams seams, std::unique_ptr<TrayHost> host = systemTrayHost(),
             QObject *parent = nullptr);
    ~TrayItem() override;

    // Whether the student wants the item ("showMenuBar").
    void setWanted(bool wanted);
    bool isWanted() const { return m_wanted; }
    // Wanted and a tray to show it in, as of the last look.
    bool isShown() const { return m_host->isVisible(); }

    TrayHost &host() const { return *m_host; }
    QMenu &contextMenu() const { return *m_menu; }
    // The menu window, made at its first opening.
    TrayMenuWindow *menuWindow() const { return m_window; }

    // Whether a tray is there to show the item; the picture, the tooltip and
    // the context menu are computed afresh from the model whenever it is shown.
    void rebuild();
    void toggleMenuWindow();

Q_SIGNALS:
    void shownChanged(bool shown);
    void settingsRequested();
    void openRequested();
    void quitRequested();

private:
    void draw();
    void rebuildMenu();
    void updateShown();

    MenuBarModel &m_model;
    Seams m_seams;
    std::unique_ptr<TrayHost> m_host;
    QMenu *m_menu = nullptr;
    QPointer<TrayMenuWindow> m_window;
    bool m_wanted = false;
    bool m_drawn = false; // since the model last changed
};

} // namespace vandrel::menubar
