#include "Vandrel/menubar/tray/TrayHost.h"

#include "platform/PlainText.h"
#include "Vandrel/data/display/WindowFit.h"
#include "platform/StatusNotifierWatch.h"
#include "platform/XEmbedTray.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>

namespace vandrel::menubar {

namespace {

class SystemTrayHost : public TrayHost
{
public:
    SystemTrayHost()
    {
        connect(&m_statusNotifier, &platform::StatusNotifierWatch::hostRegisteredChanged, this,
                &TrayHost::availabilityChanged);
    }

    bool isAvailable() const override
    {
        switch (m_kind) {
        case Kind::None: return m_statusNotifier.isHostRegistered() || platform::hasXEmbedTray();
        case Kind::StatusNotifier: return m_statusNotifier.isHostRegistered();
        case Kind::XEmbed: return platform::hasXEmbedTray();
        }
        return false;
    }

    void setIcon(const QIcon &icon) override
    {
        m_image = icon;
        if (m_icon)
            m_icon->setIcon(icon);
    }

    void setToolTip(const QString &text) override
    {
        m_toolTip = text;
        if (m_icon)
            m_icon->setToolTip(shownToolTip());
    }

    void setContextMenu(QMenu *menu) override
    {
        m_menu = menu;
        if (m_icon)
            m_icon->setContextMenu(menu);
    }

    void setVisible(bool visible) override
    {
        if (visible && !m_icon)
            makeIcon();
        if (m_icon)
            m_icon->setVisible(visible);
    }

    bool isVisible() const override { return m_icon && m_icon->isVisible(); }

    QString menuEntryText(const QString &text) const override
    {
        return goesOverStatusNotifier() ? statusNotifierMenuEntryText(text) : TrayHost::menuEntryText(text);
    }

    QRect iconGeometry() const override { return m_icon ? m_icon->geometry() : QRect(); }

private:
    // Which tray the icon was made for. Qt decides once per process, at its
    // first icon or question, whether icons go over D-Bus: an icon made for
    // the X11 tray can never reach a StatusNotifier host, nor the other way.
    enum class Kind { None, StatusNotifier, XEmbed };

    // Made only when a tray is there, so that Qt's one decision is the right one.
    void makeIcon()
    {
        m_kind = goesOverStatusNotifier() ? Kind::StatusNotifier : Kind::XEmbed;
        m_icon = new QSystemTrayIcon(m_image, this);
        m_icon->setToolTip(shownToolTip());
        m_icon->setContextMenu(m_menu);
        connect(m_icon, &QSystemTrayIcon::activated, this, &TrayHost::activated);
    }

    // The icon made, or the one that would be made now.
    bool goesOverStatusNotifier() const
    {
        return m_kind == Kind::None ? m_statusNotifier.isHostRegistered() : m_kind == Kind::StatusNotifier;
    }

    // The X11 tray shows the tooltip as a Qt tooltip, which reads HTML; a
    // StatusNotifier host is handed the text as it is.
    QString shownToolTip() const { return m_kind == Kind::XEmbed ? platform::plain::toolTip(m_toolTip) : m_toolTip; }

    platform::StatusNotifierWatch m_statusNotifier;
    Kind m_kind = Kind::None;
    QIcon m_image;
    QString m_toolTip;
    QPointer<QMenu> m_menu;
    QSystemTrayIcon *m_icon = nullptr;
};

} // namespace

QString TrayHost::menuEntryText(const QString &text) const
{
    return platform::plain::actionText(text);
}

QString statusNotifierMenuEntryText(const QString &text)
{
    QString entry = text;
    entry.replace(QLatin1Char('_'), QLatin1String("__"));
    const qsizetype ampersand = entry.indexOf(QLatin1Char('&'));
    // An "&" that Qt would turn into "_" is kept by a leading one that it
    // turns instead: the first letter becomes the access key.
    if (ampersand >= 0 && ampersand < entry.size() - 1)
        entry.prepend(QLatin1Char('&'));
    return entry;
}

QRect TrayHost::screenArea(const QPoint &point) const
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return fittingArea(screen);
}

std::unique_ptr<TrayHost> systemTrayHost()
{
    return std::make_unique<SystemTrayHost>();
}

} // namespace vandrel::menubar
