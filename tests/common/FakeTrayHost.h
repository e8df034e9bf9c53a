#pragma once

#include "Vandrel/menubar/tray/TrayHost.h"

#include <QIcon>
#include <QMenu>
#include <QTest>

// A tray for tests: keeps what the item shows, and plays the desktop's part
// (a tray that comes and goes, clicks, a menu about to open).
class FakeTrayHost : public vandrel::menubar::TrayHost
{
public:
    explicit FakeTrayHost(bool available = true) : available(available) {}

    bool available;
    QIcon icon;
    QString toolTip;
    QMenu *menu = nullptr;
    bool visible = false;
    int iconChanges = 0;
    QRect iconRect;  // where the tray says the icon is; null: it does not say
    QRect freeArea;  // the screen less its panels; null: the real screen's

    bool isAvailable() const override { return available; }
    void setIcon(const QIcon &shown) override
    {
        icon = shown;
        ++iconChanges;
    }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setContextMenu(QMenu *shown) override { menu = shown; }
    void setVisible(bool shown) override { visible = shown; }
    bool isVisible() const override { return visible; }
    QRect iconGeometry() const override { return iconRect; }
    QRect screenArea(const QPoint &point) const override
    {
        return freeArea.isNull() ? TrayHost::screenArea(point) : freeArea;
    }

    void click() { Q_EMIT activated(QSystemTrayIcon::Trigger); }
    // A tray that comes or goes and says so, as the bus tells of a StatusNotifier host.
    void announce(bool present)
    {
        available = present;
        Q_EMIT availabilityChanged();
    }
    // What a tray host does before it shows the menu.
    void openMenu() { Q_EMIT menu->aboutToShow(); }
};

// The four cases of the item's switch and a tray, as the columns "wanted"
// and "available" of a test's data.
inline void addWantedAndAvailableRows()
{
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<bool>("available");
    QTest::newRow("wanted, a tray") << true << true;
    QTest::newRow("wanted, no tray") << true << false;
    QTest::newRow("not wanted, a tray") << false << true;
    QTest::newRow("not wanted, no tray") << false << false;
}
