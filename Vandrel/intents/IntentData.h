#pragma once

#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/model/TitleParsing.h"
#include "Vandrel/data/store/EventCache.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What every answer does before it speaks: the freshness step, the cache
// read, the orders, the tasks due and the sentences that name them.
namespace vandrel::intents {

// The days around an instant in the system time zone: the start of its day
// and of the next two, by calendar days (a day may have 23 or 25 hours, or
// begin after midnight).
struct Days {
    QDateTime today;
    QDateTime tomorrow;
    QDateTime dayAfterTomorrow;

    static Days around(const QDateTime &now);
};

// True when the instant lies in the day of `now`.
bool isInToday(const QDateTime &instant, const QDateTime &now);

using Clock = std::function<QDateTime()>;
using Sync = std::function<QCoro::Task<CalendarSync::Outcome>()>;

// Awaits the background sync when the cache is missing or older than 900 s
// at `clock()`; its result is ignored and no widget reload is asked for.
QCoro::Task<> refreshCacheIfStale(Clock clock, Sync sync);

// The Google items of the cache in file order; empty on any failure, with
// the reason (no file, or a file that could not be read or decoded).
using CachedItems = EventStore::LoadResult;
CachedItems readCachedItems();

QList<CalendarEvent> sortedByStart(QList<CalendarEvent> items);
using vandrel::sortedByStartAllDayFirst;

QList<CalendarEvent> tasksDueToday(const QList<CalendarEvent> &items, const QDateTime &now);
QList<CalendarEvent> tasksDueTomorrow(const QList<CalendarEvent> &items, const QDateTime &now);
// "You also have 1 task due <when>." or "… 3 tasks due <when>." for a count above 0.
QString tasksDueSentence(qsizetype count, const QString &when);
// "You also have 2 tasks due today.", tomorrow's only when today has none; else "".
QString alsoTasksSentence(const QList<CalendarEvent> &items, const QDateTime &now);

// "A", "A and B", "A, B, and C"; "" for none.
QString joinPhrase(const QStringList &parts);
// The tasks' spoken titles joined as a phrase.
QString joinedNames(const QList<CalendarEvent> &tasks);
// The name a task is spoken by: its assessment's title part, else its clean title.
inline QString taskTitle(const CalendarEvent &item)
{
    return taskText(item);
}

} // namespace vandrel::intents
