/*
 * Wraps QDesktopServices::openUrl, whose result the opener returns.
 */
#include "platform/BrowserOpener.h"

#include <QDesktopServices>

namespace platform {

BrowserOpener desktopBrowserOpener()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

} // namespace platform
