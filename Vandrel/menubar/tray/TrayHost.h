#pragma once

#include <QObject>
#include <QRect>
#include <QSystemTrayIcon>

#include <memory>

class QIcon;
class QMenu;

namespace vandrel::menubar {

// Where the tray item is shown: the desktop's tray, or a stand-in. The item
// tells it what to show; it reports clicks and whether a tray exists now,
// and says so when it learns that a tray came or went.
class TrayHost : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the desktop offers a tray at this moment (it may come and go).
    virtual bool isAvailable() const = 0;
    virtual void setIcon(const QIcon &icon) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void setContextMenu(QMenu *menu) = 0;
    // The text to give a context menu entry so that this tray shows `text`
    // as written. Qt's own menu takes "&" for a shortcut mark.
    virtual QString menuEntryText(const QString &text) const;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // Where the icon is on the screen; null when the tray does not tell.
    virtual QRect iconGeometry() const { return {}; }
    // The part of the screen at `point` that the desktop's panels leave free.
    virtual QRect screenArea(const QPoint &point) const;

Q_SIGNALS:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void availabilityChanged();
};

// The text to give a context menu entry that Qt sends over D-Bus to a
// StatusNotifier host, so that the host shows `text` as written. The
// menu's protocol marks the access key with "_" and writes a literal "_"
// as "__"; Qt turns the entry's first "&" into that "_" and leaves the
// rest as it is.
QString statusNotifierMenuEntryText(const QString &text);

// The desktop's tray: StatusNotifierItem where a host is registered, else
// the X11 tray. The bus tells when a StatusNotifier host comes and goes; an
// X11 tray is seen when asked.
std::unique_ptr<TrayHost> systemTrayHost();

} // namespace vandrel::menubar
