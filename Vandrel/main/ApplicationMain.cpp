// The window application of the `vandrel` program, in a module of its own
// that the program loads only when it needs a window: the hand-over to a
// running copy, then the application.
#include "Vandrel/main/ApplicationMain.h"

#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/signin/GoogleAuth.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SessionSockets.h"
#include "Vandrel/main/AppEntry.h"
#include "Vandrel/main/CoursesInSettings.h"
#include "Vandrel/main/LaunchRequest.h"
#include "Vandrel/main/MainStyles.h"
#include "Vandrel/main/WindowViews.h"
#include "platform/BrowserOpener.h"
#include "platform/IconTheme.h"
#include "platform/GraphicalSession.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QThreadPool>

#include <cstdio>

namespace {

void printLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

void printWarnings(const QStringList &warnings)
{
    for (const QString &warning : warnings)
        printLine(warning);
}

// A later start ends here whatever became of its message: it never runs as a
// second copy beside one that holds the socket.
int endLaterStart(platform::HandOver result, const vandrel::LaunchRequest &request)
{
    if (result == platform::HandOver::Taken) {
        printWarnings(request.warnings);
        return 0;
    }
    printLine(QStringLiteral("vandrel: Vandrel is running but did not answer within %1 s; try again")
                  .arg(platform::handOverDeadline.count() / 1000));
    return 1;
}

} // namespace

int vandrelApplicationMain(int argc, char **argv)
{
    const QStringList arguments = vandrel::programArguments(argc, argv);
    const vandrel::LaunchRequest request = vandrel::parseLaunchArguments(arguments);
    if (!request.error.isEmpty()) {
        printLine(request.error);
        return 2;
    }
    const QByteArray message = vandrel::encodeRequest(request);
    const std::optional<QString> socket = vandrel::instanceSocketPath();
    if (!socket) {
        printLine(QStringLiteral("vandrel: no private folder for the instance socket; links will open new copies"));
    } else {
        const platform::HandOver result = platform::handOverToRunningInstance(*socket, message);
        if (result != platform::HandOver::NoCopy)
            return endLaterStart(result, request);
    }

    // Qt would abort without a display; a running copy above needs none.
    if (const std::optional<QString> reason = platform::noGraphicalSessionReason(arguments)) {
        printLine(vandrel::noGraphicalSessionLine(*reason));
        return 1;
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

    std::optional<platform::SingleInstanceServer> server;
    if (socket) {
        server.emplace(*socket);
        switch (server->listen()) {
        case platform::SingleInstanceServer::Listen::Listening:
            break;
        case platform::SingleInstanceServer::Listen::CopyRunning:
            // Another copy started at the same moment: it takes this start.
            return endLaterStart(platform::handOverToRunningInstance(*socket, message), request);
        case platform::SingleInstanceServer::Listen::Failed:
            printLine(QStringLiteral("vandrel: cannot listen for later starts; links will open new copies"));
            break;
        }
    }

    vandrel::GoogleAuth::setDefaultBrowserOpener(platform::desktopBrowserOpener());
    vandrel::WindowViews::install();
    vandrel::MyApp application;
    if (server)
        application.takeLaterStarts(*server);
    application.start(request);
    return app.exec();
}
