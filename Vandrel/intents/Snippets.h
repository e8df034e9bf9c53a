#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The small views shown under a spoken answer, as lines of text: one line
// per line of the view, "•" for a dot, colours left out.
namespace vandrel::intents {

struct NextClassSnippet {
    std::optional<CalendarEvent> event;
    QString extra;
};

struct TasksSnippet {
    QList<CalendarEvent> tasks;
};

struct DaySnippet {
    QString title;
    QList<CalendarEvent> items;
};

inline constexpr qsizetype tasksSnippetRows = 6;
inline constexpr qsizetype daySnippetRows = 8;

// "Today · 9:00 AM – 10:00 AM · Room 4", "Tuesday, Sep 9 · Due 2:00 PM", or the day alone.
QString nextClassWhenText(const CalendarEvent &item, const QDateTime &now);
// "Due 2:00 PM", or "9:00 AM – 10:00 AM · Room 4".
QString daySnippetTimeText(const CalendarEvent &item);

QStringList snippetLines(const NextClassSnippet &snippet, const QDateTime &now);
QStringList snippetLines(const TasksSnippet &snippet);
QStringList snippetLines(const DaySnippet &snippet);

} // namespace vandrel::intents
