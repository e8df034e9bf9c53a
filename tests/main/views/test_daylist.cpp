/*
 * Checks the day list that the window builds, always by the window's own path: upcomingEvents
 * picks and sorts the items, then buildDayList lays them out under days, both at one fixed moment
 * in the Berlin zone. The tests cover how many days the list holds, the heading and "No events"
 * rows of each day, the days and row identifiers each item gets, tasks folded into a class's row,
 * the order of rows within a day, and days around a change of the clocks. The helpers below read
 * rows back out of a built list.
 */
#include "common/TestEnvironment.h"

#include "ViewFixtures.h"

#include "Vandrel/main/views/DayList.h"
#include "Vandrel/main/views/EventListView.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace vandrel;
using namespace vandrel::views;
using namespace view_fixtures;

namespace {

// Noon, so that "today" is the same day in every zone offset the tests use.
const QDateTime now = at(2026, 3, 10, 12, 0);
const QDate today(2026, 3, 10);

// Item rows only, in list order, so headings and "No events" rows never count; a day without items
// gives an empty list.
QStringList rowIDsOn(const DayList &list, QDate day)
{
    QStringList ids;
    for (const DayListRow &row : list.rows) {
        if (row.day == day && row.kind == DayListRow::Kind::Item)
            ids << row.rowID;
    }
    return ids;
}

// The tests expect exactly one heading per listed day.
int headings(const DayList &list)
{
    return int(std::count_if(list.rows.cbegin(), list.rows.cend(),
                             [](const DayListRow &r) { return r.kind == DayListRow::Kind::Heading; }));
}

// Both steps get the same moment, so an item is judged against the same "now" that the list's
// first day comes from.
DayList build(const QList<CalendarEvent> &events, const QDateTime &at = now)
{
    return buildDayList(upcomingEvents(events, at), at);
}


} // namespace

