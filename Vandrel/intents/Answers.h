#pragma once

#include "Vandrel/intents/DayChoice.h"
#include "Vandrel/intents/Snippets.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The three answers, each a spoken dialog and the snippet shown under it.
// Pure functions of the cached items and one `now`.
namespace vandrel::intents {

struct NextClassAnswer {
    QString dialog;
    NextClassSnippet snippet;
};
struct TasksTodayAnswer {
    QString dialog;
    TasksSnippet snippet;
};
struct DayScheduleAnswer {
    QString dialog;
    DaySnippet snippet;
};

TasksTodayAnswer tasksTodayAnswer(const QList<CalendarEvent> &items, const QDateTime &now);
NextClassAnswer nextClassAnswer(const QList<CalendarEvent> &items, const QDateTime &now, bool includeTasks);
DayScheduleAnswer dayScheduleAnswer(const QList<CalendarEvent> &items, const QDateTime &now, DayChoice choice);
// The same for a day start given directly: beyond today + 124 days it is
// the "Out of range" answer, and the items are not looked at.
DayScheduleAnswer dayScheduleAnswer(const QList<CalendarEvent> &items, const QDateTime &now,
                                    const QDateTime &dayStart, const QString &phrase);
// Whether a day starting at `dayStart` lies inside the window the cache holds.
bool isWithinWindow(const QDateTime &dayStart, const QDateTime &now);

// The sentence about the next item, and the one about the rest of today or tomorrow.
QString nextItemSentence(const CalendarEvent &item, const QDateTime &now);
QString restOfDaySentence(const QList<CalendarEvent> &sorted, const CalendarEvent &next, const QDateTime &now);

// "1 minute", "1 hour, 1 minute", "1 day, 1 hour": days and hours above a
// day, else hours and minutes; at most two units, zero units left out,
// truncated, at least a minute; "a moment" for a value that is not finite.
QString spokenDuration(double seconds);

} // namespace vandrel::intents
