/*
 * Builds the rename sheet's user-facing strings from counts, course codes, the renamer's changes
 * and its report. Dates are shown as days in the system time zone. The report's failure text lists
 * each title that was left unrenamed.
 */
#include "CourseRenameTexts.h"

#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/data/texts/DisplayHelpers.h"

namespace vandrel::courserename {

using Status = CourseRenamer::Outcome::Status;

QString heading(const Course &old, const Course &updated)
{
    return CourseRenamer::title(old, updated);
}

QString doneText(int count)
{
    // Only a count of exactly 1 takes the singular, so 0 reads "Renamed 0 events."
    return QStringLiteral("Renamed %1 %2.").arg(count).arg(count == 1 ? QStringLiteral("event") : QStringLiteral("events"));
}

QString nothingFoundText(const QString &oldCode)
{
    return QStringLiteral("No future events use ") + oldCode + QStringLiteral(", so there's nothing to rename.");
}

QString renameButtonText(int count)
{
    return QStringLiteral("Rename %1").arg(count);
}

static QString dateText(const CourseRenamer::Change &change)
{
    // The change's start instant is shown as the day it falls on in the system time zone, so the
    // shown day can differ from the day in the instant's own zone.
    return abbreviatedWeekdayMonthDay(change.start.toTimeZone(systemZone()).date());
}

QString rowDetail(const CourseRenamer::Change &change)
{
    return dateText(change) + QStringLiteral(" · was “") + change.oldTitle + QStringLiteral("”");
}

QString failedText(const QString &description)
{
    return QStringLiteral("Couldn't rename events: ") + description;
}

QString failedText(const CourseRenamer::Report &report)
{
    QString text = failedText(userMessage(report.failure));
    const int renamed = report.count(Status::renamed);
    // With nothing renamed, the error line alone is returned. With 2 of 5 renamed, it adds
    // "Renamed 2 of 5." and one line for each of the other 3, whatever their status.
    if (renamed == 0)
        return text;
    text += QStringLiteral("\nRenamed %1 of %2.").arg(renamed).arg(report.outcomes.size());
    for (const auto &outcome : report.outcomes) {
        if (outcome.status != Status::renamed)
            text += QStringLiteral("\n%1 · %2").arg(dateText(outcome.change), outcome.change.oldTitle);
    }
    return text;
}

} // namespace vandrel::courserename
