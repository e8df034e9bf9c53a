#pragma once

#include "Vandrel/menubar/tray/TrayMenuWindow.h"

#include <QObject>
#include <QPointer>

class QMenu;
class QSystemTrayIcon;

namespace vandrel::menubar {

class MenuBarModel;

// The tray icon over the one menu-bar model: its tooltip carries the label,
// a left click toggles the menu window, a right click shows the same as a
// menu. Its owner decides when it is shown and acts on the three requests.
class TrayItem : public QObject
{
    Q_OBJECT

public:
    using Seams = TrayMenuWindow::Seams; // the window is made with the same

    explicit TrayItem(MenuBarModel &model, QObject *parent = nullptr)
        : TrayItem(model, TrayMenuWindow::systemSeams(), parent) {}
    TrayItem(MenuBarModel &model, Seams seams, QObject *parent = nullptr);
    ~TrayItem() override;

    void setVisible(bool visible);
    bool isVisible() const;

    QSystemTrayIcon &icon() const { return *m_icon; }
    QMenu &contextMenu() const { return *m_menu; }
    // The menu window, made at its first opening.
    TrayMenuWindow *menuWindow() const { return m_window; }

    // The tooltip and the context menu, computed afresh from the model.
    void rebuild();
    void toggleMenuWindow();

Q_SIGNALS:
    void settingsRequested();
    void openRequested();
    void quitRequested();

private:
    void rebuildMenu();

    MenuBarModel &m_model;
    Seams m_seams;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    QPointer<TrayMenuWindow> m_window;
};

} // namespace vandrel::menubar
