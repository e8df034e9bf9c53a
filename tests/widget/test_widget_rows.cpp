// The widget's rows and the small family, as plain values: countdowns decided
// at the entry's date with their minutes from the wall clock, colours, time
// lines, line costs and the small family's card and bottom line.
#include "common/TestEnvironment.h"

#include "WidgetFixtures.h"

#include "Tessaly/core/FamilyModels.h"
#include "Tessaly/core/RowModel.h"
#include "Vandrel/data/model/TitleParsing.h"
#include "common/SampleItems.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/data/texts/ItemTexts.h"

#include <QTest>

using namespace tessaly;
using namespace widgettest;

namespace {

// Builds the 10:00–11:00 class "c" that most tests use. With withPlace false the location stays
// unset, so a running row has no room to show and falls back to "until 11:00".
CalendarEvent lecture(bool withPlace = true)
{
    CalendarEvent e = timed("c", "Lecture", "10:00", "11:00");
    if (withPlace)
        e.location = QStringLiteral("Room 4");
    return e;
}

using Kind = CountdownSlot::Kind;

} // namespace

// Registered as metatypes so QTest data columns and QFETCH can carry the countdown kind and the
// row layout.
Q_DECLARE_METATYPE(tessaly::CountdownSlot::Kind)
Q_DECLARE_METATYPE(tessaly::RowLayout)

