#include "platform/CalendarReads.h"

#include <QCoreApplication>

namespace platform {

QThreadPool *CalendarReads::pool()
{
    // Never deleted: a read may still be asked for while statics go.
    static QThreadPool *const threads = [] {
        auto *created = new QThreadPool;
        qAddPostRoutine(&CalendarReads::abandon);
        return created;
    }();
    return threads;
}

void CalendarReads::abandon()
{
    s_abandoned.store(true, std::memory_order_relaxed);
    // Reads still waiting run too, and stop at once: one taken out of the
    // queue would leave whoever waits on it (a parallel parse) waiting.
    pool()->waitForDone();
}

} // namespace platform
