#pragma once

// Stands by a FIFO that a test puts where a file should be. A reader stuck
// in open() on it, waiting for a writer, is let go every few seconds, and the
// test learns that it was stuck. Nothing happens while no reader waits.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace teststand {

class FifoUnblocker
{
public:
    // An empty path stands by nothing.
    explicit FifoUnblocker(const QString &fifoPath)
    {
        if (!fifoPath.isEmpty())
            m_thread = std::thread(&FifoUnblocker::standBy, this, QFile::encodeName(fifoPath));
    }

    ~FifoUnblocker()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    FifoUnblocker(const FifoUnblocker &) = delete;
    FifoUnblocker &operator=(const FifoUnblocker &) = delete;

    bool readerWasStuck() const { return m_readerWasStuck; }

private:
    void standBy(QByteArray path)
    {
        std::unique_lock lock(m_mutex);
        while (!m_wake.wait_for(lock, std::chrono::seconds(3), [this] { return m_done; })) {
            // Without O_NONBLOCK this open would itself wait for a reader.
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_readerWasStuck = true;
                ::close(fd);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_readerWasStuck = false;
    std::thread m_thread;
};

} // namespace teststand
