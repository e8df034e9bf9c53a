#include "Vandrel/data/google/WorkInFlight.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace vandrel {

namespace {

int inFlight = 0;
QEventLoop *waiting = nullptr; // the loop of waitUntilDone, while it runs

} // namespace

WorkInFlight::WorkInFlight()
{
    ++inFlight;
}

WorkInFlight::~WorkInFlight()
{
    if (--inFlight == 0 && waiting)
        waiting->quit();
}

int WorkInFlight::count()
{
    return inFlight;
}

bool WorkInFlight::waitUntilDone(std::chrono::milliseconds limit)
{
    if (inFlight == 0 || waiting)
        return inFlight == 0;
    const QDeadlineTimer deadline(limit);
    QEventLoop loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    waiting = &loop;
    // The loop is left early when one step of a change ends just before
    // its next begins (a conversion's delete after its insert), and when
    // the application is told to quit again meanwhile.
    while (inFlight > 0 && !deadline.hasExpired())
        loop.exec();
    waiting = nullptr;
    return inFlight == 0;
}

} // namespace vandrel
