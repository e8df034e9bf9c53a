/*
 * Builds the printed answer to an invocation. Each item's title and location are first cut to
 * their shown length, then the call goes to the answer function for the invocation's kind, whose
 * dialog and snippet lines fill an AnswerText.
 */
#include "Vandrel/intents/AnswerText.h"

#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/intents/Answers.h"

namespace vandrel::intents {

namespace {

// A title can be megabytes long; a line holds a few hundred characters.
QList<CalendarEvent> withShortTexts(QList<CalendarEvent> items)
{
    // The list is taken by value, so only this copy's texts are shortened and the caller's items
    // stay as they were.
    for (CalendarEvent &item : items) {
        item.title = shownText(item.title);
        if (item.location)
            item.location = shownText(*item.location);
    }
    return items;
}

AnswerText composed(const QList<CalendarEvent> &items, const QDateTime &now, const Invocation &invocation,
                    bool includeTasks)
{
    switch (invocation.kind) {
    case IntentKind::NextClass: {
        const NextClassAnswer answer = nextClassAnswer(items, now, includeTasks);
        return {answer.dialog, snippetLines(answer.snippet, now)};
    }
    case IntentKind::TasksToday: {
        const TasksTodayAnswer answer = tasksTodayAnswer(items, now);
        return {answer.dialog, snippetLines(answer.snippet)};
    }
    case IntentKind::DaySchedule: {
        const DayScheduleAnswer answer = dayScheduleAnswer(items, now, invocation.day);
        return {answer.dialog, snippetLines(answer.snippet)};
    }
    }
    // Reached only for a kind outside the three cases, which gives an empty dialog and no lines.
    return {};
}

} // namespace

AnswerText answerText(const QList<CalendarEvent> &items, const QDateTime &now, const Invocation &invocation,
                      bool includeTasks)
{
    return composed(withShortTexts(items), now, invocation, includeTasks);
}

} // namespace vandrel::intents
