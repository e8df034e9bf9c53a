#pragma once

#include "Vandrel/data/local/LocalItemsMemo.h"
#include "Vandrel/data/local/PreparationThread.h"
#include "Vandrel/data/store/EventCache.h"
#include "platform/LocalCalendars.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <functional>
#include <memory>

namespace testing_support {

// Lists the calendars on this computer and reads the cache as the programs
// do, counting each and noting any that ran on the GUI thread. With
// `holdListings`, a listing waits until release() (at most ten seconds).
class CountedReads
{
public:
    explicit CountedReads(bool holdListings = false)
        : m_memo(std::make_shared<vandrel::LocalItemsMemo>(vandrel::LocalItemsMemo::Reader(),
                                                            [this](const QString &root) { return list(root); }))
        , m_held(holdListings)
    {
    }
    ~CountedReads()
    {
        // What is under way counts here until it ends.
        release();
        vandrel::preparationThread()->waitForDone();
    }
    CountedReads(const CountedReads &) = delete;
    CountedReads &operator=(const CountedReads &) = delete;

    // The memo that lists the calendars, as a window or Settings holds it.
    const std::shared_ptr<vandrel::LocalItemsMemo> &memo() const { return m_memo; }
    // Reads the cache.
    std::function<QList<vandrel::CalendarEvent>()> cache()
    {
        return [this] {
            note();
            m_cacheReads.fetchAndAddRelaxed(1);
            return vandrel::EventStore::load();
        };
    }

    int listings() const { return m_listings.loadRelaxed(); }
    int cacheReads() const { return m_cacheReads.loadRelaxed(); }
    bool anyOnGuiThread() const { return m_onGuiThread.loadRelaxed() != 0; }
    void release() { m_release.release(1000); }
    // Counts afresh from here.
    void restart()
    {
        m_listings.storeRelaxed(0);
        m_cacheReads.storeRelaxed(0);
        m_onGuiThread.storeRelaxed(0);
    }

private:
    QList<platform::LocalCalendar> list(const QString &root)
    {
        note();
        m_listings.fetchAndAddRelaxed(1);
        if (m_held)
            m_release.tryAcquire(1, 10'000);
        return platform::LocalCalendarFolder(root).calendars();
    }
    void note()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            m_onGuiThread.storeRelaxed(1);
    }

    std::shared_ptr<vandrel::LocalItemsMemo> m_memo;
    bool m_held;
    QSemaphore m_release;
    QAtomicInt m_listings;
    QAtomicInt m_cacheReads;
    QAtomicInt m_onGuiThread;
};

} // namespace testing_support
