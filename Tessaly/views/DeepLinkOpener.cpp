/*
 * Opens a link by first starting an executable found beside the running program, with the link as
 * its one argument. It falls back to the desktop's URL handler when no such executable exists or
 * it fails to start.
 */
#include "Tessaly/views/DeepLinkOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace tessaly {

QString applicationBeside(const QString &programDir)
{
    const QFileInfo program(programDir + QStringLiteral("/vandrel"));
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

void openDeepLink(const QString &link)
{
    const QString application = applicationBeside(QCoreApplication::applicationDirPath());
    // The link is one argument; no shell ever sees it.
    if (!application.isEmpty() && QProcess::startDetached(application, {link}))
        return;
    // StrictMode makes QUrl reject malformed input rather than repair it.
    QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode));
}

} // namespace tessaly
