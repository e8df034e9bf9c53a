#include "platform/DisplayLoss.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

#include <glib.h>

namespace platform {

namespace {

QtMessageHandler formerHandler = nullptr;
bool installed = false;
bool lost = false;

std::function<void()> &lossAction()
{
    static std::function<void()> action;
    return action;
}

void passOn(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (formerHandler) {
        formerHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    passOn(type, context, message);
    const QCoreApplication *application = QCoreApplication::instance();
    if (lost || type != QtWarningMsg || !lossAction() || !application
        || QThread::currentThread() != application->thread() || !saysDisplayLost(message))
        return;
    lost = true;
    // The platform reads the broken connection only while its source is
    // dispatched, which is now.
    GSource *display = g_main_current_source();
    if (!display)
        return;
    g_source_destroy(display);
    lossAction()();
}

} // namespace

void setDisplayLossAction(std::function<void()> onLoss)
{
    lossAction() = std::move(onLoss);
    if (!installed) {
        formerHandler = qInstallMessageHandler(handleMessage);
        installed = true;
    }
}

bool saysDisplayLost(const QString &message)
{
    // Xlib's word for the same ("The X11 connection broke: I/O error") comes
    // from inside Xlib, wherever it was called, and is not this one.
    return message.startsWith(QLatin1String("The X11 connection broke (error "));
}

} // namespace platform
