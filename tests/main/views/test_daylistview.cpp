#include "ViewFixtures.h"

#include "Vandrel/main/views/CountdownTicker.h"
#include "Vandrel/main/views/DayList.h"
#include "Vandrel/main/views/EventListView.h"
#include "common/SampleItems.h"
#include "common/TestEnvironment.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace vandrel;
using namespace vandrel::views;
using namespace view_fixtures;

Q_DECLARE_METATYPE(vandrel::CalendarEvent)

namespace {

// A list view at a clock the test moves.
struct ListFixture {
    QDateTime clock = at(2026, 11, 20, 9, 20);
    EventListView view;
    QList<CalendarEvent> events;

    explicit ListFixture(QList<CalendarEvent> items) : events(std::move(items))
    {
        view.setClock([this] { return clock; });
        view.setPalette(lightPalette());
        view.resize(640, 700);
        view.setDayList(buildDayList(upcomingEvents(events, clock), clock));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.doItemsLayout();
    }

    int rowOf(const QString &id) const { return view.listModel().list().rowOf(id); }
    QRect rectOf(const QString &id) const { return view.visualRect(view.listModel().index(rowOf(id))); }
};


QList<CalendarEvent> classWithTasks()
{
    CalendarEvent cls = timed(QStringLiteral("cls"), QStringLiteral("CS101 Lecture"), at(2026, 11, 20, 10), 90);
    cls.eventColour = QStringLiteral("#5484ed");
    cls.location = QStringLiteral("Hall 1");
    return {cls, coursework(QStringLiteral("quiz"), QStringLiteral("CS101 Quiz: Unit 3"), cls.start),
            coursework(QStringLiteral("read"), QStringLiteral("CS101 Reading: Ch. 2"), cls.start),
            timed(QStringLiteral("later"), QStringLiteral("Choir"), at(2026, 11, 21, 18), 60, QStringLiteral("Choir"))};
}

} // namespace

