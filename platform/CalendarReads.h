#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <utility>

namespace platform {

// The threads that read the calendars on this computer: a pool of their own,
// so that reads of many costly files never hold the threads of Qt's global
// pool, which painting waits on. When the application ends, the reads still
// running are abandoned: each stops at its next step, what it read is
// dropped, and the process does not wait for reads to end.
class CalendarReads
{
public:
    static QThreadPool *pool();

    // Runs `read` on the pool.
    template <typename Read>
    static auto run(Read &&read)
    {
        return QtConcurrent::run(pool(), std::forward<Read>(read));
    }

    // Whether the reads are being abandoned: the application is ending.
    static bool areAbandoned() { return s_abandoned.load(std::memory_order_relaxed); }
    // Abandons the reads running or waiting, and waits for them to stop,
    // which they do at their next step. Done at the application's end; for
    // good.
    static void abandon();

private:
    static inline std::atomic<bool> s_abandoned{false};
};

} // namespace platform
