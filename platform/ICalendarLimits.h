#pragma once

// Internal to the .ics reader: what reading one file may cost, and what it
// left out. A file is outside input; whatever it holds, its reading stops
// after a bounded number of steps.

#include "platform/ICalendarReader.h"
#include "platform/ICalendarRecurrence.h"

#include <QString>

#include <optional>

namespace platform::ical {

// Counts one file's work on the thread that reads it.
class ReadLimits
{
public:
    explicit ReadLimits(qint64 steps) : m_steps(steps), m_budget(steps) {}

    // The steps the file's rules and zones may still take; once spent, the
    // rest of the file is left out.
    StepBudget &budget() { return m_budget; }
    bool takeStep() { return m_budget.take(); }
    bool stepsSpent() const { return m_budget.isSpent(); }
    // A repeating rule this reader cannot follow (another calendar's).
    void noteRuleRefused() { m_refusedRule = true; }
    // Counts one item inside the window by the days of it shown; false, and
    // noted, past the file's limit.
    bool takeItem(int days)
    {
        if (m_itemDays + days > ICalendarReader::maxItemDaysPerFile) {
            m_cutItems = true;
            return false;
        }
        m_itemDays += days;
        return true;
    }
    bool itemsCut() const { return m_cutItems; }
    // A repeating event reached its limit of occurrence days in the window.
    void noteOccurrencesCut() { m_cutOccurrences = true; }

    // What else was wrong with the file.
    void noteUnreadable() { m_unreadable = true; }
    void noteLongLines() { m_longLines = true; }
    void noteLongTzid() { ++m_longTzids; }
    int longTzids() const { return m_longTzids; }

    // Everything left out, in one line; none when the file was read whole.
    std::optional<QString> problem() const;

private:
    qint64 m_steps;
    StepBudget m_budget;
    int m_itemDays = 0;

    bool m_unreadable = false;
    int m_longTzids = 0;
    bool m_longLines = false;
    bool m_cutOccurrences = false;
    bool m_refusedRule = false;
    bool m_cutItems = false;
};

} // namespace platform::ical