class TestDayListView : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setPalette(lightPalette());
    }

    // A selected item's row comes to within one row height of the centre.
    void selectionScrollsToTheCentre_data()
    {
        QTest::addColumn<int>("pick"); // which sample item, by position in the upcoming order
        QTest::newRow("far down") << 1500;
        QTest::newRow("middle") << 700;
        QTest::newRow("back near the top") << 40;
    }

    void selectionScrollsToTheCentre()
    {
        QFETCH(int, pick);
        ListFixture f(testing_support::sampleItems(2000));
        const QList<CalendarEvent> upcoming = upcomingEvents(f.events, f.clock);
        const CalendarEvent &target = upcoming.at(pick);
        // Start at the other end so that every case must move.
        f.view.verticalScrollBar()->setValue(pick > 1000 ? 0 : f.view.verticalScrollBar()->maximum());

        f.view.setSelectedID(target.id);
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(f.rectOf(target.id).center().y() - f.view.viewport()->height() / 2)
                                     <= f.rectOf(target.id).height(),
                                 3000);
    }

    void selectionOfNothingOrAnUnknownIDStaysPut()
    {
        ListFixture f(testing_support::sampleItems(300));
        f.view.verticalScrollBar()->setValue(400);
        f.view.setSelectedID(QStringLiteral("no-such-item"));
        QTest::qWait(600);
        QCOMPARE(f.view.verticalScrollBar()->value(), 400);
        f.view.setSelectedID(std::nullopt);
        QTest::qWait(600);
        QCOMPARE(f.view.verticalScrollBar()->value(), 400);
    }

    // The keyboard's row deleted: its neighbour (the row that takes its
    // place) is current and selected, and Down goes on from there rather
    // than from the top.
    void aDeletedRowLeavesItsNeighbourCurrent_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("current"); // an item's id, or "" for the row now in its place
        QTest::newRow("in the middle of its day") << "b" << "c";
        QTest::newRow("last of its day") << "c" << "";
    }

    void aDeletedRowLeavesItsNeighbourCurrent()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, current);
        const QList<CalendarEvent> items = {timed(QStringLiteral("a"), QStringLiteral("Lab"), at(2026, 11, 21, 9), 60),
                                            timed(QStringLiteral("b"), QStringLiteral("Lecture"), at(2026, 11, 21, 11), 60),
                                            timed(QStringLiteral("c"), QStringLiteral("Seminar"), at(2026, 11, 21, 14), 60)};
        ListFixture f(items);
        f.view.setFocus();
        const int row = f.rowOf(deleted);
        f.view.setCurrentIndex(f.view.listModel().index(row));
        QList<CalendarEvent> left = items;
        left.removeIf([&](const CalendarEvent &item) { return item.id == deleted; });
        // The selection was on the deleted item: it goes with the keyboard.
        f.view.setSelectedID(deleted);
        QSignalSpy moved(&f.view, &EventListView::currentItemMoved);
        f.view.setDayList(buildDayList(upcomingEvents(left, f.clock), f.clock));
        const int expected = current.isEmpty() ? row : f.rowOf(current);
        QCOMPARE(f.view.currentIndex().row(), expected);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first().first().value<std::optional<QString>>(),
                 current.isEmpty() ? std::nullopt : std::optional<QString>(current));
        QTest::keyClick(&f.view, Qt::Key_Down);
        QCOMPARE(f.view.currentIndex().row(), expected + 1);
    }

    // A click on a task line opens the task; anywhere else on the row, the row's item.
    void clicks()
    {
        ListFixture f(classWithTasks());
        QSignalSpy items(&f.view, &EventListView::itemClicked);
        QSignalSpy tasks(&f.view, &EventListView::taskClicked);
        const int row = f.rowOf(QStringLiteral("cls"));
        const RowGeometry g = f.view.rowGeometry(row);
        QCOMPARE(g.topicLines.size(), 2);

        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, g.topicLines[1].center().toPoint());
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().first().value<CalendarEvent>().id, QStringLiteral("read"));
        QCOMPARE(items.size(), 0);

        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, g.timeText.center().toPoint());
        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, g.title.center().toPoint());
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.last().first().value<CalendarEvent>().id, QStringLiteral("cls"));
        QCOMPARE(tasks.size(), 1);

        // Headings and empty days take no click.
        QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.view.visualRect(f.view.listModel().index(0)).center());
        QCOMPARE(items.size() + tasks.size(), 3);
    }

    // The task attached to the class has no row; the class shows it.
    void attachedTaskHasNoRow()
    {
        ListFixture f(classWithTasks());
        QCOMPARE(f.rowOf(QStringLiteral("quiz")), -1);
        QVERIFY(f.rowOf(QStringLiteral("cls")) >= 0);
    }

    void menus_data()
    {
        QTest::addColumn<bool>("withActions");
        QTest::addColumn<bool>("canChange");
        QTest::addColumn<bool>("itemMenu");
        QTest::addColumn<bool>("dayMenu");
        QTest::newRow("no actions: no menus") << false << false << false << false;
        QTest::newRow("signed out: item menus only") << true << false << true << false;
        QTest::newRow("allowed: both") << true << true << true << true;
    }

    void menus()
    {
        QFETCH(bool, withActions);
        QFETCH(bool, canChange);
        QFETCH(bool, itemMenu);
        QFETCH(bool, dayMenu);
        ListFixture f(classWithTasks());
        QList<QDateTime> newDays;
        if (withActions) {
            CalendarItemActions actions;
            actions.canChange = canChange;
            actions.newItem = [&](const QDateTime &day) { newDays << day; };
            f.view.setActions(actions);
        }
        const auto menuOn = [&](int row) {
            std::unique_ptr<QMenu> menu(f.view.menuAt(f.view.visualRect(f.view.listModel().index(row)).center()));
            return menu;
        };
        QCOMPARE(bool(menuOn(f.rowOf(QStringLiteral("cls")))), itemMenu);
        QCOMPARE(bool(menuOn(0)), dayMenu); // today's heading

        // An empty day's menu starts a new item on that day.
        int empty = -1;
        for (int i = 0; i < f.view.listModel().rowCount() && empty < 0; ++i) {
            if (f.view.listModel().rowAt(i).kind == DayListRow::Kind::Empty)
                empty = i;
        }
        auto menu = menuOn(empty);
        QCOMPARE(bool(menu), dayMenu);
        if (menu) {
            menu->actions().first()->trigger();
            QCOMPARE(newDays, QList<QDateTime>{f.view.listModel().rowAt(empty).dayStart});
        }
    }

    // One ticker per list, woken at the earliest change of a visible row.
    void tickerWakesAtTheEarliestChange()
    {
        ListFixture f(classWithTasks()); // the class at 10:00; now 9:20
        f.view.viewport()->repaint();
        // 40 minutes before the start a live timer shows: the next second.
        QCOMPARE(f.view.ticker()->armedFor(), f.clock.addSecs(1));

        f.clock = at(2026, 11, 20, 7, 30); // 2h 30m before: nothing shows until 8:00
        f.view.viewport()->repaint();
        QCOMPARE(f.view.ticker()->armedFor(), at(2026, 11, 20, 8, 0));
    }

    // Rows lose their lines when they turn past; the list lays itself out again.
    void rowsShrinkWhenTheyTurnPast()
    {
        ListFixture f(classWithTasks());
        const int before = f.rectOf(QStringLiteral("cls")).height();
        QCOMPARE(f.view.reshapeAt(), at(2026, 11, 20, 10, 0)); // its tasks turn past at their start
        f.clock = at(2026, 11, 20, 11, 45);
        f.view.doItemsLayout();
        QVERIFY(f.rectOf(QStringLiteral("cls")).height() < before);
        QCOMPARE(f.view.reshapeAt(), at(2026, 11, 21, 19, 0)); // the choir's end
    }

    void screenshot()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QList<CalendarEvent> events = classWithTasks();
        CalendarEvent past = timed(QStringLiteral("past"), QStringLiteral("BIO 12 Lab"), at(2026, 11, 20, 7, 30), 90,
                                   QStringLiteral("Biology"));
        past.location = QStringLiteral("Lab 2");
        events << past << allDay(QStringLiteral("trip"), QStringLiteral("Field trip"), QDate(2026, 11, 21), 2)
               << timed(QStringLiteral("run"), QStringLiteral("HIST210 Seminar"), at(2026, 11, 20, 9), 50);
        CalendarEvent done = coursework(QStringLiteral("done"), QStringLiteral("CS101 Essay: draft"), at(2026, 11, 20, 16));
        done.completed = true;
        events << done;
        for (const auto &[palette, file] : {std::pair{lightPalette(), QStringLiteral("day-list.png")},
                                            std::pair{darkPalette(), QStringLiteral("day-list-dark.png")}}) {
            ListFixture f(events);
            f.view.setPalette(palette);
            f.view.setAutoFillBackground(true);
            f.view.setSelectedID(QStringLiteral("run"));
            f.view.resize(620, 600);
            const QImage shot = f.view.grab().toImage();
            QVERIFY(shot.save(screenshotPath(file)));
        }
    }
};

QTEST_MAIN(TestDayListView)
#include "test_daylistview.moc"
