// The medium and large families' lists: what fits their line budgets, what
// is left out, the notes that count the rest, and the day headings.
#include "common/TestEnvironment.h"

#include "WidgetFixtures.h"

#include "Tessaly/core/FamilyModels.h"

#include <QTest>

using namespace tessaly;
using namespace widgettest;

namespace {

// Ids in list order, so comparisons also check the order.
QStringList ids(const QList<CalendarEvent> &items)
{
    QStringList list;
    for (const CalendarEvent &item : items)
        list << item.id;
    return list;
}

// `count` all-day tasks (cost 1) on day `days`.
QList<CalendarEvent> tasksOn(int count, int days, const QString &prefix)
{
    QList<CalendarEvent> items;
    // Each task is named prefix plus its index, for example "t0" to "t4" for five tasks.
    for (int i = 0; i < count; ++i)
        items << allDay(prefix + QString::number(i), QStringLiteral("Reading %1").arg(i), days);
    return items;
}

// `count` classes (cost 2 while they have not ended) on day `days`, from 12:00.
QList<CalendarEvent> classesOn(int count, int days, const QString &prefix)
{
    QList<CalendarEvent> items;
    // Class i runs from 12+i:00 to 12+i:50, for example 15:00–15:50 for i = 3; the times go in as
    // HH:mm strings because that is what timed takes.
    for (int i = 0; i < count; ++i)
        items << timed(prefix + QString::number(i), QStringLiteral("Class %1").arg(i),
                       QTime(12 + i, 0).toString(QStringLiteral("HH:mm")), QTime(12 + i, 50).toString(QStringLiteral("HH:mm")),
                       days);
    return items;
}

// What the large rows are, one letter each: h header, e event, x empty, m more.
QString shape(const QList<Row> &rows)
{
    QString text;
    for (const Row &row : rows)
        text += QStringLiteral("hexm")[int(row.value.index())];
    return text;
}

} // namespace

// RowLayout has to be registered so that it can be a QTest column and be read back by QFETCH.
Q_DECLARE_METATYPE(tessaly::RowLayout)

