/*
 * Tests the month calendar at two levels. Free helpers that lay out the grid, bound navigation,
 * pick the selection, summarise a day's items and choose colours are checked against data rows. A
 * MonthCalendarView is then built around a clock lambda returning a local QDateTime captured by
 * reference, so "now" is fixed and every limit the view derives from it is reproducible. The view
 * is shown and driven through its header buttons, mouse, keys and accessibility interface.
 * initMain fixes the time zone, and initTestCase sets an en_US default locale and a light palette
 * before any slot runs.
 */
#include "common/TestEnvironment.h"

#include "ViewFixtures.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/main/views/CalendarShared.h"
#include "Vandrel/main/views/EventListView.h"
#include "Vandrel/main/views/MonthCalendarView.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace vandrel;
using namespace vandrel::views;
using namespace view_fixtures;

// Lets CalendarEvent be a data column and be read out of QSignalSpy arguments with
// value<CalendarEvent>().
Q_DECLARE_METATYPE(vandrel::CalendarEvent)

namespace {

// The two locales differ in first day of week, Sunday for en_US and Monday for en_GB, which
// decides how many blank cells lead the grid.
const QLocale us(QLocale::English, QLocale::UnitedStates);
const QLocale gb(QLocale::English, QLocale::UnitedKingdom);

// Keeps the input order, so comparisons also check the order calendarDayItems returns.
QStringList idsOf(const QList<CalendarEvent> &items)
{
    QStringList ids;
    for (const CalendarEvent &e : items)
        ids << e.id;
    return ids;
}

} // namespace

