/*
 * Arms a kernel timer on CLOCK_BOOTTIME that repeats at the given period, and watches its
 * descriptor with a QSocketNotifier. Each time the descriptor turns readable, the expiration count
 * is read and one ticked() is emitted, however many periods passed. When the timer cannot be made
 * or set, the descriptor stays -1 and no notifier exists.
 */
#include "platform/BootClockTicker.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

BootClockTicker::BootClockTicker(std::chrono::milliseconds period, QObject *parent) : QObject(parent)
{
    m_fd = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        qWarning().noquote() << "BootClockTicker: no timer:" << std::strerror(errno);
        return;
    }
    // The period is split into whole seconds and leftover nanoseconds, as itimerspec wants: 1500
    // ms gives tv_sec 1 and tv_nsec 500000000.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(period);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(period - seconds);
    itimerspec timer{};
    timer.it_interval.tv_sec = seconds.count();
    timer.it_interval.tv_nsec = nanoseconds.count();
    // The first expiry comes one period from now rather than at once.
    timer.it_value = timer.it_interval;
    if (timerfd_settime(m_fd, 0, &timer, nullptr) != 0) {
        qWarning().noquote() << "BootClockTicker: the timer could not be set:" << std::strerror(errno);
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &BootClockTicker::readExpirations);
}

BootClockTicker::~BootClockTicker()
{
    // The notifier goes before the descriptor it watches is closed.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

void BootClockTicker::readExpirations()
{
    std::uint64_t expirations = 0;
    // Reading resets the kernel's count; a short or failed read on the non-blocking descriptor, or
    // a zero count, gives no tick.
    if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations || expirations == 0)
        return;
    emit ticked();
}

} // namespace platform
