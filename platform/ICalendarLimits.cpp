#include "platform/ICalendarLimits.h"

#include <QStringList>

#include <time.h>

namespace platform::ical {

namespace {

// A sanitizer build runs many times slower; the bound is on the work a file
// causes, not on the instrumentation.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 maxFileMilliseconds = 10000;
#else
constexpr qint64 maxFileMilliseconds = 1000;
#endif

// The processor time this thread has had: a busy machine does not make a
// file take longer by this clock.
qint64 threadMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

ReadLimits::ReadLimits() : m_started(threadMilliseconds()) {}

bool ReadLimits::outOfTime()
{
    if (!m_tooSlow && threadMilliseconds() - m_started > maxFileMilliseconds)
        m_tooSlow = true;
    return m_tooSlow;
}

std::optional<QString> ReadLimits::problem() const
{
    QStringList problems;
    if (m_unreadable)
        problems.append(QStringLiteral("an event without a readable start or end, skipped"));
    if (m_longTzids > 0)
        problems.append(QStringLiteral("an event whose time zone name is longer than %1 characters, skipped")
                            .arg(ICalendarReader::maxTzidLength));
    if (m_longLines)
        problems.append(QStringLiteral("a line longer than %1 KiB, left out").arg(ICalendarReader::maxLineLength / 1024));
    if (m_cutOccurrences)
        problems.append(QStringLiteral("a repeating event whose occurrences take more than %1 days "
                                       "of the window, cut short")
                            .arg(ICalendarReader::maxOccurrenceDaysPerEvent));
    if (m_cutSteps)
        problems.append(QStringLiteral("repeating events with too many occurrences, cut short"));
    if (m_refusedRule)
        problems.append(QStringLiteral("a repeating event whose rule cannot be followed in bounded time, "
                                       "read as its first occurrence"));
    if (m_cutItems)
        problems.append(QStringLiteral("items that take more than %1 days of the window, the rest skipped")
                            .arg(ICalendarReader::maxItemDaysPerFile));
    if (m_tooSlow)
        problems.append(QStringLiteral("took more than a second to read, the rest skipped"));
    if (problems.isEmpty())
        return std::nullopt;
    return problems.join(QStringLiteral("; "));
}

} // namespace platform::ical
