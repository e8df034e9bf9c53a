/*
 * Renders the three snippet kinds as plain lines of text. The titles, times and task names come
 * from the shared text helpers, and the list rows are capped at six tasks or eight day items.
 */
#include "Vandrel/intents/Snippets.h"

#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/intents/IntentData.h"

namespace vandrel::intents {

namespace {

const QString dot = QStringLiteral("• ");

} // namespace

QString nextClassWhenText(const CalendarEvent &item, const QDateTime &now)
{
    // "Today" is chosen by local calendar date; otherwise the start's date in the system zone is
    // formatted.
    const QString day = isInToday(item.start, now)
        ? QStringLiteral("Today")
        : weekdayMonthDay(item.start.toTimeZone(systemZone()).date());
    if (item.isAllDay)
        return day;
    return day + QStringLiteral(" · ") + itemTimeText(item);
}

QString daySnippetTimeText(const CalendarEvent &item)
{
    return itemTimeText(item);
}

QStringList snippetLines(const NextClassSnippet &snippet, const QDateTime &now)
{
    QStringList lines;
    if (snippet.event) {
        // The event's title followed by its when line, or a single placeholder line when there is
        // no event.
        lines << eventTitleText(*snippet.event).plain() << nextClassWhenText(*snippet.event, now);
    } else {
        lines << QStringLiteral("Nothing scheduled");
    }
    if (!snippet.extra.isEmpty())
        lines << snippet.extra;
    return lines;
}

QStringList snippetLines(const TasksSnippet &snippet)
{
    const qsizetype count = snippet.tasks.size();
    if (count == 0)
        return {QStringLiteral("No tasks due today")};
    // The heading counts every task, but only the first six get rows. Example: nine tasks give "9
    // tasks due today" and six rows.
    QStringList lines{count == 1 ? QStringLiteral("1 task due today") : QStringLiteral("%1 tasks due today").arg(count)};
    for (const CalendarEvent &task : snippet.tasks.first(std::min(count, tasksSnippetRows))) {
        QString row = dot + taskTitle(task);
        // A due time is added only to Google tasks that are not all-day.
        if (task.isGoogleTask() && !task.isAllDay)
            row += QStringLiteral(" · Due ") + shortTime(task.start);
        lines << row;
    }
    return lines;
}

QStringList snippetLines(const DaySnippet &snippet)
{
    QStringList lines{snippet.title};
    if (snippet.items.isEmpty())
        return lines << QStringLiteral("Nothing scheduled");
    // Up to eight items are shown. An all-day item takes one line, and any other item takes two.
    for (const CalendarEvent &item : snippet.items.first(std::min(snippet.items.size(), daySnippetRows))) {
        lines << dot + eventTitleText(item).plain();
        if (!item.isAllDay)
            lines << QStringLiteral("  ") + daySnippetTimeText(item); // under the title, past the dot
    }
    return lines;
}

} // namespace vandrel::intents
