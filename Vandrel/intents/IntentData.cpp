/*
 * Gives every answer its shared steps: it resolves day boundaries in the system zone, and it syncs
 * the cache only when it is stale. It also reads the cached items and filters the open tasks due
 * today or tomorrow, sorted by start, and it turns their counts and titles into sentences.
 */
#include "Vandrel/intents/IntentData.h"

#include "Vandrel/data/model/LocalTime.h"

#include <algorithm>

namespace vandrel::intents {

Days Days::around(const QDateTime &now)
{
    // Each boundary is the start of a calendar day, not now plus multiples of 24 hours.
    return {startOfLocalDay(now), startOfLocalDay(now, 1), startOfLocalDay(now, 2)};
}

bool isInToday(const QDateTime &instant, const QDateTime &now)
{
    const QTimeZone zone = systemZone();
    // The test compares local calendar dates. Example: 23:30 and 00:10 of the next day differ even
    // though they are 40 minutes apart.
    return instant.toTimeZone(zone).date() == now.toTimeZone(zone).date();
}

QCoro::Task<> refreshCacheIfStale(Clock clock, Sync sync)
{
    // The clock is read once, and the sync runs only when the cache's modification date counts as
    // stale at that instant.
    if (EventStore::isCacheStale(EventStore::modificationDate(), clock()))
        co_await sync();
}

CachedItems readCachedItems()
{
    return EventStore::loadWithProblem();
}

QList<CalendarEvent> sortedByStart(QList<CalendarEvent> items)
{
    // A stable sort keeps the cache's order for items with equal starts.
    std::stable_sort(items.begin(), items.end(),
                     [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
    return items;
}

namespace {

bool isOpenTask(const CalendarEvent &item, const LocalDays &days)
{
    return item.isTask(days) && !item.isCompleted();
}

} // namespace

QList<CalendarEvent> tasksDueToday(const QList<CalendarEvent> &items, const QDateTime &now)
{
    const Days days = Days::around(now);
    const LocalDays localDays;
    QList<CalendarEvent> due;
    for (const CalendarEvent &item : items) {
        // This is an overlap test with today. A task that began yesterday and ends after today's
        // start counts, while one ending exactly at today's start does not.
        if (isOpenTask(item, localDays) && item.start < days.tomorrow && item.end > days.today)
            due.append(item);
    }
    return sortedByStart(std::move(due));
}

QList<CalendarEvent> tasksDueTomorrow(const QList<CalendarEvent> &items, const QDateTime &now)
{
    const Days days = Days::around(now);
    const LocalDays localDays;
    QList<CalendarEvent> due;
    for (const CalendarEvent &item : items) {
        // Unlike today's test, tomorrow's tasks are chosen only by a start within [tomorrow, day
        // after tomorrow).
        if (isOpenTask(item, localDays) && item.start >= days.tomorrow && item.start < days.dayAfterTomorrow)
            due.append(item);
    }
    return sortedByStart(std::move(due));
}

QString tasksDueSentence(qsizetype count, const QString &when)
{
    if (count == 1)
        return QStringLiteral("You also have 1 task due ") + when + QLatin1Char('.');
    return QStringLiteral("You also have %1 tasks due ").arg(count) + when + QLatin1Char('.');
}

QString alsoTasksSentence(const QList<CalendarEvent> &items, const QDateTime &now)
{
    // Today's count takes precedence, and tomorrow's is computed only when today has no open
    // tasks.
    if (const qsizetype today = tasksDueToday(items, now).size())
        return tasksDueSentence(today, QStringLiteral("today"));
    if (const qsizetype tomorrow = tasksDueTomorrow(items, now).size())
        return tasksDueSentence(tomorrow, QStringLiteral("tomorrow"));
    return {};
}

QString joinPhrase(const QStringList &parts)
{
    switch (parts.size()) {
    case 0: return {};
    case 1: return parts.first();
    case 2: return parts[0] + QStringLiteral(" and ") + parts[1];
    // Example: ["A", "B", "C"] gives "A, B" plus ", and C", which is "A, B, and C".
    default: return parts.first(parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(", and ") + parts.last();
    }
}

QString joinedNames(const QList<CalendarEvent> &tasks)
{
    QStringList names;
    names.reserve(tasks.size());
    for (const CalendarEvent &task : tasks)
        names.append(taskTitle(task));
    return joinPhrase(names);
}

} // namespace vandrel::intents
