#include "Vandrel/data/local/PreparationThread.h"

#include <QCoreApplication>

namespace vandrel {

QThreadPool *preparationThread()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        // Its jobs read what the application's statics hold.
        qAddPostRoutine([] { preparationThread()->waitForDone(); });
        return threads;
    }();
    return pool;
}

} // namespace vandrel
