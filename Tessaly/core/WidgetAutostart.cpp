/*
 * Gives the path and the desktop-entry text of the widget's login autostart file in the user's
 * config folder.
 */
#include "Tessaly/core/WidgetAutostart.h"

#include "Tessaly/core/WidgetFamily.h"
#include "platform/AutostartEntry.h"

#include <QStandardPaths>

namespace tessaly {

QString widgetAutostartPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/app.vandrel.Tessaly.desktop");
}

QString widgetAutostartText(const QString &program)
{
    // Name and Comment go through the platform's desktop string escaping, Exec through its Exec
    // value quoting.
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nComment=%2\nExec=%3\n"
                          "NoDisplay=true\nX-GNOME-Autostart-enabled=true\n")
        .arg(platform::desktopStringValue(QString::fromLatin1(WidgetInfo::displayName)),
             platform::desktopStringValue(QString::fromLatin1(WidgetInfo::description)),
             platform::desktopExecValue(program));
}

} // namespace tessaly
