/*
 * Keeps a tray icon in step with the menu-bar model, with whether the item is wanted, and with
 * whether the desktop has a tray. A model change only marks the picture stale through rebuild;
 * updateShown then draws when the item is to be shown and is not yet drawn, so a hidden item
 * defers all work. draw sets the icon, the tooltip and the context menu from one reading of the
 * clock and sign-in state. The context menu is also rebuilt each time it is about to open, so its
 * lines follow the clock between model changes. A left click toggles a TrayMenuWindow, made on
 * first use with the same seams, whose three requests are passed on as the item's own signals.
 */
#include "Vandrel/menubar/tray/TrayItem.h"

#include "Vandrel/menubar/MenuBarModel.h"
#include "Vandrel/menubar/MenuBarTexts.h"
#include "Vandrel/menubar/tray/TrayIconImage.h"
#include "Vandrel/menubar/tray/TrayMenuTexts.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>

namespace vandrel::menubar {

// The menu is made without a parent, so the destructor deletes it itself.
TrayItem::TrayItem(MenuBarModel &model, Seams seams, std::unique_ptr<TrayHost> host, QObject *parent)
    : QObject(parent), m_model(model), m_seams(std::move(seams)), m_host(std::move(host))
{
    m_menu = new QMenu();
    m_host->setContextMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &TrayItem::rebuildMenu);
    connect(m_host.get(), &TrayHost::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only Trigger, the plain click, toggles the window; every other activation reason is
        // ignored here.
        if (reason == QSystemTrayIcon::Trigger)
            toggleMenuWindow();
    });
    connect(m_host.get(), &TrayHost::availabilityChanged, this, &TrayItem::updateShown);
    connect(&m_model, &MenuBarModel::changed, this, &TrayItem::rebuild);
    // With m_wanted still false, this draws nothing; the picture waits for setWanted(true) and a
    // tray.
    rebuild();
}

TrayItem::~TrayItem()
{
    // The window is made without a parent, so the item owns it; data() is null once it has been
    // destroyed, and deleting null does nothing.
    delete m_window.data();
    m_host.reset(); // before the menu it shows
    delete m_menu;
}

void TrayItem::setWanted(bool wanted)
{
    m_wanted = wanted;
    updateShown();
}

void TrayItem::updateShown()
{
    // Needs both: wanted but no tray, or a tray but not wanted, leaves it hidden.
    const bool shown = m_wanted && m_host->isAvailable();
    // Drawn only to be seen: a start with no tray should not pay for the
    // picture and the menu.
    if (shown && !m_drawn)
        draw();
    // A redraw after a model change can happen while already visible; the early return then keeps
    // shownChanged for real changes only.
    if (shown == m_host->isVisible())
        return;
    m_host->setVisible(shown);
    // A tray that disappears also takes the open window with it, so no window is left pointing at
    // an icon that is gone.
    if (!shown && m_window)
        m_window->hide();
    Q_EMIT shownChanged(shown);
}

void TrayItem::rebuild()
{
    // While hidden this only marks the picture stale; the next time the item is shown, updateShown
    // draws it.
    m_drawn = false;
    updateShown();
}

void TrayItem::draw()
{
    // Read once, so that the icon and the tooltip describe the same moment.
    const QDateTime now = m_seams.now();
    const bool signedIn = m_seams.signedIn();
    const MenuBarLabel label = menuBarLabel(m_model.events(), now, signedIn);
    m_host->setIcon(trayIcon(label.icon, MenuBarColours::from(QGuiApplication::palette()), themedCalendarIcon()));
    m_host->setToolTip(trayToolTip(QGuiApplication::applicationDisplayName(), label,
                                   menuContent(m_model.events(), now, signedIn, m_model.busy())));
    rebuildMenu();
    m_drawn = true;
}

void TrayItem::rebuildMenu()
{
    const MenuContent content = menuContent(m_model.events(), m_seams.now(), m_seams.signedIn(), m_model.busy());
    // clear() deletes the actions the menu owns, so each rebuild starts from an empty menu.
    m_menu->clear();
    for (const QString &line : contextMenuLines(content))
        m_menu->addAction(m_host->menuEntryText(line))->setEnabled(false);
    m_menu->addSeparator();
    QAction *refresh = m_menu->addAction(QStringLiteral("Refresh"), this,
                                         [this] { [[maybe_unused]] QCoro::Task<> running = m_model.refresh(); });
    refresh->setEnabled(content.refreshEnabled);
    m_menu->addAction(QStringLiteral("Settings"), this, &TrayItem::settingsRequested);
    m_menu->addAction(QStringLiteral("Open"), this, &TrayItem::openRequested);
    m_menu->addAction(QStringLiteral("Quit"), this, &TrayItem::quitRequested);
}

void TrayItem::toggleMenuWindow()
{
    // A click while the window is open closes it instead.
    if (m_window && m_window->isVisible()) {
        m_window->hide();
        return;
    }
    if (!m_window) {
        m_window = new TrayMenuWindow(m_model, m_seams);
        connect(m_window, &TrayMenuWindow::settingsRequested, this, &TrayItem::settingsRequested);
        connect(m_window, &TrayMenuWindow::openRequested, this, &TrayItem::openRequested);
        connect(m_window, &TrayMenuWindow::quitRequested, this, &TrayItem::quitRequested);
    }
    // A compositor that places windows itself ignores the place.
    const QRect icon = m_host->iconGeometry();
    const QPoint pointer = QCursor::pos();
    // The screen area is taken where the icon is, or at the pointer when the tray gives no icon
    // geometry.
    m_window->popUp(icon, pointer, m_host->screenArea(icon.isValid() ? icon.center() : pointer));
}

} // namespace vandrel::menubar
