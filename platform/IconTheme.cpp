#include "platform/IconTheme.h"

#include <QIcon>
#include <QStandardPaths>

namespace platform {

void useInstalledIconThemes()
{
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList system = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                             QStringLiteral("icons"), QStandardPaths::LocateDirectory);
        for (const QString &path : system) {
            if (!paths.contains(path))
                paths.append(path);
        }
        QIcon::setThemeSearchPaths(paths);
        const QString desktopTheme = QIcon::themeName();
        if (desktopTheme.isEmpty() || desktopTheme == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace platform
