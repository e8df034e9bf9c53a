/*
 * Builds test event lists. sampleItems draws each item from a QRandomGenerator seeded with `seed`,
 * so the same count and seed always give the same list. crowdedIntoWeek moves items by whole weeks
 * into one week and sorts them again.
 */
#include "common/SampleItems.h"

#include <QRandomGenerator>

namespace testing_support {

using vandrel::CalendarEvent;

QStringList idsOf(const QList<CalendarEvent> &items)
{
    QStringList ids;
    for (const CalendarEvent &item : items)
        ids.append(item.id);
    return ids;
}

QDateTime local(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

QList<CalendarEvent> sampleItems(int count, quint32 seed)
{
    static const QStringList courses = {QStringLiteral("CS101"), QStringLiteral("MUSC-424"),
                                        QStringLiteral("MATH 2410A"), QStringLiteral("HIST210"),
                                        QStringLiteral("BIO 12"), QStringLiteral("PHYS–301")};
    static const QStringList kinds = {QStringLiteral("Lecture"), QStringLiteral("Lab"),
                                      QStringLiteral("Seminar")};
    static const QStringList tasks = {QStringLiteral("Quiz: Unit %1"), QStringLiteral("Reading: Ch. %1"),
                                      QStringLiteral("Midterms: week %1"), QStringLiteral("Task: essay %1"),
                                      QStringLiteral("Presentation prep %1")};
    QRandomGenerator random(seed);
    // Items fall on one of 150 days counted from this local midnight.
    const QDateTime origin = local(2026, 11, 1);
    QList<CalendarEvent> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Day, slot and course are drawn for every item, even for kinds that ignore some of them,
        // so every item takes the same draws before its kind is chosen.
        const int day = random.bounded(150);
        // The slots are 8, 10, 12 or 14 o'clock.
        const int slot = 8 + 2 * random.bounded(4); // few slots, so items meet
        const QDateTime start = origin.addDays(day).addSecs(slot * 3600);
        const QString course = courses[random.bounded(courses.size())];
        const QString id = QStringLiteral("item%1").arg(i);
        // Of the six values, two give a class, two a timed task, one all-day coursework and one a
        // class on a local calendar.
        switch (random.bounded(6)) {
        case 0:
        case 1: { // a class
            CalendarEvent e(id, course + u' ' + kinds[random.bounded(kinds.size())], QStringLiteral("Room 4"),
                            start, start.addSecs(3600 + 1800 * random.bounded(3)), false);
            if (random.bounded(4) == 0)
                e.calendarName = QStringLiteral("Classes");
            items.append(e);
            break;
        }
        case 2:
        case 3: { // a timed task, usually sharing its start with a class
            // bounded(1, 9) gives a number from 1 to 8.
            CalendarEvent e(id, course + u' ' + tasks[random.bounded(tasks.size())].arg(random.bounded(1, 9)),
                            std::nullopt, start, start.addSecs(1800), false);
            e.isFree = true;
            if (random.bounded(5) == 0)
                e.googleTask = true;
            items.append(e);
            break;
        }
        case 4: { // all-day coursework
            // origin is midnight, so this all-day item covers 1 or 2 whole days starting on its
            // day.
            const QDateTime midnight = origin.addDays(day);
            CalendarEvent e(id, tasks[random.bounded(tasks.size())].arg(i % 10), std::nullopt, midnight,
                            midnight.addDays(1 + random.bounded(2)), true);
            items.append(e);
            break;
        }
        default: { // a class of a calendar on this computer
            CalendarEvent e(id, course + QStringLiteral(" Tutorial"), std::nullopt, start, start.addSecs(3600), false);
            e.appleCalendar = true;
            e.calendarName = QStringLiteral("Outlook");
            e.appleCalendarID = QStringLiteral("work/outlook");
            items.append(e);
        }
        }
    }
    return items;
}

QList<CalendarEvent> crowdedIntoWeek(QList<CalendarEvent> items, const QDate &first)
{
    for (CalendarEvent &item : items) {
        // days is negative for items before `first`. The double modulo keeps the remainder in
        // 0..6, so shift is always a whole number of weeks, and weekday and time of day stay the
        // same.
        const qint64 days = first.daysTo(item.start.date());
        // With first 2026-11-02, an item on 2026-11-18 has days 16, remainder 2 and shift 14, and
        // lands on 2026-11-04; an item on 2026-10-30 has days -3, remainder 4 and shift -7, and
        // lands on 2026-11-06.
        const qint64 shift = first.addDays(((days % 7) + 7) % 7).daysTo(item.start.date());
        item.start = item.start.addDays(-shift);
        item.end = item.end.addDays(-shift);
    }
    // Moving the items breaks their earlier order, so the list is sorted again.
    vandrel::sortStandard(items);
    return items;
}

} // namespace testing_support
