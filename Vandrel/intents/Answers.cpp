/*
 * Composes the spoken dialog and the shown snippet for the three intents from a list of items and
 * one moment `now`. The next-class and day answers drop completed items, order the rest with
 * sortedByStartAllDayFirst, and choose sentences by counts and by comparing start times with day
 * boundaries from Days::around or startOfLocalDay. spokenDuration turns second counts into the
 * hour and minute phrases that nextItemSentence uses, and restOfDaySentence adds the follow-up
 * about later today or tomorrow. The day schedule checks the synced window before it looks at any
 * item.
 */
#include "Vandrel/intents/Answers.h"

#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/intents/IntentData.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vandrel::intents {

TasksTodayAnswer tasksTodayAnswer(const QList<CalendarEvent> &items, const QDateTime &now)
{
    // An empty list gives "No tasks due today."; one task takes the singular, and for example
    // three give "3 tasks due today: " followed by the joined names.
    const QList<CalendarEvent> tasks = tasksDueToday(items, now);
    QString dialog;
    if (tasks.isEmpty())
        dialog = QStringLiteral("No tasks due today.");
    else if (tasks.size() == 1)
        dialog = QStringLiteral("1 task due today: ") + joinedNames(tasks) + QLatin1Char('.');
    else
        dialog = QStringLiteral("%1 tasks due today: ").arg(tasks.size()) + joinedNames(tasks) + QLatin1Char('.');
    return {dialog, TasksSnippet{tasks}};
}

QString spokenDuration(double seconds)
{
    // A NaN or infinite value cannot be clamped and cast into a meaningful count, so it gets a
    // phrase instead.
    if (!std::isfinite(seconds))
        return QStringLiteral("a moment");
    // Exactly 86400 seconds stays in hours and reads "24 hours", while 86401 reads "1 day".
    const bool inDays = seconds > 86400;
    // Far beyond any difference of two dates, and still exact in a qint64.
    const auto n = static_cast<qint64>(std::trunc(std::clamp(seconds, 60.0, 1e15)));
    struct Unit {
        qint64 value;
        const char *one;
        const char *many;
    };
    // Only the top two units are kept and the remainder is dropped, so 90061 seconds (a day, an
    // hour, a minute and a second) gives "1 day, 1 hour".
    const std::array<Unit, 2> units = inDays
        ? std::array<Unit, 2>{{{n / 86400, "day", "days"}, {n / 3600 % 24, "hour", "hours"}}}
        : std::array<Unit, 2>{{{n / 3600, "hour", "hours"}, {n / 60 % 60, "minute", "minutes"}}};
    QStringList parts;
    for (const Unit &unit : units) {
        // A zero unit is left out, so 7200 gives "2 hours"; at least one unit is nonzero because n
        // is at least 60.
        if (unit.value != 0)
            parts << QStringLiteral("%1 %2").arg(unit.value).arg(QLatin1String(unit.value == 1 ? unit.one : unit.many));
    }
    return parts.join(QStringLiteral(", "));
}

namespace {

QString nameOf(const CalendarEvent &item)
{
    // Tasks get a "Task: " prefix and their title through taskTitle; other items use the title as
    // it is.
    return item.isTask() ? QStringLiteral("Task: ") + taskTitle(item) : item.title;
}

QString placeOf(const CalendarEvent &item)
{
    // An empty location counts as none, so no bare ", in " is appended.
    return item.location && !item.location->isEmpty() ? QStringLiteral(", in ") + *item.location : QString();
}

QString weekdayOf(const CalendarEvent &item)
{
    // The weekday is taken in the system zone, so the item is named by the local day it falls on.
    return QLocale().dayName(item.start.toTimeZone(systemZone()).date().dayOfWeek(), QLocale::LongFormat);
}

QString dayOf(const CalendarEvent &item, const QDateTime &now)
{
    // Empty for an item starting today, so only other days get an " on Monday" kind of suffix.
    return isInToday(item.start, now) ? QString() : QStringLiteral(" on ") + weekdayOf(item);
}

double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    // Milliseconds give fractional seconds, which spokenDuration truncates.
    return from.msecsTo(to) / 1000.0;
}

QString titleAt(const CalendarEvent &item)
{
    return item.title + QStringLiteral(" at ") + shortTime(item.start);
}

} // namespace