class TestWidgetRows : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private Q_SLOTS:
    void init()
    {
        // QtTest calls init before every test function and every data row, so the en_US default
        // comes back after timeLines or compactLines set another locale; without it a later row
        // would read times in en_GB.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }

    void countdownAroundAClass_data()
    {
        // For the StartTime row, label and text are empty, because that kind shows the start time
        // itself rather than a counted text.
        QTest::addColumn<int>("secondsBefore");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        // Exactly two hours before the start still counts down in hours and minutes.
        QTest::newRow("7,200 s") << 7200 << Kind::Duration << "starts in" << "2h 0m";
        // One second past two hours switches to showing the start time.
        QTest::newRow("7,201 s: the start time") << 7201 << Kind::StartTime << "" << "";
        // On the minute schedule of the start, 3,601 s before reads what 3,660 s read.
        QTest::newRow("3,601 s") << 3601 << Kind::Duration << "starts in" << "1h 1m";
        // An hour or less before the start is a live timer in h:mm:ss.
        QTest::newRow("3,600 s: a live timer") << 3600 << Kind::LiveTimer << "starts in" << "1:00:00";
        // -1800 puts the entry 30 minutes after the 10:00 start, so the label turns to "ends in"
        // and the timer reads the 30 minutes left until 11:00.
        QTest::newRow("running") << -1800 << Kind::LiveTimer << "ends in" << "0:30:00";
    }

    void countdownAroundAClass()
    {
        QFETCH(int, secondsBefore);
        QFETCH(Kind, kind);
        QFETCH(QString, label);
        QFETCH(QString, text);
        const CalendarEvent item = lecture();
        // The entry's date is secondsBefore ahead of the start, and the row's countdown kind is
        // decided at that moment.
        const CalendarEntry e = entry(item.start.addSecs(-secondsBefore), {item});
        const RowModel row = itemRowModel(item, RowLayout::Inline, e, RenderingMode::FullColour);
        QCOMPARE(row.countdown.kind, kind);
        QCOMPARE(row.countdown.label, label);
        // A start-time row is compared with the short start time and painted Secondary. Every
        // counting kind is painted Accent.
        if (kind == Kind::StartTime) {
            QCOMPARE(row.countdown.text, widgetShortTime(item.start));
            QCOMPARE(row.countdown.paint.role, Paint::Role::Secondary);
        } else {
            // The entry date and the wall clock are passed as the same moment here;
            // durationMinutesFollowTheWallClock moves them apart.
            QCOMPARE(countdownText(row.countdown, item, e.date, e.date), text);
            QCOMPARE(row.countdown.paint.role, Paint::Role::Accent);
        }
    }

    void durationMinutesFollowTheWallClock_data()
    {
        QTest::addColumn<QString>("wall");
        QTest::addColumn<QString>("text");
        // The entry is made at 08:00, two hours before 10:00, so the row is a Duration for every
        // wall time in this table.
        QTest::newRow("at the entry") << "08:00" << "2h 0m";
        // At 08:29, 91 minutes remain, which reads 1h 31m.
        QTest::newRow("29 minutes later") << "08:29" << "1h 31m";
        // Without the entry of the live-timer mark, minutes stay minutes.
        QTest::newRow("past the live-timer mark") << "09:59" << "1m";
    }

    void durationMinutesFollowTheWallClock()
    {
        QFETCH(QString, wall);
        QFETCH(QString, text);
        const CalendarEvent item = lecture();
        // The entry is fixed at 08:00; only the wall clock given to countdownText changes from row
        // to row.
        const CalendarEntry e = entry(at("08:00"), {item});
        const RowModel row = itemRowModel(item, RowLayout::DetailLine, e, RenderingMode::FullColour);
        QCOMPARE(row.countdown.kind, Kind::Duration);
        // Past the live-timer mark the entry's decision holds until the next entry.
        QCOMPARE(countdownText(row.countdown, item, e.date, at(wall)), text);
    }

    void liveTimerText_data()
    {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<QString>("text");
        // The wall clock is left seconds before the start, so 3600 reads one full hour.
        QTest::newRow("an hour") << qint64(3600) << "1:00:00";
        QTest::newRow("59 s") << qint64(59) << "0:00:59";
        // A negative left puts the wall clock 5 s past the start. The timer stops at zero instead
        // of going below it.
        QTest::newRow("past its target") << qint64(-5) << "0:00:00";
    }

    void liveTimerText()
    {
        QFETCH(qint64, left);
        QFETCH(QString, text);
        const CalendarEvent item = lecture();
        // At 09:30 the entry is half an hour before the start, so the row is a live timer for
        // every wall time below.
        const CalendarEntry e = entry(at("09:30"), {item});
        const RowModel row = itemRowModel(item, RowLayout::Inline, e, RenderingMode::FullColour);
        // The target stays the start decided at 09:30. A wall clock past it therefore reads
        // 0:00:00 rather than the time to the end.
        QCOMPARE(countdownText(row.countdown, item, e.date, item.start.addSecs(-left)), text);
    }

    void timeLines_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("withPlace");
        QTest::addColumn<QString>("timeLine");
        QTest::addColumn<QString>("shortTime");
        // Ahead of the start, the line is start – end · place in the locale's time format. The
        // en_US short time ends in a narrow no-break space and "a".
        QTest::newRow("en_US ahead") << "en_US" << "08:00" << true << "10:00 AM – 11:00 AM · Room 4"
                                     << QString::fromUtf8("10:00\u202Fa");
        QTest::newRow("en_GB ahead") << "en_GB" << "08:00" << true << "10:00 – 11:00 · Room 4" << "10:00";
        // While running with a place, the time line holds the room alone.
        QTest::newRow("running, a place") << "en_US" << "10:30" << true << "Room 4" << QString::fromUtf8("10:00\u202Fa");
        // While running with no place, the time line reads "until" and the end time.
        QTest::newRow("running, no place") << "en_GB" << "10:30" << false << "until 11:00" << "10:00";
    }

    void timeLines()
    {
        QFETCH(QString, locale);
        QFETCH(QString, date);
        QFETCH(bool, withPlace);
        QFETCH(QString, timeLine);
        QFETCH(QString, shortTime);
        // This sets the locale for this row alone; init restores en_US before the next one.
        QLocale::setDefault(QLocale(locale));
        const CalendarEvent item = lecture(withPlace);
        const RowModel row = itemRowModel(item, RowLayout::DetailLine, entry(at(date), {item}), RenderingMode::FullColour);
        QCOMPARE(row.timeLine, std::optional<QString>(timeLine));
        QCOMPARE(widgetShortTime(item.start), shortTime);
    }

    void aCompletedClassWithinTwoHours()
    {
        CalendarEvent item = lecture();
        // Marking the class completed is what turns a 90-minute lead (08:30 to 10:00), normally a
        // Duration, into a struck start time.
        item.completed = true;
        // A quiz of the same course at the class's start, of the kind topicTasksAndTheLineCost
        // shows as a topic line; a completed class lists none.
        const CalendarEvent quiz = timedTask("q", "MUSC-424 Quiz: Unit 1", "10:00");
        item.title = QStringLiteral("MUSC-424 Lecture");
        const RowModel row = itemRowModel(item, RowLayout::DetailLine, entry(at("08:30"), {item, quiz}),
                                          RenderingMode::FullColour);
        QCOMPARE(row.countdown.kind, Kind::StartTime);
        QVERIFY(row.countdown.struck);
        QVERIFY(row.struck);
        QVERIFY(!row.timeLine);
        QVERIFY(row.topics.isEmpty());
        QCOMPARE(row.opacity, 0.4);
        // A completed class asked for as a DetailLine is drawn Inline.
        QCOMPARE(row.layout, RowLayout::Inline);
    }

    void dueInAgainstStartsIn_data()
    {
        QTest::addColumn<bool>("googleTask");
        QTest::addColumn<QString>("featuredLabel");
        QTest::newRow("Google Task") << true << "Due in";
        QTest::newRow("free item of the primary calendar") << false << "Starts in";
    }

    void dueInAgainstStartsIn()
    {
        QFETCH(bool, googleTask);
        QFETCH(QString, featuredLabel);
        CalendarEvent item = timedTask("t", "Essay", "10:00");
        if (googleTask) {
            // Clearing the free flag and setting googleTask leaves the item marked only as a
            // Google Task.
            item.isFree.reset();
            item.googleTask = true;
        }
        // 09:30 is 30 minutes before the 10:00 due time, inside the live-timer hour.
        const CalendarEntry e = entry(at("09:30"), {item});
        // Inline and DetailLine rows read the same lower-case "due in" and the TASK: label for
        // both kinds of item; only the featured OwnLine label tells them apart.
        for (const RowLayout layout : {RowLayout::Inline, RowLayout::DetailLine}) {
            const RowModel row = itemRowModel(item, layout, e, RenderingMode::FullColour);
            QCOMPARE(row.countdown.label, QStringLiteral("due in"));
            QCOMPARE(row.countdown.kind, Kind::LiveTimer);
            QCOMPARE(row.kindLabel, QStringLiteral("TASK:"));
        }
        const RowModel own = itemRowModel(item, RowLayout::OwnLine, e, RenderingMode::FullColour);
        QVERIFY(own.featured);
        QCOMPARE(own.featured->label, featuredLabel);
        // The featured countdown aims at the item's start in both cases.
        QCOMPARE(own.featured->target, item.start);
    }

    void anAllDayDetailLineRowIsDrawnInline()
    {
        const CalendarEvent item = allDay("a", "MUSC-424 Reading: Ch. 1");
        // An all-day item has no countdown or time line. Asked for as a DetailLine, it is drawn
        // Inline with an orange dot.
        const RowModel row = itemRowModel(item, RowLayout::DetailLine, entry(at("08:30"), {item}), RenderingMode::FullColour);
        QCOMPARE(row.layout, RowLayout::Inline);
        QCOMPARE(row.countdown.kind, Kind::None);
        QVERIFY(!row.timeLine);
        QCOMPARE(row.marker, RowModel::Marker::Dot);
        QCOMPARE(row.markerPaint.role, Paint::Role::Orange);
    }

    void coloursOfARow_data()
    {
        QTest::addColumn<RenderingMode>("mode");
        QTest::addColumn<QString>("date");
        QTest::addColumn<std::optional<QString>>("eventColour");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<double>("fillOpacity");
        QTest::addColumn<bool>("accentable");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<Paint::Role>("titleRole");
        const std::optional<QString> blue = QStringLiteral("#3f51b5");
        // Full colour with a readable colour fills the row at full alpha, and the fill replaces
        // the marker.
        QTest::newRow("full colour") << RenderingMode::FullColour << "09:00" << blue << true << 1.0 << false << 1.0
                                     << Paint::Role::Custom;
        // In the tinted modes there is never a fill. The row is accentable only when it has its
        // own colour, and the title is Primary.
        QTest::newRow("tinted, event colour") << RenderingMode::Accented << "09:00" << blue << false << 0.0 << true
                                              << 1.0 << Paint::Role::Primary;
        QTest::newRow("tinted, no event colour") << RenderingMode::Vibrant << "09:00" << std::optional<QString>() << false
                                                 << 0.0 << false << 1.0 << Paint::Role::Primary;
        // At 12:00 the 11:00 class has ended: the fill drops to 0.22 alpha, the title turns
        // Secondary, and the row keeps full opacity.
        QTest::newRow("past with a colour") << RenderingMode::FullColour << "12:00" << blue << true << 0.22 << false
                                            << 1.0 << Paint::Role::Secondary;
        // A past row with no fill fades the whole row to 0.4 opacity instead.
        QTest::newRow("past without a colour") << RenderingMode::FullColour << "12:00" << std::optional<QString>()
                                               << false << 0.0 << false << 0.4 << Paint::Role::Primary;
        // A colour given as a name rather than as a hex string gets no fill, as if there were
        // none.
        QTest::newRow("unreadable colour") << RenderingMode::FullColour << "09:00"
                                           << std::optional<QString>(QStringLiteral("blue")) << false << 0.0 << false
                                           << 1.0 << Paint::Role::Primary;
    }

    void coloursOfARow()
    {
        QFETCH(RenderingMode, mode);
        QFETCH(QString, date);
        QFETCH(std::optional<QString>, eventColour);
        QFETCH(bool, fill);
        QFETCH(double, fillOpacity);
        QFETCH(bool, accentable);
        QFETCH(double, opacity);
        QFETCH(Paint::Role, titleRole);
        CalendarEvent item = lecture();
        item.eventColour = eventColour;
        const RowModel row = itemRowModel(item, RowLayout::Inline, entry(at(date), {item}), mode);
        QCOMPARE(row.fill.has_value(), fill);
        if (fill)
            QVERIFY(qAbs(row.fill->alphaF() - fillOpacity) < 0.001);
        // The marker is None exactly when the row has a fill, and present otherwise.
        QCOMPARE(row.marker == RowModel::Marker::None, fill);
        QCOMPARE(row.accentable, accentable);
        QCOMPARE(row.opacity, opacity);
        QCOMPARE(row.titlePaint.role, titleRole);
    }

    void aLocalItemHasABarInItsCalendarsColour()
    {
        // The local fixture's row at 18:00 is ahead of the 09:00 entry.
        const CalendarEvent item = local("l", "Choir", "18:00", "19:00");
        const RowModel row = itemRowModel(item, RowLayout::Inline, entry(at("09:00"), {item}), RenderingMode::FullColour);
        QCOMPARE(row.marker, RowModel::Marker::Bar);
        // The bar's colour is the custom paint, compared with a fixed colour string.
        QCOMPARE(row.markerPaint.custom, QColor(QStringLiteral("#33b679")));
    }

    void topicTasksAndTheLineCost()
    {
        const CalendarEvent cls = timed("c", "MUSC-424 Lecture", "10:00", "11:00");
        // The quiz and the reading share the class's course code and its 10:00 start; both become
        // its topic lines.
        const CalendarEvent quiz = timedTask("q", "MUSC-424 Quiz: Unit 1", "10:00");
        const CalendarEvent reading = timedTask("r", "MUSC-424 Reading: Ch. 2", "10:00");
        const QList<CalendarEvent> items{cls, quiz, reading};
        const RowModel row = itemRowModel(cls, RowLayout::Inline, entry(at("09:00"), items), RenderingMode::FullColour);
        QCOMPARE(row.topics.size(), 2);
        QCOMPARE(row.topics[0].label, QStringLiteral("QUIZ:"));
        // The topic title drops the course code and the "Quiz:" prefix, which moves to the QUIZ:
        // label.
        QCOMPARE(row.topics[0].title, QStringLiteral("Unit 1"));
        // A shown class costs 2 lines plus one per topic task: 2 + 2 = 4.
        QCOMPARE(rowCost(cls, entry(at("09:00"), items)), 4);
        // At 11:00 the class's end is no longer after the entry's date, so it costs a single line.
        QCOMPARE(rowCost(cls, entry(at("11:00"), items)), 1);
        // A task costs one line even when it sits inside a class.
        QCOMPARE(rowCost(quiz, entry(at("09:00"), items)), 1);
    }

    // The entry answers which tasks sit in which class once for all its
    // rows; each row must read what the item's own rules say on the list.
    void rowsOfManyItemsKeepTheirTopicTasks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<quint32>("seed");
        // Fixed seeds make each draw repeatable; the three sizes and seeds give different mixes of
        // classes and tasks.
        QTest::newRow("600 items") << 600 << 7u;
        QTest::newRow("900 items") << 900 << 11u;
        QTest::newRow("1,200 items, another draw") << 1200 << 23u;
    }

    void rowsOfManyItemsKeepTheirTopicTasks()
    {
        QFETCH(int, count);
        QFETCH(quint32, seed);
        QList<CalendarEvent> items = testing_support::sampleItems(count, seed);
        // The items are sorted before the entry is built, and that sorted list is what each item's
        // own rules read.
        vandrel::sortStandard(items);
        const CalendarEntry e = entry(testing_support::local(2026, 11, 20, 9, 30), items);
        int withTopics = 0;
        int attached = 0;
        for (const CalendarEvent &item : items) {
            // Each item's own answer over the whole list, worked out apart from the answer the
            // entry shares across its rows.
            const QList<CalendarEvent> expected = item.topicTasks(items);
            // This mirrors the line-cost rule: a timed non-task that is not completed and ends
            // after the entry costs 2 plus its topic tasks; anything else costs 1.
            const bool shown = item.isTimedNonTask() && !item.isCompleted() && item.end > e.date;
            QCOMPARE(rowCost(item, e), shown ? 2 + int(expected.size()) : 1);
            const RowModel row = itemRowModel(item, RowLayout::Inline, e, RenderingMode::FullColour);
            QStringList titles;
            for (const TopicLine &line : row.topics)
                titles << line.title;
            QStringList expectedTitles;
            // A past row shows no topic lines, so nothing is expected for it.
            if (!row.past) {
                for (const CalendarEvent &task : expected)
                    expectedTitles << task.titleInClass(item);
            }
            QCOMPARE(titles, expectedTitles);
            // The entry's shared answer on whether the item sits in a class must match the item's
            // own.
            QCOMPARE(e.topics().isAttachedToClass(item), item.isAttachedToClass(items));
            withTopics += expected.isEmpty() ? 0 : 1;
            attached += item.isAttachedToClass(items) ? 1 : 0;
        }
        // The draw has classes with tasks in them, or the test shows nothing.
        QVERIFY(withTopics > 0);
        // Both counts are needed: a draw with no topics or attachments would pass every comparison
        // above and check nothing.
        QVERIFY(attached > 0);
    }

    void compactLines()
    {
        // en_GB gives 24-hour times with no AM/PM in the compact line.
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        const CalendarEvent item = local("l", "Choir", "10:00", "11:00");
        QCOMPARE(compactLine(item, at("09:00")), QStringLiteral("10:00 Choir"));
        // Once the item has started, the compact line counts to its end with "until".
        QCOMPARE(compactLine(item, at("10:15")), QStringLiteral("until 11:00 Choir"));
    }

    // --- the small family ---

    void smallFamily_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<QString>("cardTitle"); // empty: "Nothing else today"
        QTest::addColumn<bool>("timeText");
        QTest::addColumn<QString>("countdown");
        // The bottom kind is held as an int so a plain column can carry it and be compared after a
        // cast.
        QTest::addColumn<int>("bottom");
        QTest::addColumn<QString>("bottomText");
        QTest::addColumn<QString>("bottomLink");

        // A completed class never takes the card, whatever its time.
        CalendarEvent done = timed("done", "Done class", "13:00", "14:00");
        done.completed = true;
        const CalendarEvent exam = timed("g", "Exam review", "14:00", "15:00");
        const CalendarEvent essay = allDay("t", "Essay");
        const QList<CalendarEvent> samples{allDay("1", "MUSC-424 Reading: Ch. 1"),
                                           timed("2", "Ethnomusicology (MUSC-424)", "11:00", "13:50"),
                                           timed("3", "Student Jazz Jam", "15:00", "16:30")};
        using B = SmallModel::Bottom;
        // Only a finished class and a completed one remain, so there is no card and no bottom
        // line.
        QTest::newRow("nothing left") << "12:30" << QList<CalendarEvent>{timed("x", "Gone", "08:00", "09:00"), done}
                                      << "" << false << "" << int(B::None) << "" << "";
        // Three tasks give "2 tasks today"; the link is the id of the all-day essay.
        QTest::newRow("only tasks") << "12:30" << QList<CalendarEvent>{essay, timedTask("late", "Quiz", "12:00"),
                                                                       timedTask("soon", "Read", "13:00")}
                                    << "" << false << "" << int(B::Tasks) << "2 tasks today" << "t";
        // 12:30 to 14:00 is 90 minutes, inside two hours: the card has a time text and "Starts
        // in".
        QTest::newRow("a class 90 minutes ahead") << "12:30" << QList<CalendarEvent>{exam} << "Exam review" << true
                                                  << "Starts in" << int(B::None) << "" << "";
        // Exactly two hours ahead still counts down.
        QTest::newRow("exactly two hours ahead") << "12:00" << QList<CalendarEvent>{exam} << "Exam review" << true
                                                 << "Starts in" << int(B::None) << "" << "";
        // At 11:59 the class is 121 minutes ahead: the card keeps a time text but shows no
        // countdown label.
        QTest::newRow("two hours and a minute") << "11:59" << QList<CalendarEvent>{exam} << "Exam review" << true << ""
                                                << int(B::None) << "" << "";
        // Once running, the card drops its time text and counts to the end.
        QTest::newRow("running") << "14:30" << QList<CalendarEvent>{exam} << "Exam review" << false << "Ends in"
                                 << int(B::None) << "" << "";
        // The Google class takes the card even though Choir starts earlier. The local items fill
        // the bottom, and the test checks two of them, starting with l1.
        QTest::newRow("a Google class and three local ones")
            << "12:30"
            << QList<CalendarEvent>{local("l1", "Choir", "13:00", "14:00"), exam, local("l2", "Band", "16:00", "17:00"),
                                    local("l3", "Orchestra", "18:00", "19:00")}
            << "Exam review" << true << "Starts in" << int(B::LocalItems) << "" << "";
        // With only local classes, the first takes the card and the other two are counted as "+2
        // more today".
        QTest::newRow("only local classes")
            << "12:30"
            << QList<CalendarEvent>{local("l1", "Choir", "13:00", "14:00"), local("l2", "Band", "16:00", "17:00"),
                                    local("l3", "Orchestra", "18:00", "19:00")}
            << "Choir" << true << "Starts in" << int(B::More) << "+2 more today" << "";
        // The completed class is skipped, the exam takes the card, and the all-day essay is the
        // one task counted.
        QTest::newRow("two classes and a task") << "12:30"
                                                << QList<CalendarEvent>{done, exam, timed("g2", "Lab", "16:00", "17:00"),
                                                                        essay}
                                                << "Exam review" << true << "Starts in" << int(B::Tasks)
                                                << "1 task today" << "t";
        // At 08:30 the 11:00 class is 150 minutes ahead, so it has a time text and no countdown
        // label. The all-day reading "1" is the one task and the link.
        QTest::newRow("the samples at 08:30") << "08:30" << samples << "Ethnomusicology (MUSC-424)" << true << ""
                                              << int(B::Tasks) << "1 task today" << "1";
    }

    void smallFamily()
    {
        QFETCH(QString, date);
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(QString, cardTitle);
        QFETCH(bool, timeText);
        QFETCH(QString, countdown);
        QFETCH(int, bottom);
        QFETCH(QString, bottomText);
        QFETCH(QString, bottomLink);
        const SmallModel model = smallModel(entry(at(date), events), berlin);
        QCOMPARE(model.date, QStringLiteral("Mon, Mar 2"));
        // The card exists exactly when the row names a title.
        QCOMPARE(model.card.has_value(), !cardTitle.isEmpty());
        if (model.card) {
            QCOMPARE(model.card->title, cardTitle);
            QCOMPARE(model.card->timeText.has_value(), timeText);
            QCOMPARE(model.card->countdownLabel, countdown);
        }
        QCOMPARE(int(model.bottom), bottom);
        QCOMPARE(model.bottomText, bottomText);
        QCOMPARE(model.bottomLink, bottomLink);
        // Local lines are checked only when the bottom shows local items.
        if (model.bottom == SmallModel::Bottom::LocalItems) {
            QCOMPARE(model.localItems.size(), 2);
            QCOMPARE(model.localItems[0].id, QStringLiteral("l1"));
        }
    }

    // Two local lines under a card of 80 and a date of 20 need
    // 20 + 4 + 80 + 4 + 14 + 2 + 14 = 138.
    void localLinesShown_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("line");
        QTest::addColumn<int>("shown");
        QTest::newRow("two lines with room to spare") << 2 << 170.0 << 14.0 << 2;
        QTest::newRow("two lines that just fit") << 2 << 138.0 << 14.0 << 2;
        // A tenth short of the 138 worked out above, so the second line is dropped.
        QTest::newRow("two lines a fraction too tall") << 2 << 137.9 << 14.0 << 1;
        // With lines of 14.15: 20 + 4 + 80 + 4 + 14.15 + 2 + 14.15 = 138.3, so both fit.
        QTest::newRow("fractional heights that just fit") << 2 << 138.3 << 14.15 << 2;
        // One hundredth short of 138.3 shows a single line.
        QTest::newRow("fractional heights a hair too tall") << 2 << 138.29 << 14.15 << 1;
        // Even one line needs 20 + 4 + 80 + 4 + 14 = 122, more than 90. The first line is kept
        // anyway.
        QTest::newRow("not even one fits: the first stays") << 2 << 90.0 << 14.0 << 1;
        QTest::newRow("one item") << 1 << 90.0 << 14.0 << 1;
        // With no items nothing is shown, however much room there is.
        QTest::newRow("none") << 0 << 170.0 << 14.0 << 0;
    }

    void localLinesShown()
    {
        QFETCH(int, items);
        QFETCH(double, available);
        QFETCH(double, line);
        QFETCH(int, shown);
        SmallModel model;
        for (int i = 0; i < items; ++i)
            model.localItems << SmallModel::Line{QString::number(i), QStringLiteral("11:00 Choir"), std::nullopt};
        // The heights are the room available, a date of 20, a card of 80 and the line height from
        // the row.
        QCOMPARE(tessaly::localLinesShown(model, SmallHeights{available, 20, 80, line}), qsizetype(shown));
    }

    void smallFamilyOfTheSamplesAtTen()
    {
        const QList<CalendarEvent> samples{allDay("1", "MUSC-424 Reading: Ch. 1"),
                                           timed("2", "Ethnomusicology (MUSC-424)", "11:00", "13:50"),
                                           timed("3", "Student Jazz Jam", "15:00", "16:30")};
        // At 10:00 the 11:00 class is exactly an hour ahead, and it takes the card.
        const SmallModel model = smallModel(entry(at("10:00"), samples), berlin);
        QCOMPARE(model.date, QStringLiteral("Mon, Mar 2"));
        QCOMPARE(model.card->title, QStringLiteral("Ethnomusicology (MUSC-424)"));
        QCOMPARE(model.card->countdownLabel, QStringLiteral("Starts in"));
        // liveTimerText takes milliseconds here. 10:00 to the 11:00 target is 3,600,000 ms, which
        // reads 1:00:00.
        QCOMPARE(vandrel::liveTimerText(at("10:00").msecsTo(model.card->countdownTarget)), QStringLiteral("1:00:00"));
        // The all-day reading is counted as the one task of the day.
        QCOMPARE(model.bottomText, QStringLiteral("1 task today"));
    }

    void smallFamilyOfNothing()
    {
        // With no items at all, the date line is still filled in.
        const SmallModel model = smallModel(entry(at("10:00"), {}), berlin);
        QCOMPARE(model.date, QStringLiteral("Mon, Mar 2"));
        QVERIFY(!model.card);
        QCOMPARE(model.bottom, SmallModel::Bottom::None);
    }
};

// The runner builds no GUI application. initMain runs before the application object exists, so the
// zone and locale are set before anything reads them.
QTEST_GUILESS_MAIN(TestWidgetRows)
#include "test_widget_rows.moc"
