#pragma once

#include <QUrl>

#include <functional>

namespace platform {

// Shows a web page to the user; false when no browser could be started.
using BrowserOpener = std::function<bool(const QUrl &url)>;

// The desktop's default browser (QDesktopServices). Needs a QGuiApplication;
// lives in the `platform_desktop` library so that the rest of the platform
// layer stays free of QtGui.
BrowserOpener desktopBrowserOpener();

} // namespace platform