class TestMonthView : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private slots:
    void initTestCase()
    {
        // Helpers called without a locale, such as monthGridDays in menusFollowTheActions, then
        // lay weeks out from Sunday.
        QLocale::setDefault(us);
        QApplication::setPalette(lightPalette());
    }

    void gridBlanks_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<QString>("firstSymbol");
        // March 2026 starts on a Sunday, February 2026 too, June 2026 on a Monday.
        QTest::newRow("en_US, starts on its first weekday") << us << QDate(2026, 3, 1) << 0 << "S";
        QTest::newRow("en_GB, starts on a Sunday") << gb << QDate(2026, 3, 1) << 6 << "M";
        QTest::newRow("en_GB, starts on its first weekday") << gb << QDate(2026, 6, 1) << 0 << "M";
        QTest::newRow("en_US, starts on a Monday") << us << QDate(2026, 6, 1) << 1 << "S";
        QTest::newRow("en_US, starts on a Saturday") << us << QDate(2026, 8, 1) << 6 << "S";
    }

    // blanks is the number of empty cells before day 1, and the grid ends on the last day with no
    // trailing blanks. For en_GB and 1 March 2026, a Sunday, Monday to Saturday are blank: six
    // cells.
    void gridBlanks()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, month);
        QFETCH(int, blanks);
        QFETCH(QString, firstSymbol);
        const auto cells = monthGridDays(month, locale);
        // The grid's size is the leading blanks plus the month's days.
        QCOMPARE(cells.size(), blanks + month.daysInMonth());
        for (int i = 0; i < blanks; ++i)
            QVERIFY(!cells[i]);
        QCOMPARE(cells[blanks], std::optional<QDate>(month));
        QCOMPARE(cells.last(), std::optional<QDate>(month.addDays(month.daysInMonth() - 1)));
        // Each day sits under its own weekday letter.
        const QStringList symbols = weekdaySymbols(locale);
        QCOMPARE(symbols.size(), 7);
        QCOMPARE(symbols.first(), firstSymbol);
        // blanks stays below 7 in every row, so blanks % 7 is day 1's column; for en_GB in March,
        // symbols[6] must be Sunday's narrow name.
        QCOMPARE(symbols[blanks % 7], locale.standaloneDayName(month.dayOfWeek(), QLocale::NarrowFormat));
    }

    void twentyEightDaysFillFourRows()
    {
        // February 2026 starts on a Sunday in en_US and has 28 days, so it fills four rows with no
        // blanks; cells 21 to 27 form the fourth row, so cell 27 shares cell 21's bottom.
        const auto cells = monthGridDays(QDate(2026, 2, 1), us);
        QCOMPARE(cells.size(), 28);
        QCOMPARE(monthCellRect(27, 700).bottom(), monthCellRect(21, 700).bottom());
        // Rows keep a fixed height: four rows end above monthGridHeight, while index 41, the last
        // cell of a sixth row, still fits inside it.
        QVERIFY(monthCellRect(27, 700).bottom() < monthGridHeight);
        QVERIFY(monthCellRect(41, 700).bottom() <= monthGridHeight); // six rows fit the area
    }

    // Today 15 March: the window runs from 1 February to 16 July.
    void navigationLimits_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("forward");
        QTest::newRow("previous month") << QDate(2026, 2, 1) << false << true;
        QTest::newRow("current month") << QDate(2026, 3, 1) << true << true;
        // Forward needs the next month's first day inside the window: 1 July is, so June may move
        // on; 1 August is not, so July stops.
        QTest::newRow("June: July 1 is loaded") << QDate(2026, 6, 1) << true << true;
        QTest::newRow("July: August 1 is not") << QDate(2026, 7, 1) << true << false;
    }

    void navigationLimits()
    {
        QFETCH(QDate, month);
        QFETCH(bool, back);
        QFETCH(bool, forward);
        // Noon on 15 March; both helpers take the clock as an argument, so nothing reads the real
        // time.
        const QDateTime now = at(2026, 3, 15, 12);
        QCOMPARE(monthCanGoBack(month, now), back);
        QCOMPARE(monthCanGoForward(month, now), forward);
    }

    // Rules as traced by the rows: a selection inside the new month is kept (9 April in April);
    // otherwise today, if the new month holds it (back to March gives the 15th); otherwise the new
    // month's first day (May gives 1 May).
    void selectionAfterMonthChange_data()
    {
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<QDate>("newMonth");
        QTest::addColumn<QDate>("expected");
        const QDate today(2026, 3, 15);
        QTest::newRow("selection in the new month stays") << QDate(2026, 4, 9) << QDate(2026, 4, 1) << QDate(2026, 4, 9);
        QTest::newRow("back to today's month selects today") << QDate(2026, 4, 9) << QDate(2026, 3, 1) << today;
        QTest::newRow("neither: the first day") << QDate(2026, 3, 20) << QDate(2026, 5, 1) << QDate(2026, 5, 1);
    }

    void selectionAfterMonthChange()
    {
        QFETCH(QDate, selected);
        QFETCH(QDate, newMonth);
        QFETCH(QDate, expected);
        QCOMPARE(views::selectionAfterMonthChange(selected, newMonth, QDate(2026, 3, 15)), expected);
    }

    // Up to four dots are drawn; a fifth item sets the more flag instead of adding a dot.
    void dots_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("dots");
        QTest::addColumn<bool>("more");
        QTest::newRow("none") << 0 << 0 << false;
        QTest::newRow("four") << 4 << 4 << false;
        QTest::newRow("five") << 5 << 4 << true;
    }

    void dots()
    {
        QFETCH(int, count);
        QFETCH(int, dots);
        QFETCH(bool, more);
        const ViewColours c = ViewColours::from(lightPalette());
        QList<CalendarEvent> items;
        for (int i = 0; i < count; ++i) {
            // Each item starts an hour after the previous one, from 8:00, so no two share a start.
            CalendarEvent e = timed(QString::number(i), QStringLiteral("x"), at(2026, 3, 10, 8 + i), 30);
            // Item 0 carries its own colour, expected as its dot; item 1, with no calendar name
            // and isFree set, is expected as the orange task dot; the rest take the accent colour.
            if (i == 0)
                e.eventColour = QStringLiteral("#e67c73");
            if (i == 1) {
                e.calendarName.reset();
                e.isFree = true; // a task: orange
            }
            items << e;
        }
        const DayDots d = dayDots(items, c);
        QCOMPARE(d.colours.size(), dots);
        QCOMPARE(d.more, more);
        // Colours are only checked from four items up, when all four expected dots exist; with
        // five, the fifth item adds no dot.
        if (count >= 4)
            QCOMPARE(d.colours, (QList<QColor>{QColor(0xe6, 0x7c, 0x73), c.orange, c.accent, c.accent}));
    }

    void dayItems_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("ids");

        // A two-day all-day item from the 10th appears on the 10th and 11th but not the 12th, so
        // its last day is the day before start plus length.
        const QList<CalendarEvent> twoDays{allDay(QStringLiteral("two"), QStringLiteral("Trip"), QDate(2026, 3, 10), 2)};
        QTest::newRow("two-day all-day, day 1") << twoDays << QDate(2026, 3, 10) << QStringList{QStringLiteral("two")};
        QTest::newRow("two-day all-day, day 2") << twoDays << QDate(2026, 3, 11) << QStringList{QStringLiteral("two")};
        QTest::newRow("two-day all-day, day 3") << twoDays << QDate(2026, 3, 12) << QStringList{};

        // A timed item from 23:30 that runs past midnight is listed on both days it touches.
        const QList<CalendarEvent> late{timed(QStringLiteral("late"), QStringLiteral("Party"), at(2026, 3, 10, 23, 30), 60)};
        QTest::newRow("23:30 to 00:30, first day") << late << QDate(2026, 3, 10) << QStringList{QStringLiteral("late")};
        QTest::newRow("23:30 to 00:30, second day") << late << QDate(2026, 3, 11) << QStringList{QStringLiteral("late")};

        // Coursework starting with its class is folded into that class, unless the class has
        // appleCalendar set, where both are listed.
        const CalendarEvent cls = timed(QStringLiteral("cls"), QStringLiteral("CS101 Lecture"), at(2026, 3, 10, 10), 60);
        const CalendarEvent quiz = coursework(QStringLiteral("quiz"), QStringLiteral("CS101 Quiz"), cls.start);
        QTest::newRow("a task inside its class is left out") << QList<CalendarEvent>{quiz, cls} << QDate(2026, 3, 10)
                                                             << QStringList{QStringLiteral("cls")};
        CalendarEvent localCls = cls;
        localCls.appleCalendar = true;
        QTest::newRow("a local class hosts no task") << QList<CalendarEvent>{quiz, localCls} << QDate(2026, 3, 10)
                                                     << QStringList{QStringLiteral("quiz"), QStringLiteral("cls")};
        // Items come back in start order, not input order: "a" at 9:00 precedes "b" at 14:00.
        QTest::newRow("sorted in the standard order")
            << QList<CalendarEvent>{timed(QStringLiteral("b"), QStringLiteral("B"), at(2026, 3, 10, 14), 60),
                                    timed(QStringLiteral("a"), QStringLiteral("A"), at(2026, 3, 10, 9), 60)}
            << QDate(2026, 3, 10) << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    }

    void dayItems()
    {
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(QDate, day);
        QFETCH(QStringList, ids);
        QCOMPARE(idsOf(calendarDayItems(day, events)), ids);
    }

    // A task keeps full orange before its start and drops to 0.22 opacity after it; a class past
    // its end at 11:00 fades its accent the same way.
    void fillOfAPastItemIsFaint()
    {
        const ViewColours c = ViewColours::from(lightPalette());
        const CalendarEvent task = coursework(QStringLiteral("t"), QStringLiteral("Essay"), at(2026, 3, 10, 9));
        QCOMPARE(itemFillColour(task, at(2026, 3, 10, 8), c), c.orange);
        QCOMPARE(itemFillColour(task, at(2026, 3, 10, 10), c), withOpacity(c.orange, 0.22));
        const CalendarEvent cls = timed(QStringLiteral("c"), QStringLiteral("Lab"), at(2026, 3, 10, 9), 60);
        QCOMPARE(itemFillColour(cls, at(2026, 3, 10, 11), c), withOpacity(c.accent, 0.22));
    }

    void viewNavigation()
    {
        // The lambda reads clock on every call, so the view's "now" stays at noon on 15 March.
        QDateTime clock = at(2026, 3, 15, 12);
        MonthCalendarView view([&] { return clock; });
        view.resize(700, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.month(), QDate(2026, 3, 1));
        QCOMPARE(view.selectedDay(), QDate(2026, 3, 15));
        QCOMPARE(view.header()->titleLabel()->text(), QStringLiteral("March 2026"));

        // Today on the month shown: no slide, today selected.
        view.selectDay(QDate(2026, 3, 3));
        view.header()->todayButton()->click();
        QVERIFY(!view.slider()->isSliding());
        QCOMPARE(view.selectedDay(), QDate(2026, 3, 15));

        // Going back to February starts a slide, selects the month's first day because today is
        // not in it, and disables Back at the window's first month.
        view.header()->backButton()->click();
        QCOMPARE(view.month(), QDate(2026, 2, 1));
        QVERIFY(!view.movingForward());
        QVERIFY(view.slider()->isSliding());
        QCOMPARE(view.selectedDay(), QDate(2026, 2, 1));
        QVERIFY(!view.header()->backButton()->isEnabled());

        // Five clicks from February reach July even though each click starts a slide, so clicks
        // count during a slide; Forward then turns off because 1 August is not loaded.
        for (int i = 0; i < 5; ++i)
            view.header()->forwardButton()->click();
        QCOMPARE(view.month(), QDate(2026, 7, 1));
        QVERIFY(!view.header()->forwardButton()->isEnabled());
        // A day past the window lists "Not loaded"; a loaded empty day "No events".
        view.selectDay(QDate(2026, 7, 20));
        QCOMPARE(view.dayList()->listModel().rowAt(0).text, QStringLiteral("Not loaded"));
        view.selectDay(QDate(2026, 7, 2));
        QCOMPARE(view.dayList()->listModel().rowAt(0).text, QStringLiteral("No events"));

        view.header()->todayButton()->click();
        QCOMPARE(view.month(), QDate(2026, 3, 1));
        QCOMPARE(view.selectedDay(), QDate(2026, 3, 15));
    }

    void menusFollowTheActions()
    {
        QDateTime clock = at(2026, 3, 15, 12);
        MonthCalendarView view([&] { return clock; });
        view.resize(700, 700);
        view.setEvents({timed(QStringLiteral("c"), QStringLiteral("Lab"), at(2026, 3, 15, 14), 60)});
        // Finds where the 15th is drawn: its index among the default-locale cells, made into a
        // rect from the grid's width and taken at its centre.
        const QPoint cell = monthCellRect(int(monthGridDays(QDate(2026, 3, 1)).indexOf(QDate(2026, 3, 15))),
                                          view.grid()->width())
                                .center()
                                .toPoint();
        // menuAt returns a menu the caller owns, or null; the unique_ptr deletes it and is tested
        // only for null. Neither no actions nor default actions offer a menu; setting canChange
        // makes one appear.
        QVERIFY(!std::unique_ptr<QMenu>(view.grid()->menuAt(cell)));
        CalendarItemActions actions;
        view.setActions(actions);
        QVERIFY(!std::unique_ptr<QMenu>(view.grid()->menuAt(cell)));
        actions.canChange = true;
        view.setActions(actions);
        QVERIFY(std::unique_ptr<QMenu>(view.grid()->menuAt(cell)));
    }

    void clickingARowSelectsTheItem()
    {
        QDateTime clock = at(2026, 3, 15, 12);
        MonthCalendarView view([&] { return clock; });
        view.resize(700, 700);
        view.setEvents({timed(QStringLiteral("c"), QStringLiteral("Lab"), at(2026, 3, 15, 14), 60)});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy selected(&view, &MonthCalendarView::itemSelected);
        EventListView *list = view.dayList();
        // Clicks the centre of the day list's first row; the list shows today, which holds the one
        // item, so itemSelected fires once with it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->listModel().index(0)).center());
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().value<CalendarEvent>().id, QStringLiteral("c"));
    }

    // The grid is a keyboard stop of its own: the arrows move the selected
    // day (into the next or last month while the header could turn there),
    // Return takes the keyboard to the day's items.
    void gridKeys_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QDate>("selected");
        QTest::addColumn<QDate>("month");
        QTest::newRow("right") << QDate(2026, 3, 15) << QList<int>{Qt::Key_Right} << QDate(2026, 3, 16) << QDate(2026, 3, 1);
        QTest::newRow("left") << QDate(2026, 3, 15) << QList<int>{Qt::Key_Left} << QDate(2026, 3, 14) << QDate(2026, 3, 1);
        QTest::newRow("down a week") << QDate(2026, 3, 15) << QList<int>{Qt::Key_Down} << QDate(2026, 3, 22)
                                     << QDate(2026, 3, 1);
        QTest::newRow("up a week") << QDate(2026, 3, 15) << QList<int>{Qt::Key_Up} << QDate(2026, 3, 8)
                                   << QDate(2026, 3, 1);
        // From 29 March, Down moves a week to 5 April, past the month's end, so the view turns to
        // April; Right then gives 6 April.
        QTest::newRow("into the next month") << QDate(2026, 3, 29) << QList<int>{Qt::Key_Down, Qt::Key_Right}
                                             << QDate(2026, 4, 6) << QDate(2026, 4, 1);
        QTest::newRow("into the last month") << QDate(2026, 3, 1) << QList<int>{Qt::Key_Left} << QDate(2026, 2, 28)
                                             << QDate(2026, 2, 1);
        // From 1 February, Left and Up would leave the loaded months, so selection and month stay
        // where they are.
        QTest::newRow("not before the loaded months") << QDate(2026, 2, 1) << QList<int>{Qt::Key_Left, Qt::Key_Up}
                                                      << QDate(2026, 2, 1) << QDate(2026, 2, 1);
    }

    void gridKeys()
    {
        QFETCH(QDate, from);
        QFETCH(QList<int>, keys);
        QFETCH(QDate, selected);
        QFETCH(QDate, month);
        QDateTime clock = at(2026, 3, 15, 12);
        MonthCalendarView view([&] { return clock; });
        // The one item sits on 6 April, so the row ending there also checks that Return makes it
        // the day list's current row.
        view.setEvents({timed(QStringLiteral("c"), QStringLiteral("Lab"), at(2026, 4, 6, 14), 60)});
        view.resize(700, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Key events only reach focus in the active window, so the test waits for activation
        // before typing.
        view.activateWindow();
        QTRY_VERIFY(view.isActiveWindow());
        // Showing an item an hour into the day selects that day and its month; the wait below lets
        // any slide finish before focus is set.
        view.showItem(timed(QStringLiteral("x"), QString(), from.startOfDay().addSecs(3600), 10));
        QCOMPARE(view.selectedDay(), from);
        QTRY_VERIFY(!view.slider()->isSliding());
        view.grid()->setFocus(Qt::TabFocusReason);
        QVERIFY(view.grid()->hasFocus());
        // Every widget the keyboard passes (the page that slides in, the
        // day's items) is read by its name.
        FocusTrail trail;
        // Each key goes to whichever widget has focus at that moment, since a sliding page can
        // take it between keys.
        for (const int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(view.selectedDay(), selected);
        QCOMPARE(view.month(), month);
        // The grid's own month must agree with the view's after the turn.
        QCOMPARE(view.grid()->month(), month);
        // The keyboard stays with the grid, through the slide to a new month.
        QTRY_VERIFY(view.grid()->hasFocus());

        QTest::keyClick(view.grid(), Qt::Key_Return);
        QVERIFY(view.dayList()->hasFocus());
        QVERIFY2(trail.allNamed(), qPrintable(trail.said()));
        if (selected == QDate(2026, 4, 6)) {
            QCOMPARE(view.dayList()->currentIndex().row(), 0);
            QCOMPARE(view.dayList()->listModel().eventAt(0)->id, QStringLiteral("c"));
        }
    }

    // A screen reader hears each day with its items, finds it where it is
    // drawn, and follows the keyboard's day.
    void gridAccessibleChildren()
    {
        QDateTime clock = at(2026, 12, 10, 12);
        MonthCalendarView view([&] { return clock; });
        view.setEvents({timed(QStringLiteral("a"), QStringLiteral("Lab"), at(2026, 12, 17, 9), 60),
                        timed(QStringLiteral("b"), QStringLiteral("Lecture"), at(2026, 12, 17, 11), 60),
                        timed(QStringLiteral("c"), QStringLiteral("Seminar"), at(2026, 12, 17, 14), 60),
                        timed(QStringLiteral("d"), QStringLiteral("Tutorial"), at(2026, 12, 18, 9), 60)});
        view.resize(700, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        MonthGrid *grid = view.grid();
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::List);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("December 2026"));
        // December 2026 has 31 accessible children, one per day; the leading blank cells have
        // none, so child i is day i + 1.
        QCOMPARE(table->childCount(), 31);
        QVERIFY(table->state().focusable);

        const QList<std::optional<QDate>> cells = grid->cells();
        const struct {
            QDate day;
            QString name;
        } expected[] = {{QDate(2026, 12, 17), QStringLiteral("Thursday, Dec 17, 3 items")},
                        {QDate(2026, 12, 18), QStringLiteral("Friday, Dec 18, 1 item")},
                        {QDate(2026, 12, 1), QStringLiteral("Tuesday, Dec 1, no items")}};
        for (const auto &[day, name] : expected) {
            QAccessibleInterface *cell = table->child(day.day() - 1);
            QVERIFY(cell);
            QCOMPARE(cell->role(), QAccessible::ListItem);
            QCOMPARE(cell->text(QAccessible::Name), name);
            QCOMPARE(cell->parent(), table);
            QCOMPARE(table->indexOfChild(cell), day.day() - 1);
            // cells() still includes the leading blanks, so indexOf gives the drawn position,
            // unlike the child index.
            const QRect drawn = monthCellRect(int(cells.indexOf(day)), grid->width()).toAlignedRect();
            // Accessible rects are in global coordinates, so the drawn rect is mapped from the
            // grid; childAt takes global coordinates too.
            QCOMPARE(cell->rect(), QRect(grid->mapToGlobal(drawn.topLeft()), drawn.size()));
            QCOMPARE(table->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
        }
        // A press on the 18th selects it, as a click would.
        QAccessibleInterface *eighteenth = table->child(17);
        // The press action selects the day as a click would, and of the two neighbours only the
        // 18th then reports selected.
        eighteenth->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(view.selectedDay(), QDate(2026, 12, 18));
        QVERIFY(eighteenth->state().selected);
        QVERIFY(!table->child(16)->state().selected);
        view.activateWindow();
        QTRY_VERIFY(view.isActiveWindow());
        grid->setFocus();
        // Left from the 18th moves the keyboard's day to the 17th, child 16, and the accessible
        // focus follows it.
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(table->focusChild(), table->child(16));
        QVERIFY(table->child(16)->state().focused);
        QVERIFY(grid->grab().save(screenshotPath(QStringLiteral("month-grid-focused-day.png"))));
    }

    void screenshot()
    {
        QDateTime clock = at(2026, 3, 10, 9, 20);
        QList<CalendarEvent> events;
        // Items go on every third day from the 1st with d % 6 of them, so days alternate between
        // one item (1, 7, 13, …) and four (4, 10, 16, …); the second item of a day gets its own
        // colour and the third becomes a task.
        for (int d = 1; d <= 31; d += 3) {
            for (int k = 0; k < d % 6; ++k) {
                CalendarEvent e = timed(QStringLiteral("e%1-%2").arg(d).arg(k), QStringLiteral("MATH 2410A Lecture"),
                                        at(2026, 3, d, 8 + 2 * k), 60);
                if (k == 1)
                    e.eventColour = QStringLiteral("#33b679");
                if (k == 2) {
                    e.calendarName.reset();
                    e.isFree = true;
                }
                events << e;
            }
        }
        // The 10th also gets a class, a quiz at the class's start, a lab starting before the
        // clock's 9:20 and a two-day trip, so that day holds more than four items.
        CalendarEvent cls = timed(QStringLiteral("cls"), QStringLiteral("CS101 Lecture"), at(2026, 3, 10, 10), 90);
        cls.eventColour = QStringLiteral("#5484ed");
        cls.location = QStringLiteral("Hall 1");
        events << cls << coursework(QStringLiteral("q"), QStringLiteral("CS101 Quiz: Unit 3"), cls.start)
               << timed(QStringLiteral("past"), QStringLiteral("BIO 12 Lab"), at(2026, 3, 10, 7), 90)
               << allDay(QStringLiteral("trip"), QStringLiteral("Field trip"), QDate(2026, 3, 10), 2);
        // Each palette gets a fresh view; autofill paints the palette's window colour so the grab
        // shows it.
        for (const auto &[palette, file] : {std::pair{lightPalette(), QStringLiteral("month-view.png")},
                                            std::pair{darkPalette(), QStringLiteral("month-view-dark.png")}}) {
            MonthCalendarView view([&] { return clock; });
            view.setPalette(palette);
            view.setAutoFillBackground(true);
            view.setEvents(events);
            view.resize(640, 760);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QVERIFY(view.grab().save(screenshotPath(file)));
        }
    }

    // The page arrows read as enabled while they turn the page and look
    // disabled where the fetch window ends, on a light and a dark palette.
    void thePageArrowsShowWhetherTheyAct_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QString>("shot");
        QTest::newRow("light") << lightPalette() << "month-arrows-light.png";
        QTest::newRow("dark") << darkPalette() << "month-arrows-dark.png";
    }

    void thePageArrowsShowWhetherTheyAct()
    {
        QFETCH(QPalette, palette);
        QFETCH(QString, shot);
        const QColor window = palette.color(QPalette::Window);
        // The enabled arrow colour must reach 4.5:1 contrast against the window, and the disabled
        // one must stay under 3:1.
        QVERIFY(contrastRatio(pageArrowColour(palette, true), window) >= 4.5);
        QVERIFY(contrastRatio(pageArrowColour(palette, false), window) < 3.0);

        CalendarHeader header(monthPages());
        header.setPalette(palette);
        header.setAutoFillBackground(true);
        header.resize(400, 44);
        // With now in March and February shown, the header is on the window's first month, so only
        // Forward is enabled.
        header.showPage(QDate(2026, 2, 1), at(2026, 3, 15, 9)); // the first month: no way back
        QVERIFY(!header.backButton()->isEnabled());
        QVERIFY(header.forwardButton()->isEnabled());
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        const QImage image = header.grab().toImage();
        // The strongest contrast drawn inside each arrow's button.
        const auto strongest = [&](const QWidget *button) {
            // best starts at 1, the lowest ratio possible, and keeps the highest found over every
            // pixel of the button. Widget coordinates are scaled by image size over widget size
            // because the grab can hold more pixels than the widget; at a device pixel ratio of 2,
            // x = 10 reads pixel 20.
            double best = 1;
            const QRect r(button->mapTo(&header, QPoint(0, 0)), button->size());
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    best = std::max(best, contrastRatio(image.pixelColor(x * image.width() / header.width(),
                                                                         y * image.height() / header.height()),
                                                        window));
            return best;
        };
        // The drawn pixels, not just the chosen colours, must meet the same limits; on failure the
        // message shows the measured ratio.
        QVERIFY2(strongest(header.forwardButton()) >= 4.5, qPrintable(QString::number(strongest(header.forwardButton()))));
        QVERIFY2(strongest(header.backButton()) < 3.0, qPrintable(QString::number(strongest(header.backButton()))));
        QVERIFY(image.save(screenshotPath(shot)));
    }
};

QTEST_MAIN(TestMonthView)
#include "test_monthview.moc"