// initMain runs before QTEST_MAIN builds the application, so the zone is in place for every slot.
class TestDayList : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private slots:
    // Fixes locale and palette so that nothing the list shows depends on the machine running the
    // tests.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setPalette(lightPalette());
    }

    // Each row gives the items and the number of days expected; 124 is today plus the 123 days
    // after it.
    void daysOfTheList_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<int>("days");

        // With no items the list still spans all 124 days, so its length comes from today and not
        // from the items.
        QTest::newRow("nothing") << QList<CalendarEvent>{} << 124;
        QTest::newRow("everything near") << QList<CalendarEvent>{
            timed(QStringLiteral("a"), QStringLiteral("A"), at(2026, 3, 11, 9), 60),
            timed(QStringLiteral("b"), QStringLiteral("B"), today.addDays(123).startOfDay().addSecs(9 * 3600).toUTC(), 60)}
                                         << 124;
        // Items beyond the days items are fetched for add no day.
        QTest::newRow("an item 200 days ahead") << QList<CalendarEvent>{
            timed(QStringLiteral("far"), QStringLiteral("Far"), today.addDays(200).startOfDay().addSecs(8 * 3600).toUTC(), 60)}
                                                << 124;
        // A stray far item is left out rather than stretching the list to 9999.
        QTest::newRow("a cached item in the year 9999") << QList<CalendarEvent>{
            timed(QStringLiteral("stray"), QStringLiteral("Stray"), at(9999, 12, 31, 9), 60)} << 124;
        // A daily all-day series of 8,000 years as the calendars on this
        // computer give it: its occurrences that reach into the window.
        QList<CalendarEvent> series;
        // 200 occurrences, each starting a day after the one before and all ending on 9999-12-31,
        // so every one covers the whole window.
        for (int i = 0; i < 200; ++i)
            series << allDay(QStringLiteral("daily-%1").arg(i), QStringLiteral("Forever"), QDate(2000, 1, 1).addDays(i),
                             int(QDate(2000, 1, 1).addDays(i).daysTo(QDate(9999, 12, 31))));
        QTest::newRow("a daily all-day series from 2000 to 9999") << series << 124;
        // Its end does not lengthen the list: it ends at the latest first day.
        QTest::newRow("a long item inside the window") << QList<CalendarEvent>{
            allDay(QStringLiteral("long"), QStringLiteral("Term"), today.addDays(100), 60)} << 124;
    }

    // Besides the day count, checks that the days run from today with none skipped: first is
    // today, last is today plus days minus one.
    void daysOfTheList()
    {
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(int, days);
        const DayList list = build(events);
        QCOMPARE(list.days.size(), days);
        QCOMPARE(headings(list), days);
        QCOMPARE(list.days.first(), today);
        QCOMPARE(list.days.last(), today.addDays(days - 1));
        // Every day without items has exactly one "No events" row.
        for (const QDate &day : list.days) {
            const int items = int(rowIDsOn(list, day).size());
            const int empty = int(std::count_if(list.rows.cbegin(), list.rows.cend(), [&](const DayListRow &r) {
                return r.day == day && r.kind == DayListRow::Kind::Empty;
            }));
            // A day with items has no "No events" row; a day without any has exactly one.
            QCOMPARE(empty, items == 0 ? 1 : 0);
        }
    }

    // Which day each item is listed under, with its row identifiers.
    void rowsOfAnItem_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QStringList>("rowIDs");

        // A local midnight in seconds since the epoch; rows of an all-day item after its first
        // listed day carry its id, a dash and this number.
        const auto secs = [](QDate d) { return QString::number(d.startOfDay().toSecsSinceEpoch()); };
        // From 18:00 on the 9th for 40 hours it ends at 10:00 on the 11th, yet a timed item is
        // listed under one day only, here today, since it began before the list.
        QTest::newRow("timed, yesterday to tomorrow: today only")
            << timed(QStringLiteral("t"), QStringLiteral("Retreat"), at(2026, 3, 9, 18), 40 * 60)
            << QList<QDate>{today} << QStringList{QStringLiteral("t")};
        // Covers today-2 to today+1; only today and tomorrow are in the list, and the first listed
        // row keeps the bare id even though it is not the item's first day.
        QTest::newRow("all-day, the day before yesterday to tomorrow")
            << allDay(QStringLiteral("m"), QStringLiteral("Fieldwork"), today.addDays(-2), 4)
            << QList<QDate>{today, today.addDays(1)}
            << QStringList{QStringLiteral("m"), QStringLiteral("m-") + secs(today.addDays(1))};
        QTest::newRow("all-day, three days ahead")
            << allDay(QStringLiteral("f"), QStringLiteral("Festival"), today.addDays(3), 3)
            << QList<QDate>{today.addDays(3), today.addDays(4), today.addDays(5)}
            << QStringList{QStringLiteral("f"), QStringLiteral("f-") + secs(today.addDays(4)),
                           QStringLiteral("f-") + secs(today.addDays(5))};
        // The expected ids and days for an item covering every day of the list: the bare id today,
        // then one suffixed id for each of the other 123 days.
        QStringList everyDay{QStringLiteral("g")};
        QList<QDate> listDays{today};
        for (int d = 1; d < 124; ++d) {
            everyDay << QStringLiteral("g-") + secs(today.addDays(d));
            listDays << today.addDays(d);
        }
        QTest::newRow("all-day, from 2000 to 9999: the days of the list")
            << allDay(QStringLiteral("g"), QStringLiteral("Forever"), QDate(2000, 1, 1),
                      int(QDate(2000, 1, 1).daysTo(QDate(9999, 12, 31))))
            << listDays << everyDay;
        QTest::newRow("one-day all-day") << allDay(QStringLiteral("o"), QStringLiteral("Holiday"), today.addDays(2), 1)
                                         << QList<QDate>{today.addDays(2)} << QStringList{QStringLiteral("o")};
        // Three days from today-3 end exactly at today's start, so nothing of it is listed.
        QTest::newRow("all-day that ended before today")
            << allDay(QStringLiteral("x"), QStringLiteral("Gone"), today.addDays(-3), 3) << QList<QDate>{}
            << QStringList{};
        // 23:00 on the 9th plus 60 minutes ends at local midnight of the 10th; an end equal to
        // today's start gives no row.
        QTest::newRow("timed, ends exactly at today's start")
            << timed(QStringLiteral("e"), QStringLiteral("Late"), at(2026, 3, 9, 23), 60) << QList<QDate>{}
            << QStringList{};
        // 22:00 on the 12th for four hours runs to 02:00 on the 13th, but only the 12th lists it.
        QTest::newRow("timed across midnight: its first day only")
            << timed(QStringLiteral("n"), QStringLiteral("Night"), at(2026, 3, 12, 22), 4 * 60)
            << QList<QDate>{today.addDays(2)} << QStringList{QStringLiteral("n")};
    }

    void rowsOfAnItem()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(QList<QDate>, days);
        QFETCH(QStringList, rowIDs);
        const DayList list = build({item});
        QList<QDate> shown;
        QStringList ids;
        for (const DayListRow &row : list.rows) {
            if (row.kind != DayListRow::Kind::Item)
                continue;
            shown << row.day;
            ids << row.rowID;
            // row.item is an index into list.items.
            QCOMPARE(list.items[row.item].id, item.id);
        }
        QCOMPARE(shown, days);
        QCOMPARE(ids, rowIDs);
        // Scrolling looks for the item's id: it names the first row.
        if (!rowIDs.isEmpty()) {
            // rowOf finds the first row for an id, which for a multi-day item is the one under its
            // first listed day.
            const int found = list.rowOf(item.id);
            QVERIFY(found >= 0);
            QCOMPARE(list.rows[found].day, days.first());
        }
    }

    // The quiz starts with the lecture on the 11th and gets no row of its own: it shows in the
    // lecture row's topicTasks, while the Unit 4 quiz on the 12th keeps its own row.
    void attachedTasks()
    {
        const CalendarEvent cls = timed(QStringLiteral("cls"), QStringLiteral("CS101 Lecture"), at(2026, 3, 11, 10), 90);
        const CalendarEvent quiz = coursework(QStringLiteral("quiz"), QStringLiteral("CS101 Quiz: Unit 3"), cls.start);
        // The same kind of task on a day without its class keeps a row of its own.
        const CalendarEvent alone = coursework(QStringLiteral("alone"), QStringLiteral("CS101 Quiz: Unit 4"), at(2026, 3, 12, 10));
        // Given out of order on purpose; upcomingEvents sorts them before the list is built.
        const DayList list = build({alone, quiz, cls});

        QCOMPARE(rowIDsOn(list, today.addDays(1)), QStringList{QStringLiteral("cls")});
        QCOMPARE(rowIDsOn(list, today.addDays(2)), QStringList{QStringLiteral("alone")});
        const DayListRow &clsRow = list.rows[list.rowOf(QStringLiteral("cls"))];
        QCOMPARE(clsRow.topicTasks.size(), 1);
        QCOMPARE(clsRow.topicTasks.first().id, QStringLiteral("quiz"));
    }

    // Expected order within a day: the all-day item that began earlier, then the one-day all-day
    // item, then timed items by start, whatever order they are passed in.
    void rowsFollowTheStandardOrder()
    {
        const CalendarEvent late = timed(QStringLiteral("late"), QStringLiteral("Late"), at(2026, 3, 10, 15), 60);
        const CalendarEvent early = timed(QStringLiteral("early"), QStringLiteral("Early"), at(2026, 3, 10, 13), 60);
        const CalendarEvent whole = allDay(QStringLiteral("whole"), QStringLiteral("Whole"), today, 1);
        const CalendarEvent spanning = allDay(QStringLiteral("span"), QStringLiteral("Span"), today.addDays(-1), 3);
        QCOMPARE(rowIDsOn(build({late, early, whole, spanning}), today),
                 (QStringList{QStringLiteral("span"), QStringLiteral("whole"), QStringLiteral("early"),
                              QStringLiteral("late")}));
    }

    // Around a change of the clocks every day is listed once, at its midnight.
    void daysAcrossAClockChange_data()
    {
        // The 20th of March and of October, so a 20-day span from either crosses the change of the
        // clocks.
        QTest::addColumn<QDateTime>("at");
        QTest::newRow("spring forward") << at(2026, 3, 20, 12);
        QTest::newRow("fall back") << at(2026, 10, 20, 12);
    }

    void daysAcrossAClockChange()
    {
        QFETCH(QDateTime, at);
        const CalendarEvent spanning = allDay(QStringLiteral("s"), QStringLiteral("Break"), at.toLocalTime().date(), 20);
        const DayList list = build({spanning}, at);
        QDate expected = at.toLocalTime().date();
        for (const DayListRow &row : list.rows) {
            if (row.kind != DayListRow::Kind::Heading)
                continue;
            QCOMPARE(row.day, expected);
            // Every heading's start is local midnight of its own day, even on the day whose length
            // is 23 or 25 hours.
            QCOMPARE(row.dayStart.toLocalTime().time(), QTime(0, 0));
            QCOMPARE(row.dayStart.toLocalTime().date(), expected);
            expected = expected.addDays(1);
        }
        // Twenty days from the first end at the start of day 20, so day 19 is the last with a row.
        QCOMPARE(rowIDsOn(list, at.toLocalTime().date().addDays(19)).size(), 1);
        QCOMPARE(rowIDsOn(list, at.toLocalTime().date().addDays(20)).size(), 0);
        // Row ids of the later days are distinct.
        QSet<QString> ids;
        for (const DayListRow &row : list.rows) {
            if (row.kind != DayListRow::Kind::Item)
                continue;
            QVERIFY(!ids.contains(row.rowID));
            ids.insert(row.rowID);
        }
        // One item row on each of the 20 days, none sharing an id.
        QCOMPARE(ids.size(), 20);
    }
};

QTEST_MAIN(TestDayList)
#include "test_daylist.moc"
