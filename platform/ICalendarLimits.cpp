/*
 * Builds the one-line account of what reading a file left out, from the flags and counters a
 * ReadLimits gathered while the file was read, phrase by phrase in a fixed order joined by "; ".
 */
#include "platform/ICalendarLimits.h"

#include <QStringList>

namespace platform::ical {

// Each kind of problem adds one phrase however often it was noted, so several long TZIDs still
// give one phrase; nullopt means nothing was noted.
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
    if (m_refusedRule)
        problems.append(QStringLiteral("a repeating event whose rule counts in another calendar than the Gregorian, "
                                       "read as its first occurrence"));
    if (m_cutItems)
        problems.append(QStringLiteral("items that take more than %1 days of the window, the rest skipped")
                            .arg(ICalendarReader::maxItemDaysPerFile));
    // The phrase names the file's whole budget m_steps, not what was left of it.
    if (m_budget.isSpent())
        problems.append(QStringLiteral("repeating rules or time zones that take more than %1 steps to follow, "
                                       "the rest of the file skipped")
                            .arg(m_steps));
    if (problems.isEmpty())
        return std::nullopt;
    return problems.join(QStringLiteral("; "));
}

} // namespace platform::ical
