/*
 * Tests the week calendar in two ways: the free layout functions (weekLayout, block and bar
 * rectangles, titles, navigation limits, colour helpers) are checked against hand-worked times in
 * the week of Monday 9 March 2026, and a shown WeekCalendarView is driven by mouse, keyboard and
 * accessibility queries. Each view reads "now" through a lambda over a local QDateTime, so a test
 * fixes the clock without touching system time. The zone is set before the application exists and
 * the default locale in initTestCase; tests that switch locale put en_GB back, because later rows
 * compare formatted text.
 */
#include "common/TestEnvironment.h"

#include "ViewFixtures.h"

#include "Vandrel/data/display/DisplayColours.h"

#include "Vandrel/main/views/CalendarShared.h"
#include "Vandrel/main/views/WeekCalendarView.h"
#include "Vandrel/main/views/WeekLayout.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace vandrel;
using namespace vandrel::views;
using namespace view_fixtures;

// Lets QSignalSpy arguments, held as QVariant, be turned back into CalendarEvent with
// value<CalendarEvent>() when the selected ids are read.
Q_DECLARE_METATYPE(vandrel::CalendarEvent)

namespace {

// Monday 9 March 2026.
const QDate monday(2026, 3, 9);
// The "now" most layouts are built with: Wednesday of the Monday week, so today is column 2 and
// nothing in these tests is in another week.
const QDateTime wednesdayNoon = at(2026, 3, 11, 12);

// Returns the first slot in layout order whose event has the id, or nullptr. An event split over
// midnight gives several slots with the same event id, and only the first is found; callers
// QVERIFY the pointer before using it.
const WeekSlot *slotOf(const WeekLayout &layout, const QString &id)
{
    for (const WeekSlot &slot : layout.blocks) {
        if (slot.event.id == id)
            return &slot;
    }
    return nullptr;
}

} // namespace