QString nextItemSentence(const CalendarEvent &item, const QDateTime &now)
{
    const QString name = nameOf(item);
    // An all-day item has no time to count down to, so it is named only by today or its weekday.
    if (item.isAllDay) {
        if (isInToday(item.start, now))
            return name + QStringLiteral(", today.");
        return name + QStringLiteral(", ") + weekdayOf(item) + QLatin1Char('.');
    }
    // A Google task has a single due moment, so once that has passed the sentence gives the time
    // instead of a countdown.
    if (item.isGoogleTask()) {
        if (now >= item.start)
            return name + QStringLiteral(", was due at ") + shortTime(item.start) + QLatin1Char('.');
        return name + QStringLiteral(", due in ") + spokenDuration(secondsBetween(now, item.start)) + dayOf(item, now)
            + QLatin1Char('.');
    }
    // An item that has already started counts down to its end, and one still ahead counts down to
    // its start.
    if (now >= item.start)
        return name + QStringLiteral(" ends in ") + spokenDuration(secondsBetween(now, item.end)) + placeOf(item)
            + QLatin1Char('.');
    return name + QStringLiteral(" starts in ") + spokenDuration(secondsBetween(now, item.start)) + dayOf(item, now)
        + placeOf(item) + QLatin1Char('.');
}

QString restOfDaySentence(const QList<CalendarEvent> &sorted, const CalendarEvent &next, const QDateTime &now)
{
    // Only timed items that are not Google tasks are sorted here: items after next's start and
    // before tomorrow go to laterToday, and items within the following day go to tomorrow.
    const Days days = Days::around(now);
    QList<CalendarEvent> laterToday;
    QList<CalendarEvent> tomorrow;
    for (const CalendarEvent &item : sorted) {
        if (!item.isTimedNonGoogleTask())
            continue;
        if (item.start > next.start && item.start < days.tomorrow)
            laterToday << item;
        else if (item.start >= days.tomorrow && item.start < days.dayAfterTomorrow)
            tomorrow << item;
    }
    // While next is still today the sentence is about the rest of today, turning to tomorrow only
    // when nothing else remains; with none later and two tomorrow it reads "That's your last
    // today. Tomorrow you have 2, starting with …".
    if (next.start < days.tomorrow) {
        if (laterToday.size() == 1)
            return QStringLiteral("Then ") + titleAt(laterToday.first()) + QLatin1Char('.');
        if (laterToday.size() > 1)
            return QStringLiteral("You have %1 more today, next ").arg(laterToday.size()) + titleAt(laterToday.first())
                + QLatin1Char('.');
        if (tomorrow.isEmpty())
            return QStringLiteral("That's your last today.");
        if (tomorrow.size() == 1)
            return QStringLiteral("That's your last today. Tomorrow you have ") + titleAt(tomorrow.first())
                + QLatin1Char('.');
        return QStringLiteral("That's your last today. Tomorrow you have %1, starting with ").arg(tomorrow.size())
            + titleAt(tomorrow.first()) + QLatin1Char('.');
    }
    // When next is itself tomorrow and timed, the tomorrow list already holds it, so only a count
    // of two or more is worth saying; a next further off gets no sentence.
    if (next.start < days.dayAfterTomorrow && tomorrow.size() >= 2)
        return QStringLiteral("That's the first of %1 tomorrow.").arg(tomorrow.size());
    return {};
}

