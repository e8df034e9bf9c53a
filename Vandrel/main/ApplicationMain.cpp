// The window application of the `vandrel` program, in a module of its own
// that the program loads only when it needs a window: the hand-over to a
// running copy, then the application.
#include "Vandrel/main/ApplicationMain.h"

#include "Vandrel/data/BuildConfig.h"
#include "Vandrel/data/EventCache.h"
#include "Vandrel/data/GoogleAuth.h"
#include "Vandrel/data/SharedDefaults.h"
#include "Vandrel/editing/ui/courses/CoursesInSettings.h"
#include "Vandrel/main/AppEntry.h"
#include "Vandrel/main/LaunchRequest.h"
#include "Vandrel/main/MainStyles.h"
#include "Vandrel/main/WindowViews.h"
#include "platform/BrowserOpener.h"
#include "platform/IconTheme.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#include <cstdio>

namespace {

// Named after the shared folder, so that a demo and a real start never meet.
QString instanceSocket()
{
    const std::optional<QString> folder = vandrel::sharedFolder();
    const QString name = folder ? QFileInfo(QDir::cleanPath(*folder)).fileName() : QStringLiteral("vandrel");
    return platform::instanceSocketPath(name, folder.value_or(QDir::tempPath()));
}

void printWarnings(const QStringList &warnings)
{
    for (const QString &warning : warnings)
        std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
}

} // namespace

int vandrelApplicationMain(int argc, char **argv)
{
    const vandrel::LaunchRequest request = vandrel::parseLaunchArguments(vandrel::programArguments(argc, argv));
    const QString socket = instanceSocket();
    if (platform::handOverToRunningInstance(socket, vandrel::encodeRequest(request))) {
        printWarnings(request.warnings);
        return 0;
    }

    // Decoding the cache takes about as long as connecting to the display:
    // do both at once. The window and the tray then read the decoded items.
    QThreadPool::globalInstance()->start([] { vandrel::EventStore::load(); });

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vandrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vandrel"));
    QApplication::setApplicationVersion(QString::fromLatin1(vandrel::build::version));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(vandrel::build::appId));
    QApplication::setWindowIcon(QIcon(vandrel::mainstyle::appIconPixmap(128)));
    // Before any window asks for a theme icon: a start at login may show only
    // the tray's window, which never passes through the main window's styles.
    platform::useInstalledIconThemes();
    vandrel::hostCoursesInSettings();

    platform::SingleInstanceServer server(socket);
    if (!server.listen()) {
        // Another copy started at the same moment: it takes this start.
        if (platform::handOverToRunningInstance(socket, vandrel::encodeRequest(request))) {
            printWarnings(request.warnings);
            return 0;
        }
        std::fprintf(stderr, "vandrel: cannot listen for later starts; links will open new copies\n");
    }

    vandrel::GoogleAuth::setDefaultBrowserOpener(platform::desktopBrowserOpener());
    vandrel::WindowViews::install();
    vandrel::MyApp application;
    QObject::connect(&server, &platform::SingleInstanceServer::messageReceived, &application,
                     &vandrel::MyApp::handleMessage);
    application.start(request);
    return app.exec();
}
