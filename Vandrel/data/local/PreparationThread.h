#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace vandrel {

// The thread on which windows prepare what they show, away from the GUI
// thread: the calendars on this computer listed, the cache decoded, items
// merged and sorted. Apart from Qt's global pool and from the calendar
// reads; one job at a time, in the order asked. The application's end waits
// for the job under way.
QThreadPool *preparationThread();

// Runs `job` there.
template <typename Job>
auto prepareInBackground(Job &&job)
{
    return QtConcurrent::run(preparationThread(), std::forward<Job>(job));
}

} // namespace vandrel