NextClassAnswer nextClassAnswer(const QList<CalendarEvent> &items, const QDateTime &now, bool includeTasks)
{
    const LocalDays days;
    QList<CalendarEvent> coming;
    coming.reserve(items.size());
    for (const CalendarEvent &item : items) {
        // Items already over and completed items never reach the next-class answer.
        if (item.end <= now || item.isCompleted())
            continue;
        const bool task = item.isTask(days);
        if (task && !item.isAllDay && item.start <= now)
            continue; // a timed task is gone once its time has come
        // Without includeTasks, tasks are dropped here and the tasks sentence below is skipped as
        // well.
        if (task && !includeTasks)
            continue;
        coming << item;
    }
    const QList<CalendarEvent> sorted = sortedByStartAllDayFirst(std::move(coming));
    const QString tasksSentence = includeTasks ? alsoTasksSentence(sorted, now) : QString();

    // The next item is the first timed item that is not a Google task in start order, so an
    // all-day item or a task leads only when no such item remains.
    const CalendarEvent *next = nullptr;
    for (const CalendarEvent &item : sorted) {
        if (item.isTimedNonGoogleTask()) {
            next = &item;
            break;
        }
    }
    if (!next && !sorted.isEmpty())
        next = &sorted.first();
    if (!next) {
        const QString dialog = tasksSentence.isEmpty() ? QStringLiteral("Nothing scheduled.")
                                                       : QStringLiteral("Nothing scheduled. ") + tasksSentence;
        // With nothing coming, the snippet carries no item, only the tasks sentence.
        return {dialog, NextClassSnippet{std::nullopt, tasksSentence}};
    }
    QStringList sentences{nextItemSentence(*next, now), restOfDaySentence(sorted, *next, now), tasksSentence};
    // Empty sentences, such as a missing rest-of-day or tasks sentence, are removed so the join
    // leaves no doubled spaces.
    sentences.removeAll(QString());
    return {sentences.join(QLatin1Char(' ')), NextClassSnippet{*next, tasksSentence}};
}

bool isWithinWindow(const QDateTime &dayStart, const QDateTime &now)
{
    // True when the day starts before the local day that lies windowDays days after now's day.
    return dayStart < startOfLocalDay(now, CalendarSync::windowDays);
}

namespace {

// Each word's first letter in upper case, the rest in lower case.
QString capitalised(const QString &phrase)
{
    // Splitting on single spaces keeps empty words from repeated spaces; they are left alone, so
    // the spacing survives the join.
    QStringList words = phrase.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

DayScheduleAnswer dayScheduleAnswer(const QList<CalendarEvent> &items, const QDateTime &now, DayChoice choice)
{
    // The choice becomes a day start and a spoken phrase, and is then answered like a directly
    // given day.
    return dayScheduleAnswer(items, now, dayStart(choice, now), spokenPhrase(choice, now));
}

DayScheduleAnswer dayScheduleAnswer(const QList<CalendarEvent> &items, const QDateTime &now,
                                    const QDateTime &dayStart, const QString &phrase)
{
    // A day past the window would look empty only because the cache does not hold it, so it gets
    // this answer rather than "Nothing scheduled".
    if (!isWithinWindow(dayStart, now)) {
        return {QStringLiteral("Vandrel only loads the next %1 days. Check Google Calendar for anything further ahead.")
                    .arg(CalendarSync::windowDays),
                DaySnippet{QStringLiteral("Out of range"), {}}};
    }
    const QDateTime dayEnd = startOfLocalDay(dayStart, 1);
    QList<CalendarEvent> dayItems;
    for (const CalendarEvent &item : items) {
        // An item belongs to the day when it overlaps the span from dayStart up to dayEnd, so one
        // running from 23:00 to 01:00 appears on both days, while one ending exactly at dayStart
        // is left out.
        if (!item.isCompleted() && item.start < dayEnd && item.end > dayStart)
            dayItems << item;
    }
    dayItems = sortedByStartAllDayFirst(std::move(dayItems));

    const LocalDays days;
    QStringList classes;
    qsizetype tasksDue = 0;
    // Timed items that are not Google tasks are read out with their time, while tasks are only
    // counted for a separate sentence.
    for (const CalendarEvent &item : dayItems) {
        if (item.isTimedNonGoogleTask())
            classes << titleAt(item);
        if (item.isTask(days))
            ++tasksDue;
    }
    QString dialog;
    // Two timed items, for example, give "2 things " plus the phrase, ": " and the joined titles;
    // none gives "Nothing scheduled " plus the phrase.
    if (classes.isEmpty())
        dialog = QStringLiteral("Nothing scheduled ") + phrase + QLatin1Char('.');
    else
        dialog = (classes.size() == 1 ? QStringLiteral("One thing ") : QStringLiteral("%1 things ").arg(classes.size()))
            + phrase + QStringLiteral(": ") + joinPhrase(classes) + QLatin1Char('.');
    if (tasksDue > 0)
        dialog += QLatin1Char(' ') + tasksDueSentence(tasksDue, phrase);
    // The snippet's heading is the phrase with each word capitalised, and the snippet lists every
    // item of the day, tasks included.
    return {dialog, DaySnippet{capitalised(phrase), dayItems}};
}

} // namespace vandrel::intents
