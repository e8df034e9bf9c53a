#pragma once

// Internal to the .ics reader: what reading one file may cost, and what it
// left out. A file is outside input; whatever it holds, its reading stops.

#include "platform/ICalendarReader.h"

#include <QString>

#include <optional>

namespace platform::ical {

// Counts one file's work on the thread that reads it.
class ReadLimits
{
public:
    ReadLimits(); // starts the file's clock

    // Whether the file has had its second of processor time; once it has,
    // it stays out of time.
    bool outOfTime();
    // The same, looked at every 64 rule steps: reading the clock costs
    // about as much as a step.
    bool outOfTimeAtStep() { return m_steps % 64 == 0 && outOfTime(); }
    bool isOutOfTime() const { return m_tooSlow; }

    // Counts one step of a repeating rule; false, and noted, past the
    // file's limit.
    bool takeStep()
    {
        if (++m_steps > ICalendarReader::maxRuleStepsPerFile) {
            m_cutSteps = true;
            return false;
        }
        return true;
    }
    // A repeating rule left out for the work it would cost.
    void noteStepsCut() { m_cutSteps = true; }
    // A repeating rule left out because one of its steps may cost unbounded work.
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
    qint64 m_started = 0;
    int m_steps = 0;
    int m_itemDays = 0;

    bool m_unreadable = false;
    int m_longTzids = 0;
    bool m_longLines = false;
    bool m_cutOccurrences = false;
    bool m_cutSteps = false;
    bool m_refusedRule = false;
    bool m_cutItems = false;
    bool m_tooSlow = false;
};

} // namespace platform::ical
