#pragma once

#include <QObject>

#include <chrono>

class QSocketNotifier;

namespace platform {

// Ticks at a fixed period on a clock that keeps counting while the computer
// sleeps (CLOCK_BOOTTIME), so the first tick after a wake comes at once;
// a QTimer's monotonic clock stops in suspend and could tick a period late.
// Ticks missed while asleep are reported as one.
class BootClockTicker : public QObject
{
    Q_OBJECT

public:
    explicit BootClockTicker(std::chrono::milliseconds period, QObject *parent = nullptr);
    ~BootClockTicker() override;

    // False when the kernel gave no timer; the ticker then never ticks.
    bool isValid() const { return m_fd >= 0; }

signals:
    void ticked();

private:
    void readExpirations();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
