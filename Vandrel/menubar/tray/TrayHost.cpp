#include "Vandrel/menubar/tray/TrayHost.h"

namespace vandrel::menubar {

namespace {

class SystemTrayHost : public TrayHost
{
public:
    SystemTrayHost() : m_icon(this)
    {
        connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayHost::activated);
    }

    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void setIcon(const QIcon &icon) override { m_icon.setIcon(icon); }
    void setToolTip(const QString &text) override { m_icon.setToolTip(text); }
    void setContextMenu(QMenu *menu) override { m_icon.setContextMenu(menu); }
    void setVisible(bool visible) override { m_icon.setVisible(visible); }
    bool isVisible() const override { return m_icon.isVisible(); }

private:
    QSystemTrayIcon m_icon;
};

} // namespace

std::unique_ptr<TrayHost> systemTrayHost()
{
    return std::make_unique<SystemTrayHost>();
}

} // namespace vandrel::menubar
