#include "Vandrel/data/google/WorkInFlight.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
#include <QTimer>

#include <utility>

namespace vandrel {

namespace {

QList<const WorkInFlight *> &inFlight()
{
    static QList<const WorkInFlight *> pieces;
    return pieces;
}

QEventLoop *waiting = nullptr; // the loop of waitUntilDone, while it runs
QStringList failedWhileWaiting;

} // namespace

WorkInFlight::WorkInFlight(QString title) : m_title(std::move(title))
{
    inFlight().append(this);
}

WorkInFlight::~WorkInFlight()
{
    inFlight().removeOne(this);
    if (!waiting)
        return;
    if (!m_succeeded && !m_title.isEmpty())
        failedWhileWaiting.append(m_title);
    if (inFlight().isEmpty())
        waiting->quit();
}

int WorkInFlight::count()
{
    return int(inFlight().size());
}

QStringList WorkInFlight::titles()
{
    QStringList titles;
    for (const WorkInFlight *piece : inFlight()) {
        if (!piece->m_succeeded && !piece->m_title.isEmpty())
            titles.append(piece->m_title);
    }
    return titles;
}

bool WorkInFlight::waitUntilDone(std::chrono::milliseconds limit)
{
    if (inFlight().isEmpty())
        return true;
    const QDeadlineTimer deadline(limit);
    QEventLoop loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    // A wait inside another (the display lost while a quit waits) goes on
    // in its own loop; the outer one is told when it ends.
    QEventLoop *const outer = std::exchange(waiting, &loop);
    // The loop is left early when one step of a change ends just before
    // its next begins (a conversion's delete after its insert), and when
    // the application is told to quit again meanwhile.
    while (!inFlight().isEmpty() && !deadline.hasExpired())
        loop.exec();
    waiting = outer;
    if (outer)
        outer->quit();
    return inFlight().isEmpty();
}

QStringList WorkInFlight::notMade()
{
    return failedWhileWaiting + titles();
}

} // namespace vandrel
