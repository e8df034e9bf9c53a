#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace testing_support {

// Measures the longest time the thread's event loop went without turning:
// a fine timer notes the gap between its ticks, and work done outside the
// loop (a constructor, a synchronous call) is added with note().
class StallProbe : public QObject
{
public:
    explicit StallProbe(QObject *parent = nullptr) : QObject(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    // A stall that the caller measured itself.
    void note(double milliseconds) { m_longest = std::max(m_longest, milliseconds); }
    double longestMs() const { return m_longest; }

private:
    void tick()
    {
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() / 1e6);
        m_clock.restart();
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_longest = 0;
};

} // namespace testing_support