class TestWidgetFamilies : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private Q_SLOTS:
    void init()
    {
        // The default locale is set again before each test so that headings such as "Monday, Mar
        // 2" come out in English.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }

    void mediumBudget_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<qsizetype>("more");
        QTest::addColumn<QStringList>("tomorrowShown");
        QTest::addColumn<qsizetype>("moreTomorrow");
        QTest::addColumn<RowLayout>("layout");

        const QList<CalendarEvent> five = tasksOn(5, 0, "t");
        const QStringList fiveIDs = ids(five);
        // Five tasks leave room for tomorrow's one task; with two tomorrow tasks that section is
        // not shown and both are counted in moreTomorrow.
        QTest::newRow("five tasks and one tomorrow") << five + tasksOn(1, 1, "n") << fiveIDs << qsizetype(0)
                                                     << QStringList{"n0"} << qsizetype(0) << RowLayout::DetailLine;
        QTest::newRow("five tasks and two tomorrow: no Tomorrow") << five + tasksOn(2, 1, "n") << fiveIDs << qsizetype(0)
                                                                  << QStringList() << qsizetype(2)
                                                                  << RowLayout::DetailLine;
        const QList<CalendarEvent> seven = tasksOn(7, 0, "t");
        QTest::newRow("seven tasks") << seven << ids(seven) << qsizetype(0) << QStringList() << qsizetype(0)
                                     << RowLayout::DetailLine;
        const QList<CalendarEvent> threeAndTask = classesOn(3, 0, "c") + QList{allDay("t", "Essay")};
        QTest::newRow("three classes and a task") << threeAndTask << ids(threeAndTask) << qsizetype(0) << QStringList()
                                                  << qsizetype(0) << RowLayout::DetailLine;
        const QList<CalendarEvent> four = classesOn(4, 0, "c");
        // Four classes at two lines each do not all fit: the first three are shown, the fourth
        // goes into moreToday, and tomorrow's task is neither shown nor counted.
        QTest::newRow("four classes: +1 more, no tomorrow") << four + tasksOn(1, 1, "n") << ids(four.mid(0, 3))
                                                            << qsizetype(1) << QStringList() << qsizetype(0)
                                                            << RowLayout::DetailLine;
        const QList<CalendarEvent> tomorrow = classesOn(4, 1, "n");
        // With nothing today, tomorrow's four classes get two lines each: two are shown and the
        // other two are counted.
        QTest::newRow("nothing today: tomorrow from line 2") << tomorrow << QStringList() << qsizetype(0)
                                                             << QStringList{"n0", "n1"} << qsizetype(2)
                                                             << RowLayout::DetailLine;
        // A single item with nothing after it takes the OwnLine layout; anything for tomorrow
        // switches it to DetailLine.
        QTest::newRow("one item, nothing tomorrow: ownLine") << classesOn(1, 0, "c") << QStringList{"c0"} << qsizetype(0)
                                                             << QStringList() << qsizetype(0) << RowLayout::OwnLine;
        QTest::newRow("one item and one tomorrow: detailLine") << classesOn(1, 0, "c") + tasksOn(1, 1, "n")
                                                               << QStringList{"c0"} << qsizetype(0) << QStringList{"n0"}
                                                               << qsizetype(0) << RowLayout::DetailLine;
        // The timed quiz shares the lecture's course code and start, so it counts as part of the
        // lecture's line and is not listed; the all-day reading with the same code is listed on
        // its own.
        QTest::newRow("an attached task is a line of its class")
            << QList<CalendarEvent>{timed("c", "MUSC-424 Lecture", "12:00", "13:00"),
                                    timedTask("q", "MUSC-424 Quiz: Unit 1", "12:00"),
                                    allDay("a", "MUSC-424 Reading: Ch. 1")}
            << QStringList{"c", "a"} << qsizetype(0) << QStringList() << qsizetype(0) << RowLayout::DetailLine;
        CalendarEvent done = timed("d", "Done", "12:00", "13:00");
        done.completed = true;
        // At 10:00 the 08:00–09:00 item has ended and "Done" is marked completed, so neither is
        // listed.
        QTest::newRow("ended and completed items are not listed")
            << QList<CalendarEvent>{timed("gone", "Gone", "08:00", "09:00"), done} << QStringList() << qsizetype(0)
            << QStringList() << qsizetype(0) << RowLayout::DetailLine;
        CalendarEvent night = timed("night", "Night shoot", "22:00", "23:00");
        // The end is moved to 02:00 the next day, so the item is listed both today and tomorrow.
        night.end = at("02:00", 1).toUTC();
        QTest::newRow("across midnight, on both days")
            << QList<CalendarEvent>{night}
            << QStringList{"night"} << qsizetype(0) << QStringList{"night"} << qsizetype(0) << RowLayout::DetailLine;
    }

    void mediumBudget()
    {
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(QStringList, shown);
        QFETCH(qsizetype, more);
        QFETCH(QStringList, tomorrowShown);
        QFETCH(qsizetype, moreTomorrow);
        QFETCH(RowLayout, layout);
        // Every row is built at 10:00 Berlin time on March 2.
        const MediumModel model = mediumModel(entry(at("10:00"), events), berlin);
        QCOMPARE(ids(model.shown), shown);
        QCOMPARE(model.moreToday(), more);
        QCOMPARE(ids(model.tomorrowShown), tomorrowShown);
        QCOMPARE(model.moreTomorrow(), moreTomorrow);
        QCOMPARE(model.layout, layout);
    }

    void mediumOfNothing()
    {
        const MediumModel model = mediumModel(entry(at("10:00"), {}), berlin);
        // With no events the heading is still the date, and nothing is listed for tomorrow.
        QCOMPARE(model.heading, QStringLiteral("Monday, Mar 2"));
        QVERIFY(model.nothingToday());
        QVERIFY(model.tomorrowShown.isEmpty());
    }

    void largeTrim_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<qsizetype>("moreCount");
        QTest::addColumn<QString>("moreID");

        QList<CalendarEvent> week;
        for (int day = 0; day < 5; ++day)
            week += classesOn(1, day, QStringLiteral("d%1-").arg(day));
        // Five days, each with a header and one class, and no More row.
        QTest::newRow("one class a day: 19 lines, uncut") << week << "hehehehehe" << qsizetype(0) << "";

        const QList<CalendarEvent> cut = classesOn(1, 0, "a") + classesOn(1, 1, "b") + classesOn(6, 2, "c")
            + classesOn(2, 3, "d") + classesOn(1, 4, "e");
        // Day 2's six classes are cut after the fifth: the More row counts one and names c5, and
        // days 3 and 4 get no rows at all.
        QTest::newRow("a cut in day 3") << cut << "hehehee" "eeem" << qsizetype(1) << "c5";

        const QList<CalendarEvent> headerOnly = classesOn(1, 0, "a") + classesOn(1, 1, "b") + classesOn(3, 2, "c")
            + tasksOn(1, 2, "t") + classesOn(1, 3, "d");
        // After day 2's three classes and its task, the next day gets neither a header nor a More
        // row.
        QTest::newRow("day 4's header fits, its item not") << headerOnly << "hehe" "heeee" << qsizetype(0) << "";

        // Seven classes fill today, tomorrow shows a header with an empty row, and the class two
        // days ahead gets no rows.
        QTest::newRow("the list ends at an empty row") << classesOn(7, 0, "a") + classesOn(1, 2, "c")
                                                       << "heeeeeee" "hx" << qsizetype(0) << "";
        // With no events every one of the five days shows a header followed by an empty row.
        QTest::newRow("nothing at all") << QList<CalendarEvent>() << "hxhxhxhxhx" << qsizetype(0) << "";
    }

    void largeTrim()
    {
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(QString, shape);
        QFETCH(qsizetype, moreCount);
        QFETCH(QString, moreID);
        const QList<Row> rows = largeRows(entry(at("08:00"), events), berlin);
        QCOMPARE(::shape(rows), shape);
        if (moreCount) {
            // Read only when a count is expected; std::get throws if the last row is not a More
            // row.
            const auto &more = std::get<Row::More>(rows.last().value);
            QCOMPARE(more.count, moreCount);
            QCOMPARE(more.firstHiddenID, std::optional<QString>(moreID));
        }
    }

    void largeCostsAndDays()
    {
        CalendarEvent done = timed("done", "Done", "12:00", "13:00");
        done.completed = true;
        const CalendarEvent quiz = timedTask("q", "MUSC-424 Quiz: Unit 1", "14:00");
        const CalendarEvent cls = timed("c", "MUSC-424 Lecture", "14:00", "15:00");
        const CalendarEntry e = entry(at("08:00"), {done, cls, quiz});
        // In the large list a completed item is still a row and costs one line.
        QCOMPARE(lineCost(Row{Row::Event{done, at("00:00")}}, e), 1);
        // The lecture costs 3, one more than a class on its own, because the quiz at its start is
        // attached to it.
        QCOMPARE(lineCost(Row{Row::Event{cls, at("00:00")}}, e), 3);
        // The attached task is no row of its own.
        QCOMPARE(shape(buildRows(e, largeDays(e.date, berlin), true, berlin)), QStringLiteral("heehxhxhxhx"));
    }

    void headings()
    {
        const QList<QDateTime> days = largeDays(at("08:00"), berlin);
        // Only the first two days are prefixed with Today or Tomorrow; later days show just the
        // date.
        QCOMPARE(dayTitle(days[0], at("08:00")), QStringLiteral("Today · Monday, Mar 2"));
        QCOMPARE(dayTitle(days[1], at("08:00")), QStringLiteral("Tomorrow · Tuesday, Mar 3"));
        QCOMPARE(dayTitle(days[2], at("08:00")), QStringLiteral("Wednesday, Mar 4"));
    }

    void identifiers()
    {
        CalendarEvent night = timed("n:1", "Night", "22:00", "23:00");
        night.end = at("02:00", 1).toUTC();
        const QList<QDateTime> days = largeDays(at("08:00"), berlin);
        const Row first{Row::Event{night, days[0]}};
        const Row second{Row::Event{night, days[1]}};
        QVERIFY(first.identifier() != second.identifier());
        // An event row's id joins "e", the event id and its day's start in seconds, so the same
        // event on two days gets two different ids.
        QCOMPARE(first.identifier(), QStringLiteral("en:1-%1.0").arg(days[0].toSecsSinceEpoch()));
        QCOMPARE((Row{Row::Header{days[0], true}}.identifier()), QStringLiteral("h%1.0").arg(days[0].toSecsSinceEpoch()));
        QCOMPARE((Row{Row::Empty{days[1]}}.identifier()), QStringLiteral("x%1.0").arg(days[1].toSecsSinceEpoch()));
        QCOMPARE((Row{Row::More{2, std::nullopt}}.identifier()), QStringLiteral("more"));
        // Whole seconds plus milliseconds as a fraction: 1500 ms gives "1.5", and a day's start
        // gives "x.0".
        QCOMPARE(secondsText(QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC)), QStringLiteral("1.5"));
    }

    void aWeekAcrossTheSpringForward()
    {
        // March 29, 2026 is the spring-forward day in Berlin: the days are local midnights, and
        // the offset moves from +01:00 to +02:00 from March 30 on.
        const QList<QDateTime> days = largeDays(QDateTime(QDate(2026, 3, 27), QTime(8, 0), berlin), berlin);
        QCOMPARE(days.size(), 5);
        QStringList texts;
        for (const QDateTime &day : days)
            texts << day.toString(Qt::ISODate);
        QCOMPARE(texts, (QStringList{"2026-03-27T00:00:00+01:00", "2026-03-28T00:00:00+01:00", "2026-03-29T00:00:00+01:00",
                                     "2026-03-30T00:00:00+02:00", "2026-03-31T00:00:00+02:00"}));
    }
};

QTEST_GUILESS_MAIN(TestWidgetFamilies)
#include "test_widget_families.moc"
