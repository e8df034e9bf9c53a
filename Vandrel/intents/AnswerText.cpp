#include "Vandrel/intents/AnswerText.h"

#include "Vandrel/intents/Answers.h"

namespace vandrel::intents {

AnswerText answerText(const QList<CalendarEvent> &items, const QDateTime &now, const Invocation &invocation,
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
    return {};
}

QString printable(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace vandrel::intents
