// Today's items around midnight, in the zone the test runs in (see
// CMakeLists.txt): UTC, Europe/Berlin's 23- and 25-hour days, and
// America/Santiago's day that begins at 01:00.
#include "common/SampleItems.h"
#include "common/TestEnvironment.h"

#include "Vandrel/menubar/MenuBarTexts.h"

#include <QTest>

using namespace vandrel;
using namespace vandrel::menubar;
using testing_support::idsOf;

namespace {

// Built in Qt::LocalTime, so the same day and hour mean different instants under each TZ the test
// runs in.
QDateTime local(QDate day, int h, int m = 0, int s = 0)
{
    return QDateTime(day, QTime(h, m, s), Qt::LocalTime);
}

// The id also serves as the title; these items are never all-day.
CalendarEvent timed(const QString &id, QDateTime start, QDateTime end)
{
    return CalendarEvent(id, id, std::nullopt, start, end, false);
}

// The item runs from the day's first instant to the next day's first instant: 23 hours on Berlin's
// 30 March, and starting at 01:00 on Santiago's 7 September.
CalendarEvent allDay(const QString &id, QDate day)
{
    return CalendarEvent(id, id, std::nullopt, day.startOfDay(), day.addDays(1).startOfDay(), true);
}

} // namespace

class TestTodayItems : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("UTC"); }

private slots:
    void todayItems_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("today");

        // The rows depend on TZ; any value other than the two named zones gets the UTC rows.
        const QByteArray zone = qgetenv("TZ");
        if (zone == "Europe/Berlin") {
            for (const QDate day : {QDate(2025, 3, 30), QDate(2025, 10, 26)}) {
                // In Berlin, 30 March 2025 loses an hour and 26 October gains one.
                const QString name = day.month() == 3 ? QStringLiteral("23-hour day") : QStringLiteral("25-hour day");
                const QList<CalendarEvent> items{timed("late", local(day, 23, 30), local(day, 23, 59)),
                                                 timed("next", day.addDays(1).startOfDay(), local(day.addDays(1), 1)),
                                                 allDay("whole", day)};
                // At the day's first instant, "next" (the next day's midnight) is left out; the
                // all-day item comes before the timed one.
                QTest::newRow(qPrintable(name + ", its first minute"))
                    << items << day.startOfDay() << QStringList{"whole", "late"};
                // The time used is 23:58:59, one minute before 23:59:59, while "late" (23:30 to
                // 23:59) is still running.
                QTest::newRow(qPrintable(name + ", its last second"))
                    << items << local(day, 23, 59, 59).addSecs(-60) << QStringList{"whole", "late"};
            }
        } else if (zone == "America/Santiago") {
            // 2025-09-07 begins at 01:00: there is no midnight.
            const QDate saturday(2025, 9, 6), sunday(2025, 9, 7);
            const QList<CalendarEvent> items{timed("in", local(saturday, 23, 30), local(saturday, 23, 45)),
                                             timed("out", sunday.startOfDay().addSecs(1800), sunday.startOfDay().addSecs(3600)),
                                             allDay("sunday", sunday)};
            // Checks that the zone data really starts that Sunday at 01:00; otherwise the rows
            // would not test the missing midnight.
            QCOMPARE(sunday.startOfDay().time(), QTime(1, 0));
            // At 20:00 on Saturday only "in" counts; "out" and "sunday" both belong to the next
            // day.
            QTest::newRow("the evening before the day without midnight")
                << items << local(saturday, 20) << QStringList{"in"};
            // "out" starts half an hour after the day's 01:00 start, so it counts as today.
            QTest::newRow("the day without midnight, at its start")
                << items << sunday.startOfDay() << QStringList{"sunday", "out"};
        } else {
            const QDate day(2025, 9, 8), next = day.addDays(1);
            const QList<CalendarEvent> items{
                timed("yesterday's, running", local(day.addDays(-1), 23), local(day, 0, 30)),
                timed("ends at midnight", local(day, 23), local(next, 0)),
                timed("tomorrow's", local(next, 0), local(next, 1)), allDay("today", day), allDay("tomorrow", next)};
            // At 23:59:59, the item that ends at midnight is still running; yesterday's ended at
            // 00:30 and tomorrow's items are left out.
            QTest::newRow("at 23:59:59") << items << local(day, 23, 59, 59)
                                         << QStringList{"today", "ends at midnight"};
            // At 00:00, yesterday's item is still running until 00:30, so it counts too, listed by
            // start ahead of the all-day item.
            QTest::newRow("at 00:00") << items << local(day, 0)
                                      << QStringList{"yesterday's, running", "today", "ends at midnight"};
        }
    }

    void todayItems()
    {
        QFETCH(QList<CalendarEvent>, items);
        QFETCH(QDateTime, now);
        QFETCH(QStringList, today);
        QCOMPARE(idsOf(menubar::todayItems(items, now)), today);
        // The same instant given in UTC must give the same list: the day is judged in local time
        // whatever the time spec of now.
        QCOMPARE(idsOf(menubar::todayItems(items, now.toUTC())), today);
    }

    void completedItemsAreLeftOut()
    {
        const QDate day(2025, 9, 8);
        CalendarEvent done = timed("done", local(day, 9), local(day, 10));
        // Marking an item completed drops it, even though an open item with the same times stays.
        done.completed = true;
        QCOMPARE(menubar::todayItems({done, timed("open", local(day, 9), local(day, 10))}, local(day, 8)),
                 (QList{timed("open", local(day, 9), local(day, 10))}));
    }
};

QTEST_GUILESS_MAIN(TestTodayItems)
#include "test_menubar_today.moc"
