// Runs under several time zones (see CMakeLists.txt); every date here is a
// local wall-clock time, so the expectations hold in each of them.
#include "common/SampleItems.h"
#include "common/TestEnvironment.h"

#include "Vandrel/data/model/EventModel.h"

#include <QTest>

#include <algorithm>

using namespace vandrel;
using testing_support::local;

namespace {

// Passes std::nullopt as the third constructor argument, so each row below varies only id, title,
// times and the all-day flag.
CalendarEvent item(const QString &id, const QString &title, QDateTime start, QDateTime end, bool allDay)
{
    return CalendarEvent(id, title, std::nullopt, start, end, allDay);
}

// Spans local midnight of first to local midnight days later. For example, first 9 March with days
// 2 ends at midnight on 11 March, and days 0 gives an end equal to the start.
CalendarEvent allDay(const QString &id, QDate first, int days)
{
    return item(id, id, QDateTime(first, QTime(0, 0)), QDateTime(first.addDays(days), QTime(0, 0)), true);
}

} // namespace

// Table-driven checks of CalendarEvent's classification, colour choice, past test and ordering,
// and of the two list sorts, all written as Berlin wall-clock times.
class TestRules : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private slots:
    // Each row pairs an event with the expected isTask and spansMultipleDays results.
    void isTask_data()
    {
        QTest::addColumn<CalendarEvent>("event");
        QTest::addColumn<bool>("task");
        QTest::addColumn<bool>("multiDay");

        const QDate monday(2026, 3, 9);
        QTest::newRow("one all-day day") << allDay("a", monday, 1) << true << false;
        QTest::newRow("two all-day days") << allDay("a", monday, 2) << false << true;
        // A zero-length all-day item still counts as a task and not as multi-day.
        QTest::newRow("empty all-day") << allDay("a", monday, 0) << true << false;
        // Europe and North America change their clocks in these weeks.
        QTest::newRow("one day over a DST change") << allDay("a", QDate(2026, 3, 29), 1) << true << false;
        // These rows expect the day count to follow calendar dates, so a one-day span across a 23-
        // or 25-hour day stays single-day and a two-day span stays multi-day.
        QTest::newRow("two days over a DST change") << allDay("a", QDate(2026, 3, 7), 2) << false << true;
        QTest::newRow("one day at the autumn change") << allDay("a", QDate(2026, 10, 25), 1) << true << false;

        CalendarEvent timed = item("t", "x", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false);
        // With isFree left unset, a timed item is not a task; only isFree set to true makes it
        // one.
        QTest::newRow("timed, free absent") << timed << false << false;
        CalendarEvent free = timed;
        free.isFree = true;
        QTest::newRow("timed, free") << free << true << false;
        CalendarEvent busy = timed;
        busy.isFree = false;
        QTest::newRow("timed, not free") << busy << false << false;

        CalendarEvent named = allDay("a", monday, 1);
        named.calendarName = "Classes";
        // Naming a calendar turns this one-day all-day item into no task; setting googleTask on
        // the same item makes it a task again.
        QTest::newRow("other calendar's all-day") << named << false << false;
        CalendarEvent googleTask = named;
        googleTask.googleTask = true;
        QTest::newRow("Google Task in a named calendar") << googleTask << true << false;
        CalendarEvent localFree = free;
        localFree.appleCalendar = true;
        localFree.calendarName = "Work";
        // A free timed item with appleCalendar set and a calendar name is not a task, though the
        // same item without them is.
        QTest::newRow("free item of this computer") << localFree << false << false;
        CalendarEvent longTimed = item("t", "x", local(2026, 3, 9, 10), local(2026, 3, 12, 11), false);
        // A timed item spanning three dates still reports false for spansMultipleDays.
        QTest::newRow("timed over days") << longTimed << false << false;
    }

    void isTask()
    {
        QFETCH(CalendarEvent, event);
        QFETCH(bool, task);
        QFETCH(bool, multiDay);
        QCOMPARE(event.isTask(), task);
        QCOMPARE(event.spansMultipleDays(), multiDay);
    }

    // Rows expect the event's own colour over the calendar's, and no colour at all for a Google
    // Task that has none of its own.
    void effectiveColour_data()
    {
        QTest::addColumn<bool>("task");
        QTest::addColumn<QString>("eventColour");
        QTest::addColumn<QString>("calendarColour");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own colour wins") << false << "#111111" << "#222222" << "#111111";
        QTest::newRow("task with own colour") << true << "#111111" << "#222222" << "#111111";
        QTest::newRow("task without own colour") << true << "" << "#222222" << "";
        QTest::newRow("calendar colour") << false << "" << "#222222" << "#222222";
        QTest::newRow("none") << false << "" << "" << "";
    }

    void effectiveColour()
    {
        QFETCH(bool, task);
        QFETCH(QString, eventColour);
        QFETCH(QString, calendarColour);
        QFETCH(QString, expected);
        CalendarEvent e = item("e", "x", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false);
        e.googleTask = task;
        // An empty string in the table means leave the optional unset, because the table has no
        // other way to express absence.
        if (!eventColour.isEmpty())
            e.eventColour = eventColour;
        if (!calendarColour.isEmpty())
            e.calendarColour = calendarColour;
        // An absent result reads as the empty string, matching the rows that expect no colour.
        QCOMPARE(e.effectiveColourHex().value_or(QString()), expected);
    }

    // Rows expect a free timed item to be past from its start, a busy one from its end, an all-day
    // task from the next local midnight, and completed set to true to make an item past before it
    // even starts.
    void isPast_data()
    {
        QTest::addColumn<CalendarEvent>("event");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("past");

        CalendarEvent timedTask = item("t", "x", local(2026, 3, 9, 10), local(2026, 3, 9, 10, 30), false);
        timedTask.isFree = true;
        QTest::newRow("timed task just before") << timedTask << local(2026, 3, 9, 9, 59) << false;
        QTest::newRow("timed task at its start") << timedTask << local(2026, 3, 9, 10) << true;
        const CalendarEvent cls = item("c", "x", local(2026, 3, 9, 10), local(2026, 3, 9, 10, 30), false);
        QTest::newRow("class a minute before its end") << cls << local(2026, 3, 9, 10, 29) << false;
        QTest::newRow("class at its end") << cls << local(2026, 3, 9, 10, 30) << true;
        const CalendarEvent dayTask = allDay("d", QDate(2026, 3, 9), 1);
        QTest::newRow("all-day task late that day") << dayTask << local(2026, 3, 9, 23, 59) << false;
        QTest::newRow("all-day task next midnight") << dayTask << local(2026, 3, 10) << true;
        CalendarEvent done = cls;
        done.completed = true;
        QTest::newRow("completed before it starts") << done << local(2026, 3, 1) << true;
        CalendarEvent notDone = cls;
        notDone.completed = false;
        // completed explicitly false leaves the time rules in charge, so 1 March is still before
        // the item.
        QTest::newRow("completed false") << notDone << local(2026, 3, 1) << false;
    }

    void isPast()
    {
        QFETCH(CalendarEvent, event);
        QFETCH(QDateTime, now);
        QFETCH(bool, past);
        QCOMPARE(event.isPast(now), past);
    }

    // Each row holds a pair in which first must sort strictly before second. Together the rows fix
    // the key order: start, all-day before timed, task before class, earlier end, title ignoring
    // case, shorter prefix, and then id.
    void order_data()
    {
        QTest::addColumn<CalendarEvent>("first");
        QTest::addColumn<CalendarEvent>("second");

        const QDate day(2026, 3, 9);
        QTest::newRow("all-day before timed at midnight")
            << allDay("z", day, 1) << item("a", "a", local(2026, 3, 9), local(2026, 3, 9, 1), false);
        CalendarEvent task = item("z", "z", local(2026, 3, 9, 10), local(2026, 3, 9, 12), false);
        task.isFree = true;
        QTest::newRow("task before class at the same start, though it ends later")
            << task << item("a", "a", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false);
        QTest::newRow("earlier end") << item("z", "z", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false)
                                     << item("a", "a", local(2026, 3, 9, 10), local(2026, 3, 9, 12), false);
        QTest::newRow("lower-case a before upper-case B")
            << item("2", "alpha", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false)
            << item("1", "Beta", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false);
        QTest::newRow("prefix first") << item("2", "Lab", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false)
                                      << item("1", "Lab 2", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false);
        QTest::newRow("same title, smaller id")
            << item("a1", "Lab", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false)
            << item("a2", "Lab", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false);
        // The item starting at 23:30 on the 9th comes before the all-day item of the 10th, though
        // it runs past midnight, because only its start is compared here.
        QTest::newRow("late start sorts with its own day")
            << item("z", "z", local(2026, 3, 9, 23, 30), local(2026, 3, 10, 1), false)
            << allDay("a", QDate(2026, 3, 10), 1);
        // The two spellings must compare as one title, so the ids decide: 1 before 2.
        QTest::newRow("composed and decomposed titles are one title")
            << item("1", "Caf\u00e9", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false)
            << item("2", "Cafe\u0301", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false);
        // U+FFFD must precede U+1F600. Comparing UTF-16 code units would put the surrogate 0xD83D
        // of U+1F600 first, so the order must go by code points.
        QTest::newRow("code points beyond the BMP after U+FFFD")
            << item("1", "\uFFFD", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false)
            << item("2", "\U0001F600", local(2026, 3, 9, 10), local(2026, 3, 9, 11), false);
    }

    // Checks asymmetry and irreflexivity, both of which std::stable_sort needs from a comparator.
    void order()
    {
        QFETCH(CalendarEvent, first);
        QFETCH(CalendarEvent, second);
        QVERIFY(CalendarEvent::areInIncreasingOrder(first, second));
        QVERIFY(!CalendarEvent::areInIncreasingOrder(second, first));
        QVERIFY(!CalendarEvent::areInIncreasingOrder(first, first));
    }

    void sortIsStableAndMatchesTheComparison_data()
    {
        QTest::addColumn<bool>("shared"); // another list holds the same items
        QTest::addColumn<bool>("inOrder"); // already sorted
        QTest::newRow("alone") << false << false;
        QTest::newRow("shared") << true << false;
        QTest::newRow("shared, in order") << true << true;
    }

    // Expects sortStandard to produce the same result as std::stable_sort with
    // areInIncreasingOrder, including keeping the prepended copyB ahead of the appended copyA.
    void sortIsStableAndMatchesTheComparison()
    {
        QFETCH(bool, shared);
        QFETCH(bool, inOrder);
        QList<CalendarEvent> items = testing_support::sampleItems(600);
        // Copies that differ only outside the key must keep their places.
        CalendarEvent copyA = items.first(), copyB = items.first();
        copyA.notes = "A";
        copyB.notes = "B";
        items.append(copyA);
        items.prepend(copyB);
        QList<CalendarEvent> expected = items;
        std::stable_sort(expected.begin(), expected.end(), &CalendarEvent::areInIncreasingOrder);
        if (inOrder)
            items = QList<CalendarEvent>(expected.cbegin(), expected.cend());
        // before is a separate copy, so any write that leaks into storage other still shares shows
        // up as a mismatch below.
        const QList<CalendarEvent> before(items.cbegin(), items.cend());
        QList<CalendarEvent> other;
        // Copying the QList shares its storage implicitly, so sorting items must leave this list's
        // contents untouched.
        if (shared)
            other = items;
        sortStandard(items);
        QCOMPARE(items, expected);
        if (shared)
            QCOMPARE(other, before);
    }

    // Today's order looks only at the start and all-day; ties keep the input order.
    void todayOrder_data()
    {
        // Rows give input lists and the ids expected after sorting by start with all-day first.
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::addColumn<QStringList>("expected");

        const QDateTime nine = local(2026, 3, 9, 9);
        const CalendarEvent wholeDay = allDay("allday", QDate(2026, 3, 9), 1);
        const CalendarEvent atMidnight = item("midnight", "a", local(2026, 3, 9), local(2026, 3, 9, 1), false);
        const CalendarEvent longClass = item("long", "a", nine, local(2026, 3, 9, 12), false);
        const CalendarEvent shortClass = item("short", "z", nine, local(2026, 3, 9, 10), false);
        const CalendarEvent early = item("early", "z", local(2026, 3, 9, 8), local(2026, 3, 9, 20), false);
        const CalendarEvent otherAllDay = allDay("other", QDate(2026, 3, 9), 1);

        QTest::newRow("all-day first at an equal start, timed first in the input")
            << QList{atMidnight, wholeDay} << QStringList{"allday", "midnight"};
        QTest::newRow("equal timed starts keep the input order, not the end or the title")
            << QList{longClass, shortClass} << QStringList{"long", "short"};
        QTest::newRow("the same two the other way round")
            << QList{shortClass, longClass} << QStringList{"short", "long"};
        QTest::newRow("two all-day items keep the input order")
            << QList{otherAllDay, wholeDay} << QStringList{"other", "allday"};
        // allday and midnight both start at 00:00 and the all-day item leads; early at 08:00
        // precedes long at 09:00, though early ends at 20:00.
        QTest::newRow("earlier start first, whatever else")
            << QList{longClass, atMidnight, early, wholeDay}
            << QStringList{"allday", "midnight", "early", "long"};
    }

    void todayOrder()
    {
        QFETCH(QList<CalendarEvent>, items);
        QFETCH(QStringList, expected);
        // idsOf reduces the sorted list to ids, so the comparison ignores every other field.
        QCOMPARE(testing_support::idsOf(sortedByStartAllDayFirst(items)), expected);
        // The comparator must also be irreflexive, even on the first input item.
        QVERIFY(!todayItemsComparator(items.first(), items.first()));
    }
};

QTEST_GUILESS_MAIN(TestRules)
#include "test_rules.moc"