// Data-driven rows pair each QTest::newRow in a *_data slot with the same-named slot, which
// QFETCHes the columns by name and type.
class TestWeekView : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private slots:
    void initTestCase()
    {
        // Titles, times and accessible names are compared as en_GB text unless a test switches
        // locale and restores this default itself.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QApplication::setPalette(lightPalette());
    }

    // Checks which hours the grid spans. With no timed items it is 08 to 18; an item widens it
    // down to the hour its start falls in and up to the hour its end reaches.
    void hourRange_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("blocks");

        QTest::newRow("no timed items") << QList<CalendarEvent>{} << 8 << 18 << 0;
        // Starts at 07:30, so the first hour drops to 7; the 09:00 end is inside the default
        // range.
        QTest::newRow("07:30 to 09:00") << QList<CalendarEvent>{timed("a", "A", at(2026, 3, 10, 7, 30), 90)} << 7 << 18 << 1;
        // Ends at 18:30, partway into hour 18, so the last hour rises to 19.
        QTest::newRow("17:00 to 18:30") << QList<CalendarEvent>{timed("a", "A", at(2026, 3, 10, 17), 90)} << 8 << 19 << 1;
        // Ends exactly on 18:00, which does not reach past the default last hour, so it stays 18.
        QTest::newRow("17:00 to 18:00") << QList<CalendarEvent>{timed("a", "A", at(2026, 3, 10, 17), 60)} << 8 << 18 << 1;
        // Ends at midnight, so the last hour becomes 24 and the grid runs to the end of the day.
        QTest::newRow("23:00 to midnight") << QList<CalendarEvent>{timed("a", "A", at(2026, 3, 10, 23), 60)} << 8 << 24
                                           << 1;
        // Runs from Tuesday 22:00 to Wednesday 02:00: cut at midnight into two blocks, one pushing
        // the last hour to 24 and the other the first hour to 0.
        QTest::newRow("22:00 to 02:00") << QList<CalendarEvent>{timed("a", "A", at(2026, 3, 10, 22), 240)} << 0 << 24
                                        << 2;
        // Carried over from the Sunday before: its part of Monday starts at midnight.
        QTest::newRow("carried over from the week before")
            << QList<CalendarEvent>{timed("a", "A", at(2026, 3, 8, 20), 14 * 60)} << 0 << 18 << 1;
        // Day-long items go to the all-day row, not the grid, so the range keeps its default and
        // no block is made.
        QTest::newRow("all-day items leave it") << QList<CalendarEvent>{allDay("d", "D", monday, 1)} << 8 << 18 << 0;
    }

    // The grid height is checked only for the empty case, where the range is the default 08 to 18
    // and the expected height is 456 points.
    void hourRange()
    {
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, blocks);
        const WeekLayout layout = weekLayout(events, monday, wednesdayNoon);
        QCOMPARE(layout.firstHour, first);
        QCOMPARE(layout.lastHour, last);
        QCOMPARE(layout.blocks.size(), blocks);
        if (events.isEmpty())
            QCOMPARE(layout.gridHeight(), 456.0);
    }

    // An item from Tuesday 22:00 for four hours becomes one slot per day. Each slot id is the
    // event id, "-", and the seconds since the epoch of that day's start, which keeps the two ids
    // apart. The first hour falls to 0 here, so y is measured from midnight: 22 hours down for
    // Tuesday's part and 0 for Wednesday's, each two hours tall.
    void crossingMidnightGivesTwoSlots()
    {
        const WeekLayout layout = weekLayout({timed("n", "Night", at(2026, 3, 10, 22), 240)}, monday, wednesdayNoon);
        QCOMPARE(layout.blocks.size(), 2);
        QCOMPARE(layout.blocks[0].column, 1);
        QCOMPARE(layout.blocks[1].column, 2);
        QVERIFY(layout.blocks[0].id != layout.blocks[1].id);
        QCOMPARE(layout.blocks[0].id, QStringLiteral("n-") + QString::number(QDate(2026, 3, 10).startOfDay().toSecsSinceEpoch()));
        QCOMPARE(layout.blocks[0].y, 22 * week::hourHeight);
        QCOMPARE(layout.blocks[0].height, 2 * week::hourHeight); // to midnight
        QCOMPARE(layout.blocks[1].y, 0.0);
        QCOMPARE(layout.blocks[1].height, 2 * week::hourHeight);
    }

    // Overlapping items share a column in lanes; lanes holds each item's lane and laneCounts the
    // lanes in its cluster, both in the order the events are listed.
    void lanes_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<QList<int>>("lanes");     // per item, in the given order
        QTest::addColumn<QList<int>>("laneCounts");

        // A (9–11) takes lane 0; B (9:30–10) overlaps it and takes lane 1; C starts at 10:00, when
        // B ends, so it reuses lane 1. All three form one cluster two lanes wide.
        QTest::newRow("9-11, 9:30-10, 10-10:30: one cluster of two lanes")
            << QList<CalendarEvent>{timed("a", "A", at(2026, 3, 10, 9), 120), timed("b", "B", at(2026, 3, 10, 9, 30), 30),
                                    timed("c", "C", at(2026, 3, 10, 10), 30)}
            << QList<int>{0, 1, 1} << QList<int>{2, 2, 2};
        // A ends at 10:00 just as B starts; touching is not overlap, so each is its own cluster in
        // a single full-width lane.
        QTest::newRow("touching: two clusters at full width")
            << QList<CalendarEvent>{timed("a", "A", at(2026, 3, 10, 9), 60), timed("b", "B", at(2026, 3, 10, 10), 60)}
            << QList<int>{0, 0} << QList<int>{1, 1};
        // The class and the task both start at 9:00; the task is put in lane 0 and the class in
        // lane 1.
        QTest::newRow("equal starts: the task first")
            << QList<CalendarEvent>{timed("a", "A class", at(2026, 3, 10, 9), 60),
                                    coursework("b", "Essay", at(2026, 3, 10, 9))}
            << QList<int>{1, 0} << QList<int>{2, 2};
        // Overlap is judged on times, not on the 16-point minimum height.
        QTest::newRow("ten minutes, then one starting at its end")
            << QList<CalendarEvent>{timed("a", "A", at(2026, 3, 10, 9), 10), timed("b", "B", at(2026, 3, 10, 9, 10), 60)}
            << QList<int>{0, 0} << QList<int>{1, 1};
    }

    // For each listed item, finds its slot and checks lane and lane count. A ten-minute item (600
    // seconds) must be drawn at the minimum block height even though its lanes follow its real
    // times.
    void lanes()
    {
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(QList<int>, lanes);
        QFETCH(QList<int>, laneCounts);
        const WeekLayout layout = weekLayout(events, monday, wednesdayNoon);
        for (int i = 0; i < events.size(); ++i) {
            const WeekSlot *slot = slotOf(layout, events[i].id);
            QVERIFY(slot);
            QCOMPARE(slot->lane, lanes[i]);
            QCOMPARE(slot->lanes, laneCounts[i]);
            if (slot->event.end.toSecsSinceEpoch() - slot->event.start.toSecsSinceEpoch() == 600)
                QCOMPARE(slot->height, week::minimumBlockHeight);
        }
        // Lanes split the column.
        const WeekSlot &first = layout.blocks.first();
        // A grid width of 34 + 7 × 100 is expected to give 100-point day columns, so a block's
        // width is the column over its cluster's lanes less 2: 48 for two lanes, 98 for one.
        QCOMPARE(weekBlockRect(first, 34 + 7 * 100).width(), 100.0 / first.lanes - 2);
    }

    // How much text fits in a block of a given height: a 44-point hour fits three title lines and
    // the time; 50 minutes (about 36.7 points) fits two lines and no time; the 16-point minimum
    // fits one line.
    void blockText_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("time");
        QTest::newRow("an hour") << 44.0 << 3 << true;
        QTest::newRow("fifty minutes") << 44.0 * 50 / 60 << 2 << false;
        QTest::newRow("the minimum") << 16.0 << 1 << false;
    }

    void blockText()
    {
        QFETCH(qreal, height);
        QFETCH(int, lines);
        QFETCH(bool, time);
        QCOMPARE(weekBlockTitleLines(height), lines);
        QCOMPARE(weekBlockShowsTime(height), time);
    }

    // One-day all-day items on a day show as chips, at most three, with the rest counted in
    // "more": five items give three chips and 2 more.
    void allDayRow_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("chips");
        QTest::addColumn<int>("more");
        QTest::newRow("three") << 3 << 3 << 0;
        QTest::newRow("five") << 5 << 3 << 2;
    }

    // Every item is on Thursday 12 March, column 3 of the Monday week. One-day items never become
    // bars, so the bar list stays empty.
    void allDayRow()
    {
        QFETCH(int, count);
        QFETCH(int, chips);
        QFETCH(int, more);
        QList<CalendarEvent> events;
        for (int i = 0; i < count; ++i)
            events << allDay(QString::number(i), QStringLiteral("Day %1").arg(i), QDate(2026, 3, 12), 1);
        const WeekLayout layout = weekLayout(events, monday, wednesdayNoon);
        QCOMPARE(layout.allDay[3].chips.size(), chips);
        QCOMPARE(layout.allDay[3].more, more);
        QVERIFY(layout.bars.isEmpty());
    }

    // Multi-day all-day items become bars clipped to the week, with columns as a start and an end
    // one past the last day, listed bar by bar.
    void bars_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<QList<int>>("columns"); // start, end per bar
        QTest::newRow("Monday to Tuesday") << QList<CalendarEvent>{allDay("mt", "Trip", monday, 2)} << QList<int>{0, 2};
        // Starts Friday 6 March and lasts five days, to Tuesday; clipped to the week it covers
        // Monday and Tuesday, columns 0 to 2.
        QTest::newRow("from the week before") << QList<CalendarEvent>{allDay("b", "B", monday.addDays(-3), 5)}
                                              << QList<int>{0, 2};
        // Starts Saturday 14 March for four days; only Saturday and Sunday are in this week,
        // columns 5 to 7.
        QTest::newRow("into the week after") << QList<CalendarEvent>{allDay("a", "A", monday.addDays(5), 4)}
                                             << QList<int>{5, 7};
        // Saturday 7 and Sunday 8 March end just before Monday, so no bar is made.
        QTest::newRow("ending at the week's start") << QList<CalendarEvent>{allDay("x", "X", monday.addDays(-2), 2)}
                                                    << QList<int>{};
        // Thursday–Friday and Monday–Tuesday share no day yet still get a row each; bars come out
        // sorted by start column, so Monday–Tuesday is row 0.
        QTest::newRow("two apart still take two rows")
            << QList<CalendarEvent>{allDay("th", "Thu-Fri", monday.addDays(3), 2), allDay("mt", "Mon-Tue", monday, 2)}
            << QList<int>{0, 2, 3, 5};
    }

    // Bar i is expected in row i, and the area above the grid is 16 points per bar.
    void bars()
    {
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(QList<int>, columns);
        const WeekLayout layout = weekLayout(events, monday, wednesdayNoon);
        QList<int> found;
        for (int i = 0; i < layout.bars.size(); ++i) {
            found << layout.bars[i].startCol << layout.bars[i].endCol;
            QCOMPARE(layout.bars[i].row, i);
        }
        QCOMPARE(found, columns);
        QCOMPARE(layout.barAreaHeight(), 16.0 * layout.bars.size());
    }

    // The now line is shown only when now falls in the shown week and inside the hour range; with
    // no items that range is 08 to 18, so 07:45 hides it. The expected y is hours past 8 at 44
    // points an hour, less 1: 18:00 gives 439 and 10:30 gives 109.
    void nowLine_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<qreal>("y");
        QTest::newRow("before the first hour") << at(2026, 3, 11, 7, 45) << false << 0.0;
        QTest::newRow("on the last hour line") << at(2026, 3, 11, 18, 0) << true << 44.0 * 10 - 1;
        QTest::newRow("ten thirty") << at(2026, 3, 11, 10, 30) << true << 44.0 * 2.5 - 1;
        // Wednesday 18 March is in the following week, so no column gets the line.
        QTest::newRow("another week") << at(2026, 3, 18, 10) << false << 0.0;
    }

    void nowLine()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, shown);
        QFETCH(qreal, y);
        // Built with no items so the range stays at the default; every shown case falls on
        // Wednesday, column 2.
        const WeekLayout layout = weekLayout({}, monday, now);
        QCOMPARE(layout.nowColumn.has_value(), shown);
        if (shown) {
            QCOMPARE(*layout.nowColumn, 2);
            QCOMPARE(layout.nowY, y);
        }
    }

    // The day of a clock change: blocks follow the clock, the days stay seven.
    void clockChangeWeek()
    {
        // The week of Monday 23 March holds the Sunday when Berlin's clocks go forward, which
        // makes that day 23 hours long.
        const QDate mondayBefore(2026, 3, 23); // clocks go forward on Sunday 29 March
        const CalendarEvent sundayNine = timed("s", "Sunday", at(2026, 3, 29, 9), 60);
        const WeekLayout layout = weekLayout({sundayNine}, mondayBefore, wednesdayNoon);
        QCOMPARE(layout.days.size(), 7);
        QCOMPARE(layout.days.last(), QDate(2026, 3, 29));
        const WeekSlot *slot = slotOf(layout, "s");
        QVERIFY(slot);
        // Sunday is still the seventh column, and a 9:00 item sits one hour below the 8:00 first
        // hour and is one hour tall, whatever the shorter day.
        QCOMPARE(slot->column, 6);
        QCOMPARE(slot->y, (9 - layout.firstHour) * week::hourHeight); // on the 9 o'clock line
        QCOMPARE(slot->height, week::hourHeight);
    }

    // The title names the first and sixth days after the start in the default locale's short month
    // and day order, and no year, even when the week crosses one.
    void titles_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("title");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
        QTest::newRow("en_US") << us << QDate(2026, 3, 1) << "Mar 1 – Mar 7";
        QTest::newRow("en_GB") << gb << QDate(2026, 3, 2) << "2 Mar – 8 Mar";
        QTest::newRow("across the year") << gb << QDate(2025, 12, 29) << "29 Dec – 4 Jan";
    }

    void titles()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, start);
        QFETCH(QString, title);
        // The default locale is put back before comparing, so a failing QCOMPARE, which returns at
        // once, does not leave later tests in the wrong locale.
        QLocale::setDefault(locale);
        const QString text = weekTitle(start);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QCOMPARE(text, title);
    }

    // Today 15 March 2026 (a Sunday), Monday first: the window starts on
    // Sunday 1 February, whose week starts on Monday 26 January.
    void navigationLimits_data()
    {
        QTest::addColumn<QDate>("weekStart");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("the earliest week") << QDate(2026, 1, 26) << false << true;
        // One week past the earliest week, going back is allowed again.
        QTest::newRow("the week after it") << QDate(2026, 2, 2) << true << true;
        // Today + 123 days is 16 July.
        QTest::newRow("next week starts on the last day") << QDate(2026, 7, 9) << true << true;
        // The week after 13 July starts on 20 July, past the last reachable day of 16 July, so
        // forward is refused.
        QTest::newRow("next week starts after it") << QDate(2026, 7, 13) << true << false;
    }

    void navigationLimits()
    {
        QFETCH(QDate, weekStart);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        // Checked with now at noon on 15 March, the "today" of the comment above.
        const QDateTime now = at(2026, 3, 15, 12);
        QCOMPARE(weekCanGoBack(weekStart, now), back);
        QCOMPARE(weekCanGoForward(weekStart, now), forward);
    }

    // Today on the week already shown starts no slide; the view still reports moving forward.
    // Forward moves seven days, still forward. Today then goes back to the Monday week, so moving
    // forward turns false, and a slide is running when it is checked right after the click.
    void viewNavigation()
    {
        QDateTime clock = at(2026, 3, 11, 12);
        // The view calls this lambda whenever it needs the time; clock is captured by reference
        // and must outlive the view.
        WeekCalendarView view([&] { return clock; });
        view.resize(800, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.weekStart(), monday);
        view.header()->todayButton()->click(); // the week shown: nothing moves
        QVERIFY(!view.slider()->isSliding());
        QVERIFY(view.movingForward());
        view.header()->forwardButton()->click();
        QCOMPARE(view.weekStart(), monday.addDays(7));
        QVERIFY(view.movingForward());
        view.header()->todayButton()->click();
        QCOMPARE(view.weekStart(), monday);
        QVERIFY(!view.movingForward());
        QVERIFY(view.slider()->isSliding());
    }

    // Clicks a block, a bar and a chip at the centres of the rectangles the layout gives them and
    // expects itemSelected once per click, in click order.
    void clicksAndMenus()
    {
        QDateTime clock = wednesdayNoon;
        WeekCalendarView view([&] { return clock; });
        view.resize(800, 600);
        view.setEvents({timed("b", "Block", at(2026, 3, 10, 10), 60), allDay("bar", "Trip", monday, 2),
                        allDay("chip", "Holiday", QDate(2026, 3, 12), 1)});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        WeekPage *page = view.page();
        QSignalSpy selected(&view, &WeekCalendarView::itemSelected);
        // Block rectangles are in grid coordinates below gridTop, so the click point is shifted
        // down by it inside gridArea.
        const WeekSlot &slot = page->layout().blocks.first();
        QTest::mouseClick(page->gridArea(), Qt::LeftButton, {},
                          weekBlockRect(slot, page->gridArea()->width()).translated(0, page->gridTop()).center().toPoint());
        // Bar rectangles are laid out on the viewport's width and sit below the header, so the
        // point is shifted by headerHeight inside topArea.
        const QPointF barCentre = weekBarRect(page->layout().bars.first(), page->scrollArea()->viewport()->width())
                                      .translated(0, page->headerHeight())
                                      .center();
        QTest::mouseClick(page->topArea(), Qt::LeftButton, {}, barCentre.toPoint());
        // Column 3 is Thursday 12 March, where the Holiday chip is.
        QTest::mouseClick(page->topArea(), Qt::LeftButton, {}, page->chipRects(3).first().center().toPoint());
        QCOMPARE(selected.size(), 3);
        QStringList ids;
        for (const auto &args : selected)
            ids << args.first().value<CalendarEvent>().id;
        QCOMPARE(ids, (QStringList{"b", "bar", "chip"}));

        // Day menus only when changes are allowed; item menus whenever there are actions.
        CalendarItemActions actions;
        // With default actions a day menu is refused (null) but an item menu is built. unique_ptr
        // takes each returned menu so none outlives the check.
        view.setActions(actions);
        QVERIFY(!std::unique_ptr<QMenu>(page->menuFor(std::nullopt, QDate(2026, 3, 10), &view)));
        QVERIFY(std::unique_ptr<QMenu>(page->menuFor(slot.event, std::nullopt, &view)));
        actions.canChange = true;
        view.setActions(actions);
        // Once changes are allowed, a day can have a menu too.
        QVERIFY(std::unique_ptr<QMenu>(page->menuFor(std::nullopt, QDate(2026, 3, 10), &view)));
        // A point 1.5 column widths past the 34-point offset is the middle of column 1, so the
        // header reports Tuesday 10 March.
        QCOMPARE(page->headerDayAt(QPointF(34 + weekColumnWidth(page->scrollArea()->viewport()->width()) * 1.5, 20)),
                 std::optional<QDate>(QDate(2026, 3, 10)));
    }

    // The page is a keyboard stop: the arrows go through its items in
    // reading order (bars, then day by day from the top), scrolling the hours
    // to a late block; Return opens the item. A screen reader hears each item
    // with its times, where it is drawn, and follows the keyboard.
    void keysAndAccessibleItems()
    {
        // Accessible names are compared in en_US form; the scope guard restores en_GB however the
        // test leaves.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto backToGB = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); });
        QDateTime clock = wednesdayNoon;
        WeekCalendarView view([&] { return clock; });
        // A 500-point-high window, so the 21:00 block starts out of sight below the morning hours.
        view.resize(800, 500);
        const QDate tuesday = monday.addDays(1);
        // Events are given out of order; the page must still order its parts as bar, Monday's
        // seminar, Tuesday's lecture and late lab by start, then Thursday's chip.
        view.setEvents({timed("late", "Late lab", at(2026, 3, 10, 21), 60),
                        timed("lecture", "MATH2001 Lecture", at(2026, 3, 10, 9), 60),
                        timed("seminar", "Seminar", at(2026, 3, 9, 11), 90), allDay("trip", "Trip", monday, 2),
                        allDay("holiday", "Holiday", QDate(2026, 3, 12), 1)});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.activateWindow();
        QTRY_VERIFY(view.isActiveWindow());
        WeekPage *page = view.page();
        // The page takes focus itself while its scroll area never does, so Tab lands on the page
        // and its key handling.
        QCOMPARE(page->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(page->scrollArea()->focusPolicy(), Qt::NoFocus);

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        const QStringList names = {"Trip, Monday, Mar 9 to Tuesday, Mar 10, all day",
                                   "Seminar, Monday, Mar 9, 11:00 AM to 12:30 PM",
                                   "MATH2001 Lecture, Tuesday, Mar 10, 9:00 AM to 10:00 AM",
                                   "Late lab, Tuesday, Mar 10, 9:00 PM to 10:00 PM",
                                   "Holiday, Thursday, Mar 12, all day"};
        QCOMPARE(list->childCount(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            QAccessibleInterface *item = list->child(i);
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->text(QAccessible::Name), names[i]);
            // Each accessible item's rect is the part's rectangle moved to global coordinates.
            QCOMPARE(item->rect(), QRect(page->mapToGlobal(page->partRect(i).topLeft()), page->partRect(i).size()));
        }
        // The block's drawn place, in the page.
        const WeekSlot lecture = *std::find_if(page->layout().blocks.cbegin(), page->layout().blocks.cend(),
                                               [](const WeekSlot &slot) { return slot.event.id == u"lecture"; });
        // Part 2 is the lecture block; its rectangle maps the grid block's rectangle into page
        // coordinates, adding the grid area's offset and gridTop, and rounds it outward.
        QCOMPARE(QRectF(page->partRect(2)),
                 weekBlockRect(lecture, page->gridArea()->width())
                     .translated(page->gridArea()->mapTo(page, QPoint(0, 0)) + QPoint(0, int(page->gridTop())))
                     .toAlignedRect());
        QCOMPARE(lecture.start.date(), tuesday);

        QSignalSpy opened(&view, &WeekCalendarView::itemSelected);
        // With nothing selected, focus starts on the first part and the accessible list reports it
        // as the focus child.
        page->setFocus(Qt::TabFocusReason);
        QCOMPARE(page->currentPart(), 0);
        QCOMPARE(list->focusChild(), list->child(0));
        // Three Downs from part 0 reach part 3, the late lab, and must scroll the hours so its
        // rectangle lies inside the scroll area.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(page, Qt::Key_Down);
        QCOMPARE(page->currentPart(), 3);
        QVERIFY(list->child(3)->state().focused);
        const QRect late = page->partRect(3);
        QVERIFY2(page->scrollArea()->geometry().contains(late), "the late block is scrolled into view");
        QVERIFY(page->grab().save(screenshotPath(QStringLiteral("week-page-focused-item.png"))));
        // Return opens the late lab; Up moves to the lecture and Enter opens it; End neither moves
        // nor opens, so exactly two ids are emitted.
        QTest::keyClick(page, Qt::Key_Return);
        QTest::keyClick(page, Qt::Key_Up);
        QTest::keyClick(page, Qt::Key_Enter);
        QTest::keyClick(page, Qt::Key_End); // no move, no opening
        QStringList ids;
        for (const auto &args : opened)
            ids << args.first().value<CalendarEvent>().id;
        QCOMPARE(ids, (QStringList{"late", "lecture"}));
        // Ends stay at the ends.
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(page, Qt::Key_Right);
        QCOMPARE(page->currentPart(), names.size() - 1);

        // An item selected while the keyboard was away (a click, a save) has
        // it when it comes back, as in the list.
        page->clearFocus();
        // A selection set while the page lacks focus marks the seminar (part 1) selected and
        // becomes the current part when focus returns.
        view.setSelectedID(QStringLiteral("seminar"));
        QVERIFY(list->child(1)->state().selected);
        page->setFocus(Qt::TabFocusReason);
        QCOMPARE(page->currentPart(), 1);
        page->clearFocus();
        // Moves to another week and back, waiting each time for the slide to end; the seminar is
        // still the current part when focus comes back.
        view.showWeek(monday.addDays(7 - monday.dayOfWeek() % 7));
        QTRY_VERIFY(!view.slider()->isSliding());
        view.showWeek(startOfWeek(monday));
        QTRY_VERIFY(!view.slider()->isSliding());
        view.page()->setFocus(Qt::TabFocusReason);
        QCOMPARE(view.page()->currentPart(), 1);
    }

    // The labels of blocks, chips and bars read at 4.5:1 on their fills, and
    // today's number on its red circle, in the light and the dark palettes:
    // in the accent, the task orange, every item colour, and once past.
    void textsReadOnTheirFills()
    {
        // A timed class, a task at the same hour and a Monday–Tuesday bar, plus one copy of the
        // class per item colour; each copy's id is the hex so a failure names the colour.
        QList<CalendarEvent> items{timed("class", "Lecture", at(2026, 3, 11, 14), 60),
                                   coursework("task", "Quiz: Unit 3", at(2026, 3, 11, 14)),
                                   allDay("bar", "Field trip", monday, 2)};
        for (const QString &hex : itemColourHexes()) {
            CalendarEvent coloured = items[0];
            coloured.id = hex;
            coloured.eventColour = hex;
            items << coloured;
        }
        // For each palette: today's number on red, then secondary, red and green text over the
        // background, then every item's label on its fill, each needing at least 4.5:1.
        for (const auto &[name, palette] : contrastPalettes()) {
            const ViewColours colours = ViewColours::from(palette);
            const double today = contrastRatio(todayNumberColour(colours), colours.red);
            QVERIFY2(today >= 4.5, qPrintable(QStringLiteral("%1: today's number %2:1").arg(name).arg(today)));
            for (const QString &text : {QStringLiteral("secondary"), QStringLiteral("red"), QStringLiteral("green")}) {
                const QColor colour = text == u"secondary" ? colours.secondary
                                                            : colours.text(text == u"red" ? colours.red : colours.green);
                // The text colour is passed through seenOver with the background before measuring,
                // so the ratio is taken on the colour as it is shown there.
                const double ratio = contrastRatio(seenOver(colour, colours.background), colours.background);
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 %3:1").arg(name, text).arg(ratio)));
            }
            for (const CalendarEvent &item : items) {
                // Each item is checked at Wednesday noon and again at noon on 20 March, after
                // every item's day, so the fill and label used for past items are tested too.
                for (const QDateTime &now : {wednesdayNoon, at(2026, 3, 20, 12)}) {
                    const QColor fill = shownItemFill(item, now, colours);
                    const double ratio = contrastRatio(seenOver(itemLabelColour(item, now, colours), fill), fill);
                    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2%3 %4:1")
                                                          .arg(name, item.eventColour.value_or(item.id),
                                                               item.isPast(now) ? QStringLiteral(", past") : QString())
                                                          .arg(ratio)));
                }
            }
        }
    }

    // A screen reader tells the week's items apart by their day, hears a
    // task's state as checked (done, drawn struck through) or not, and hears
    // a block as showing only while it is scrolled into sight.
    void accessibleItemsSayTheirDayAndState()
    {
        // Names are compared in en_US; the scope guard restores en_GB on every exit.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto backToGB = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); });
        QDateTime clock = wednesdayNoon;
        WeekCalendarView view([&] { return clock; });
        view.resize(800, 420);
        // A task marked completed, to be heard as checked and with ", done" at the end of its
        // name.
        CalendarEvent done = coursework("done", "Quiz: Unit 2", at(2026, 3, 10, 8));
        done.completed = true;
        view.setEvents({timed("mon", "MATH2001 Lecture", at(2026, 3, 9, 9), 60),
                        timed("wed", "MATH2001 Lecture", at(2026, 3, 11, 9), 60), done,
                        coursework("open", "Essay: draft", at(2026, 3, 11, 8)),
                        timed("late", "Late lab", at(2026, 3, 12, 21), 60)});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        WeekPage *page = view.page();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page);
        QHash<QString, QAccessibleInterface *> items;
        // Child i of the accessible list is part i of the page, so items are keyed by event id
        // instead of by position.
        for (int i = 0; i < list->childCount(); ++i)
            items.insert(page->parts().at(i).event.id, list->child(i));
        // Both lectures share a title; only the weekday and date in the name tell them apart.
        QCOMPARE(items.value("mon")->text(QAccessible::Name),
                 QStringLiteral("MATH2001 Lecture, Monday, Mar 9, 9:00 AM to 10:00 AM"));
        QCOMPARE(items.value("wed")->text(QAccessible::Name),
                 QStringLiteral("MATH2001 Lecture, Wednesday, Mar 11, 9:00 AM to 10:00 AM"));
        QVERIFY(items.value("done")->text(QAccessible::Name).endsWith(QStringLiteral(", done")));
        QVERIFY(items.value("done")->state().checkable);
        QVERIFY(items.value("done")->state().checked);
        QVERIFY(items.value("open")->state().checkable);
        QVERIFY(!items.value("open")->state().checked);
        QVERIFY(!items.value("open")->text(QAccessible::Name).endsWith(QStringLiteral(", done")));
        // Only tasks are checkable; a timed class reports no check state at all.
        QVERIFY(!items.value("mon")->state().checkable);

        // The hours open at the top: the morning shows, the late lab below does not.
        page->scrollArea()->verticalScrollBar()->setValue(0);
        // Items run from 08:00 to the 22:00 end of the late lab, taller than the 420-point window,
        // so at the top Monday's 9:00 lecture shows and the late lab is invisible; scrolling to
        // the late lab swaps them.
        QVERIFY(!items.value("mon")->state().invisible);
        QVERIFY(items.value("late")->state().invisible);
        page->scrollToItem(QStringLiteral("late"));
        QVERIFY(!items.value("late")->state().invisible);
        QVERIFY(items.value("mon")->state().invisible);
    }

    // Renders a busy week in the light and the dark palette and saves both images: overlapping
    // lanes, a block over midnight, two bars, five due chips on Wednesday (three chips and 2
    // more), a completed task, a past lecture, a ten-minute item and the now line at 10:40.
    void screenshot()
    {
        QDateTime clock = at(2026, 3, 11, 10, 40);
        QList<CalendarEvent> events{
            timed("a", "MATH 2410A Lecture", at(2026, 3, 10, 9), 120), timed("b", "Office hours", at(2026, 3, 10, 9, 30), 30),
            timed("c", "CS101 Lab", at(2026, 3, 10, 10), 30),        timed("n", "Night shift", at(2026, 3, 12, 22), 240),
            allDay("bar", "Field trip", monday, 2),                  allDay("bar2", "Reading week", QDate(2026, 3, 12), 4),
            timed("w", "HIST210 Seminar", at(2026, 3, 11, 11), 90),  coursework("t", "Quiz: Unit 3", at(2026, 3, 11, 14)),
            timed("p", "Past lecture", at(2026, 3, 9, 8), 60),       timed("s", "Short", at(2026, 3, 13, 12), 10)};
        for (int i = 0; i < 5; ++i)
            events << allDay(QStringLiteral("d%1").arg(i), QStringLiteral("Due %1").arg(i), QDate(2026, 3, 11), 1, std::nullopt);
        // Index 0 is the 9:00 lecture and index 6 the seminar, given their own colours; index 7 is
        // the task, marked completed.
        events[0].eventColour = QStringLiteral("#5484ed");
        events[6].eventColour = QStringLiteral("#fbd75b");
        events[7].completed = true;
        // Each palette gets a fresh view, so one screenshot cannot carry state into the next; the
        // tall window shows the whole day's hours.
        for (const auto &[palette, file] : {std::pair{lightPalette(), QStringLiteral("week-view.png")},
                                            std::pair{darkPalette(), QStringLiteral("week-view-dark.png")}}) {
            WeekCalendarView view([&] { return clock; });
            view.setPalette(palette);
            view.setAutoFillBackground(true);
            view.setEvents(events);
            view.resize(820, 1330);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QVERIFY(view.grab().save(screenshotPath(file)));
        }
    }
};

QTEST_MAIN(TestWeekView)
#include "test_weekview.moc"
