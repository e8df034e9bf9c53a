/*
 * Checks the free functions that turn a calendar item into a list row, under a fixed zone and
 * locale. rowTimeText and hasNotes are tested alone. rowPresentation takes an item, its topic
 * tasks, a "now" and a RowState, and yields texts, colours and flags. The cheap rowShape must
 * match shapeOf of that presentation, and rowNextChange is checked against it. rowHeight and
 * layoutRow turn a presentation into geometry for topicLineAt and paintRow. initMain sets the zone
 * before the application exists, and every expected colour is derived from light(), so the tables
 * follow the palette rather than fixed values.
 */
#include "ViewFixtures.h"

#include "Vandrel/data/display/DisplayColours.h"

#include "Vandrel/main/views/RowPainter.h"
#include "Vandrel/main/views/RowPresentation.h"
#include "common/SampleItems.h"
#include "common/TestEnvironment.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

using namespace vandrel;
using namespace vandrel::views;
using namespace view_fixtures;

// Registers CalendarEvent with the meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(vandrel::CalendarEvent)

namespace {

// 9:00 in Berlin, the test's zone; given in UTC, as it is made before initMain() sets the zone.
const QDateTime nineAm(QDate(2026, 3, 10), QTime(8, 0), Qt::UTC);


// Builds the view colours from the light palette on each call; the colour tables compute their
// expectations from this, so they hold whatever values the palette gives.
ViewColours light()
{
    return ViewColours::from(lightPalette());
}

} // namespace

// QTEST_MAIN calls initMain before it creates the application, so the zone and locale are in place
// before any Qt date or locale code runs.
class TestItemRow : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private slots:
    // Resets the default locale for the whole run, because timeText changes it per row and later
    // slots expect en_US.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setPalette(lightPalette());
    }

    // Each row pairs a locale and an item with the exact text the time column should show.
    void timeText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<CalendarEvent>("item");
        // The en dash between times is part of every expected string.
        QTest::addColumn<QString>("expected"); // empty: no time column

        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
        // nineAm is 08:00 UTC, which in Berlin on 10 March (standard time, UTC+1) is 9:00; with 75
        // minutes it ends at 10:15. Both ends are AM, so en_US shows the marker once: "9:00 –
        // 10:15 AM".
        const CalendarEvent morning = timed(QStringLiteral("m"), QStringLiteral("Lecture"), nineAm, 75);
        // 11:30 plus 75 minutes is 12:45, so the two ends fall in different halves of the day and
        // each carries its own marker.
        const CalendarEvent noon = timed(QStringLiteral("n"), QStringLiteral("Lab"), at(2026, 3, 10, 11, 30), 75);
        const CalendarEvent afternoon = timed(QStringLiteral("a"), QStringLiteral("Choir"), at(2026, 3, 10, 13), 60);
        // A coursework item shows only its start, as the "task: start only" row expects.
        const CalendarEvent task = coursework(QStringLiteral("t"), QStringLiteral("Essay"), at(2026, 3, 10, 15, 45));
        QTest::newRow("en_US one half of the day") << us << morning << "9:00 – 10:15 AM";
        QTest::newRow("en_US across noon") << us << noon << "11:30 AM – 12:45 PM";
        QTest::newRow("en_US afternoon") << us << afternoon << "1:00 – 2:00 PM";
        QTest::newRow("en_GB morning") << gb << morning << "09:00 – 10:15";
        QTest::newRow("en_GB across noon") << gb << noon << "11:30 – 12:45";
        // In this locale the day-half marker comes before the time, so the single shared marker
        // sits in front of the end time rather than after it.
        QTest::newRow("ko_KR marker before the time") << QLocale(QLocale::Korean, QLocale::SouthKorea) << morning
                                                      << "9:00 – 오전 10:15";
        QTest::newRow("task: start only") << us << task << "3:45 PM";
        // An empty expectation means rowTimeText returns no value, not an empty string.
        QTest::newRow("all-day: none") << us << allDay(QStringLiteral("d"), QStringLiteral("Trip"), QDate(2026, 3, 10), 1)
                                       << "";
    }

    void timeText()
    {
        QFETCH(QLocale, locale);
        QFETCH(CalendarEvent, item);
        QFETCH(QString, expected);
        // rowTimeText takes no locale, so the row's locale has to be made the default for it to be
        // used.
        QLocale::setDefault(locale);
        auto text = rowTimeText(item);
        // Restored before any QCOMPARE: a failing compare returns from the slot at once and would
        // leave the row's locale in place for later rows and slots.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Checks presence first, so an all-day item that wrongly gets a time, or a timed item that
        // gets none, fails here with a clear message.
        QCOMPARE(text.has_value(), !expected.isEmpty());
        // U+202F is the narrow no-break space some locale data puts before AM/PM; turning it into
        // a plain space lets the expected strings be written with ordinary spaces.
        if (text)
            QCOMPARE(text->replace(QChar(0x202f), u' '), expected);
    }

    // Cases separate no notes, empty notes, and notes that hold only markup, entities or white
    // space, none of which counts; any visible character counts, including a lone "<" that opens
    // no tag.
    void notesIcon_data()
    {
        QTest::addColumn<std::optional<QString>>("notes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("markup and nbsp only") << std::optional<QString>(QStringLiteral("<p>&nbsp;</p>\n<br/>")) << false;
        QTest::newRow("white space only") << std::optional<QString>(QStringLiteral(" \n\t ")) << false;
        QTest::newRow("text in markup") << std::optional<QString>(QStringLiteral("<b>x</b>")) << true;
        QTest::newRow("plain text") << std::optional<QString>(QStringLiteral("bring a calculator")) << true;
        QTest::newRow("a lone bracket is text") << std::optional<QString>(QStringLiteral("a < b")) << true;
    }

    // Checks hasNotes directly, then that rowPresentation sets notesIcon the same way for a real
    // item.
    void notesIcon()
    {
        QFETCH(std::optional<QString>, notes);
        QFETCH(bool, shown);
        QCOMPARE(hasNotes(notes), shown);
        CalendarEvent e = timed(QStringLiteral("n"), QStringLiteral("Lecture"), nineAm, 60);
        e.notes = notes;
        // Now is one day before the start, so the row is upcoming and nothing past-related hides
        // the icon.
        QCOMPARE(rowPresentation(e, {}, nineAm.addSecs(-86400), {}, light()).notesIcon, shown);
    }

    // The colour table of coloured, plain and past rows.
    void colours_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        // Negative offsets are before the start; 3600 is one hour after the start of a 60-minute
        // item, so the row is at its end and past.
        QTest::addColumn<double>("offset"); // seconds from the start to now
        QTest::addColumn<bool>("coloured");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("title");
        QTest::addColumn<QColor>("kindLabel");
        QTest::addColumn<QColor>("time");
        QTest::addColumn<QColor>("countdown");
        // 1.0 for every row except plain past rows, which are drawn at half opacity.
        QTest::addColumn<double>("opacity");

        const ViewColours c = light();
        // Dark text at 85% opacity, expected on the light yellow card.
        const QColor nearBlack = QColor::fromRgbF(0, 0, 0, 0.85f);
        CalendarEvent yellow = timed(QStringLiteral("y"), QStringLiteral("Lecture"), nineAm, 60);
        yellow.eventColour = QStringLiteral("#fbd75b");
        CalendarEvent blue = yellow;
        blue.eventColour = QStringLiteral("#3f51b5");
        const CalendarEvent plain = timed(QStringLiteral("p"), QStringLiteral("Seminar"), nineAm, 60);
        const CalendarEvent task = coursework(QStringLiteral("t"), QStringLiteral("Quiz: Unit 2"), nineAm);

        // Yellow is a light card, so all four texts turn near-black.
        QTest::newRow("coloured, light card") << yellow << -600.0 << true << QColor(0xfb, 0xd7, 0x5b) << nearBlack
                                              << nearBlack << nearBlack << nearBlack << 1.0;
        // This blue is a dark card, so all four texts turn white.
        QTest::newRow("coloured, dark card") << blue << -600.0 << true << QColor(0x3f, 0x51, 0xb5) << QColor(Qt::white)
                                             << QColor(Qt::white) << QColor(Qt::white) << QColor(Qt::white) << 1.0;
        // Texts meant in a colour are drawn in it as far as it reads on what
        // lies under them (the light orange and the highlight do not quite).
        const QColor pastCard = seenOver(withOpacity(QColor(0xfb, 0xd7, 0x5b), 0.22), c.background);
        // The secondary colour, adjusted by c.text until it reads on the composited past card.
        const QColor pastText = c.text(c.secondary, pastCard);
        // The presentation's background stays the translucent colour itself; only the text
        // expectation uses the composited card.
        QTest::newRow("coloured, past") << yellow << 3600.0 << true << withOpacity(QColor(0xfb, 0xd7, 0x5b), 0.22)
                                        << pastText << pastText << pastText << pastText << 1.0;
        // A plain row has no background; its kind label is orange and its countdown the accent
        // colour, each passed through c.text, while the time is plain secondary.
        QTest::newRow("plain") << plain << -600.0 << false << QColor() << c.primary << c.text(c.orange)
                               << c.secondary << c.text(c.accent) << 1.0;
        // For a coursework item the time is drawn in the same adjusted orange as its kind label.
        QTest::newRow("plain task") << task << -600.0 << false << QColor() << c.primary << c.text(c.orange)
                                    << c.text(c.orange) << c.text(c.accent) << 1.0;
        // Half the opacity, as far as it still reads.
        QTest::newRow("plain, past") << plain << 3600.0 << false << QColor() << c.text(withOpacity(c.primary, 0.5))
                                     << c.text(withOpacity(c.orange, 0.5)) << c.text(withOpacity(c.secondary, 0.5))
                                     << c.text(withOpacity(c.accent, 0.5)) << 0.5;
    }

    void colours()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(double, offset);
        QFETCH(bool, coloured);
        QFETCH(QColor, background);
        QFETCH(QColor, title);
        QFETCH(QColor, kindLabel);
        QFETCH(QColor, time);
        QFETCH(QColor, countdown);
        QFETCH(double, opacity);

        // Now is the item's start moved by the row's offset, so each row picks a phase of the
        // item's life.
        const RowPresentation p = rowPresentation(item, {}, item.start.addSecs(qint64(offset)), {}, light());
        QCOMPARE(p.coloured, coloured);
        // value_or maps "no background" to an invalid QColor, matching the default QColor() in the
        // table.
        QCOMPARE(p.background.value_or(QColor()), background);
        QCOMPARE(p.titleColour, title);
        QCOMPARE(p.kindLabelColour, kindLabel);
        QCOMPARE(p.timeColour, time);
        QCOMPARE(p.countdownColour, countdown);
        QCOMPARE(p.opacity, opacity);
        // Coloured cards carry no mark; every plain row in this table gets a dot.
        QCOMPARE(p.mark, coloured ? RowPresentation::Mark::None : RowPresentation::Mark::Dot);
    }

    // Every text of a row reads at 4.5:1 on what lies under it, in the light
    // and the dark palettes: plain rows (the task label, the countdown),
    // selected ones, past ones, and cards in every item colour.
    void everyTextReads()
    {
        // Ten minutes before the start; the loop's other time, two hours after the start of these
        // 60-minute items, makes every row past.
        const QDateTime before = nineAm.addSecs(-600);
        QList<CalendarEvent> items{timed(QStringLiteral("p"), QStringLiteral("Seminar"), nineAm, 60),
                                   coursework(QStringLiteral("t"), QStringLiteral("Quiz: Unit 2"), nineAm)};
        items[0].location = QStringLiteral("Room 4");
        // One card per item colour; the id is set to the hex so each card is distinct and failures
        // can name it.
        for (const QString &hex : itemColourHexes()) {
            CalendarEvent card = items[0];
            card.id = hex;
            card.eventColour = hex;
            items << card;
        }
        // Passed as a topic task for every item, so rows that make topic lines from it are checked
        // with a coloured task label too.
        CalendarEvent reading = coursework(QStringLiteral("r"), QStringLiteral("Seminar Reading: Ch. 7"), nineAm);
        reading.eventColour = QStringLiteral("#f6bf26");
        for (const auto &[name, palette] : contrastPalettes()) {
            const ViewColours colours = ViewColours::from(palette);
            for (const CalendarEvent &item : items) {
                for (const QDateTime &now : {before, nineAm.addSecs(7200)}) {
                    for (const bool selected : {false, true}) {
                        // RowState {selected, 0}: selection on or off, with no hover.
                        const RowPresentation p = rowPresentation(item, {reading}, now, {selected, 0}, colours);
                        // The surface texts sit on: the row background composited over the view
                        // background, or the view background alone.
                        const QColor fill = p.background ? seenOver(*p.background, colours.background)
                                                         : colours.background;
                        // Title and time always exist; the other texts are added below only when
                        // the row shows them, so absent texts are not measured.
                        QList<std::pair<QString, QColor>> texts{{QStringLiteral("title"), p.titleColour},
                                                                {QStringLiteral("time"), p.timeColour}};
                        if (!p.kindLabel.isEmpty())
                            texts.append({QStringLiteral("kind label"), p.kindLabelColour});
                        if (!p.countdownText.isEmpty())
                            texts.append({QStringLiteral("countdown"), p.countdownColour});
                        if (!p.location.isEmpty())
                            texts.append({QStringLiteral("location"), p.locationColour});
                        for (const TopicLine &line : p.topicLines)
                            texts << std::pair{QStringLiteral("topic label"), line.labelColour}
                                  << std::pair{QStringLiteral("topic"), line.textColour};
                        for (const auto &[what, colour] : texts) {
                            // Text colours may be translucent (past rows use half opacity), so
                            // each is composited over the fill before the ratio is taken.
                            const double ratio = contrastRatio(seenOver(colour, fill), fill);
                            // The message names the palette, the item colour or title, past and
                            // selected flags, which text, the fill and the ratio to two decimals,
                            // so one failing combination out of the many loops can be found.
                            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1, %2%3%4: %5 on %6, %7:1")
                                                                  .arg(name, item.eventColour.value_or(item.title),
                                                                       p.past ? QStringLiteral(", past") : QString(),
                                                                       selected ? QStringLiteral(", selected") : QString(),
                                                                       what, fill.name())
                                                                  .arg(ratio, 0, 'f', 2)));
                        }
                    }
                }
            }
        }
    }

    // Rows cover plain and coloured items across hover levels and selection.
    void hoverAndSelection_data()
    {
        QTest::addColumn<bool>("coloured");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<double>("hover");
        QTest::addColumn<double>("fill");    // plain rows: opacity of the primary fill; -1 none
        QTest::addColumn<double>("overlay"); // coloured rows: white over the card; -1 none
        QTest::addColumn<bool>("border");

        // Plain, not hovered, not selected: no fill at all, so background is absent.
        QTest::newRow("plain, neither") << false << false << 0.0 << -1.0 << -1.0 << false;
        QTest::newRow("plain, hovered") << false << false << 1.0 << 0.08 << -1.0 << false;
        // Hover fades linearly: at 0.5 hover the fill is 0.04, half the 0.08 of full hover.
        QTest::newRow("plain, hover fading in") << false << false << 0.5 << 0.04 << -1.0 << false;
        QTest::newRow("plain, selected") << false << true << 0.0 << 0.14 << -1.0 << false;
        // Selection fixes the fill at 0.14 whatever the hover, as in the row above without hover.
        QTest::newRow("plain, hovered and selected") << false << true << 1.0 << 0.14 << -1.0 << false;
        QTest::newRow("coloured, hovered") << true << false << 1.0 << -1.0 << 0.12 << false;
        // A selected card gets a border instead of a fill; with no hover there is no white
        // overlay.
        QTest::newRow("coloured, selected") << true << true << 0.0 << -1.0 << -1.0 << true;
        QTest::newRow("coloured, hovered and selected") << true << true << 1.0 << -1.0 << 0.12 << true;
    }

    void hoverAndSelection()
    {
        QFETCH(bool, coloured);
        QFETCH(bool, selected);
        QFETCH(double, hover);
        QFETCH(double, fill);
        QFETCH(double, overlay);
        QFETCH(bool, border);

        CalendarEvent e = timed(QStringLiteral("h"), QStringLiteral("Lecture"), nineAm, 60);
        if (coloured)
            e.eventColour = QStringLiteral("#7986cb");
        const ViewColours c = light();
        // Ten minutes before the start, so the row is upcoming and the past styling does not mix
        // in.
        const RowPresentation p = rowPresentation(e, {}, nineAm.addSecs(-600), {selected, hover}, c);
        // A coloured row keeps its card colour as its background in every hover and selection
        // state.
        if (coloured)
            QCOMPARE(p.background, std::optional<QColor>(QColor(0x79, 0x86, 0xcb)));
        else
            QCOMPARE(p.background.has_value(), fill >= 0);
        // Only the alpha is compared, against withOpacity of the primary colour at the expected
        // fill.
        if (!coloured && fill >= 0)
            QCOMPARE(p.background->alphaF(), withOpacity(c.primary, fill).alphaF());
        QCOMPARE(p.hoverOverlay.has_value(), overlay >= 0);
        if (overlay >= 0)
            QCOMPARE(*p.hoverOverlay, withOpacity(Qt::white, overlay));
        QCOMPARE(p.selectedBorder.has_value(), border);
    }

    // The bar colour for an item from a local calendar, by the form of its calendar colour.
    void localCalendarBar_data()
    {
        QTest::addColumn<std::optional<QString>>("calendarColour");
        QTest::addColumn<QColor>("bar");
        const ViewColours c = light();
        QTest::newRow("its calendar's colour") << std::optional<QString>(QStringLiteral("#16a765"))
                                               << QColor(0x16, 0xa7, 0x65);
        QTest::newRow("no colour: accent") << std::optional<QString>() << c.accent;
        // "green" is not in hex form and is treated as no colour, so the bar falls back to the
        // accent.
        QTest::newRow("malformed: accent") << std::optional<QString>(QStringLiteral("green")) << c.accent;
    }

    void localCalendarBar()
    {
        QFETCH(std::optional<QString>, calendarColour);
        QFETCH(QColor, bar);
        CalendarEvent e = timed(QStringLiteral("l"), QStringLiteral("Dentist"), nineAm, 30, QStringLiteral("Personal"));
        // The appleCalendar flag makes the item a local-calendar one, which gets a leading bar in
        // place of the dot.
        e.appleCalendar = true;
        e.calendarColour = calendarColour;
        const RowPresentation p = rowPresentation(e, {}, nineAm.addSecs(-86400), {}, light());
        // The mark is hidden because the bar takes its place.
        QCOMPARE(p.mark, RowPresentation::Mark::Hidden);
        QCOMPARE(p.leadingBar, std::optional<QColor>(bar));

        // With a colour of its own the item is a card and has no bar.
        e.eventColour = QStringLiteral("#e67c73");
        // Once the item has its own colour it is drawn as a card, and the bar goes.
        QVERIFY(!rowPresentation(e, {}, nineAm.addSecs(-86400), {}, light()).leadingBar);
    }

    // A past row keeps only its title and time: no countdown, no task or
    // place lines; both texts struck through.
    void pastRows_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<double>("offset");
        // Whether the row is expected to count as past at that offset.
        QTest::addColumn<bool>("past");

        CalendarEvent cls = timed(QStringLiteral("c"), QStringLiteral("CS101 Lecture"), nineAm, 90);
        cls.location = QStringLiteral("Room 4");
        // Due an hour after nineAm, so the row's now sits well before the due time.
        CalendarEvent done = coursework(QStringLiteral("d"), QStringLiteral("CS101 Quiz: Unit 1"), nineAm.addSecs(3600));
        done.completed = true;
        done.location = QStringLiteral("Online");
        // The class lasts 90 minutes: 600 s before and 600 s after the start are not past; 5400 s
        // is exactly its end and already past.
        QTest::newRow("class before its start") << cls << -600.0 << false;
        QTest::newRow("class running") << cls << 600.0 << false;
        QTest::newRow("class at its end") << cls << 5400.0 << true;
        // A completed task is past even before its start.
        QTest::newRow("completed task before its start") << done << -600.0 << true;
    }

    void pastRows()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(double, offset);
        QFETCH(bool, past);

        // A topic task at the item's own start, so a row that is not past has a topic line to show
        // and the isEmpty checks have something to tell apart.
        CalendarEvent topic = coursework(QStringLiteral("q"), QStringLiteral("CS101 Quiz: Unit 3"), item.start);
        const RowPresentation p = rowPresentation(item, {topic}, item.start.addSecs(qint64(offset)), {}, light());
        QCOMPARE(p.past, past);
        QCOMPARE(p.strikeThrough, past);
        QCOMPARE(p.topicLines.isEmpty(), past);
        // Both items have a location, so an empty location here means the past row dropped it.
        QCOMPARE(p.location.isEmpty(), past);
        // The time text survives even on past rows.
        QVERIFY(p.timeText.has_value());
        // Only past rows must lose the countdown; upcoming rows may or may not show one at these
        // offsets.
        if (past)
            QVERIFY(p.countdownText.isEmpty());
    }

    // Checks the labels, texts and colours of topic lines for a coloured and a plain class.
    void topicLines()
    {
        CalendarEvent cls = timed(QStringLiteral("c"), QStringLiteral("CS101 Lecture"), nineAm, 90);
        cls.eventColour = QStringLiteral("#33b679");
        CalendarEvent quiz = coursework(QStringLiteral("q"), QStringLiteral("CS101 Quiz: Unit 3"), nineAm);
        quiz.notes = QStringLiteral("Chapters 4-5");
        CalendarEvent reading = coursework(QStringLiteral("r"), QStringLiteral("CS101 Reading: Ch. 7"), nineAm);
        reading.eventColour = QStringLiteral("#e67c73");
        // topicTasks picks from the list the tasks that go on this class; the class itself is not
        // one of them, so two come back.
        const QList<CalendarEvent> tasks = cls.topicTasks({cls, quiz, reading});
        QCOMPARE(tasks.size(), 2);

        const ViewColours c = light();
        // On a coloured card every topic label takes the title's colour.
        const RowPresentation coloured = rowPresentation(cls, tasks, nineAm.addSecs(-600), {}, c);
        QCOMPARE(coloured.topicLines.size(), 2);
        QCOMPARE(coloured.topicLines[0].taskID, tasks[0].id);
        for (const TopicLine &line : coloured.topicLines)
            QCOMPARE(line.labelColour, coloured.titleColour);

        // With the colour removed the class becomes a plain row and its labels take their own
        // colours.
        cls.eventColour.reset();
        const RowPresentation plain = rowPresentation(cls, tasks, nineAm.addSecs(-600), {}, c);
        QStringList texts;
        for (const TopicLine &line : plain.topicLines) {
            texts << line.label + u' ' + line.text;
            // The reading task's own colour is used for its label; the quiz, with none, gets
            // orange; both pass through c.text.
            QCOMPARE(line.labelColour, c.text(line.taskID == reading.id ? QColor(0xe6, 0x7c, 0x73) : c.orange));
            QCOMPARE(line.textColour, c.primary);
            // Only the quiz has notes, so only its line shows the icon.
            QCOMPARE(line.notesIcon, line.taskID == quiz.id);
        }
        // The course code is dropped and the label comes first: "CS101 Quiz: Unit 3" becomes
        // "QUIZ" plus "Unit 3", while "CS101 Reading: Ch. 7" becomes "TASK" plus "Reading: Ch. 7".
        QCOMPARE(texts, (QStringList{QStringLiteral("QUIZ: Unit 3"), QStringLiteral("TASK: Reading: Ch. 7")}));
    }

    // The cheap shape the list sizes rows with must match what is painted.
    void shapeMatchesPresentation()
    {
        // 400 sample items with varied kinds, colours, tasks and times.
        const QList<CalendarEvent> items = testing_support::sampleItems(400);
        const QDateTime base = at(2026, 11, 20, 9);
        // From two days before to 30 hours after a fixed base, so items pass through upcoming,
        // running and past states.
        for (const int hours : {-48, -2, 0, 1, 3, 30}) {
            const QDateTime now = base.addSecs(hours * 3600);
            for (const CalendarEvent &e : items) {
                const QList<CalendarEvent> tasks = e.topicTasks(items);
                const RowPresentation p = rowPresentation(e, tasks, now, {}, light());
                // rowShape sees only the item, the task count and now; it must agree with the
                // shape of the full presentation in every case.
                QCOMPARE(rowShape(e, int(tasks.size()), now), shapeOf(p));
            }
        }
    }

    // Each row's next change is in the future, and nothing about the row
    // changes before it.
    void nextChange_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<double>("offset");
        // NaN in this column means rowNextChange returns an invalid QDateTime.
        QTest::addColumn<double>("next"); // seconds from the start; NaN: never

        const CalendarEvent cls = timed(QStringLiteral("c"), QStringLiteral("Lecture"), nineAm, 90);
        CalendarEvent done = cls;
        done.completed = true;
        // A day ahead, the next change is 7200 s before the start, two hours out, where the
        // countdown begins.
        QTest::newRow("a day ahead: when the countdown starts") << cls << -86400.0 << -7200.0;
        // At 5000 s before (83 min 20 s) the countdown shows minutes, so the next change is the
        // next whole minute, 4980 s (83 min) before.
        QTest::newRow("duration shown: the next minute") << cls << -5000.0 << -4980.0;
        // Inside the live-timer range the text changes every second: from -100.5 s the next change
        // is at -100 s.
        QTest::newRow("live timer: the next second") << cls << -100.5 << -100.0;
        // 6000 s is past the 5400 s end of the 90-minute class, so the row never changes again.
        QTest::newRow("ended: never") << cls << 6000.0 << qQNaN();
        QTest::newRow("completed: never") << done << -100.0 << qQNaN();
    }

    void nextChange()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(double, offset);
        QFETCH(double, next);
        // Milliseconds keep the half second of the live-timer row, which addSecs would drop.
        const QDateTime now = item.start.addMSecs(qint64(offset * 1000));
        const QDateTime change = rowNextChange(item, now);
        if (qIsNaN(next)) {
            // An invalid time means never; there is no later state to compare against.
            QVERIFY(!change.isValid());
            return;
        }
        QCOMPARE(change, item.start.addMSecs(qint64(next * 1000)));
        // One millisecond before the change the countdown text must equal the one at now, so
        // nothing changes sooner than reported.
        const RowPresentation before = rowPresentation(item, {}, change.addMSecs(-1), {}, light());
        const RowPresentation here = rowPresentation(item, {}, now, {}, light());
        QCOMPARE(before.countdownText, here.countdownText);
    }

    // Checks the geometry of a row with two topic lines and a location, and which points hit which
    // line.
    void topicLineHitTest()
    {
        CalendarEvent cls = timed(QStringLiteral("c"), QStringLiteral("CS101 Lecture"), nineAm, 90);
        cls.location = QStringLiteral("Hall B");
        const CalendarEvent quiz = coursework(QStringLiteral("q"), QStringLiteral("CS101 Quiz: Unit 3"), nineAm);
        const CalendarEvent reading = coursework(QStringLiteral("r"), QStringLiteral("CS101 Reading: Ch. 7"), nineAm);
        const RowFonts fonts = RowFonts::standard();
        const RowPresentation p = rowPresentation(cls, {quiz, reading}, nineAm.addSecs(-600), {}, light());
        // The height comes from the shape, as the list sizes rows, so the layout is checked at the
        // size the list gives it.
        const qreal height = rowHeight(shapeOf(p), fonts);
        // A 500-wide row at the origin, so geometry values can be compared with the height
        // directly.
        const RowGeometry g = layoutRow(p, QRectF(0, 0, 500, height), fonts);

        QCOMPARE(g.topicLines.size(), 2);
        // topicLineAt returns the index of the line under the point.
        QCOMPARE(topicLineAt(g, g.topicLines[1].center()), 1);
        // The whole width of the text column takes the click, not only the text.
        QCOMPARE(topicLineAt(g, QPointF(g.topicLines[0].right() - 1, g.topicLines[0].center().y())), 0);
        // Points on the title, location or time give -1, so clicks there open the row's own item.
        QCOMPARE(topicLineAt(g, g.title.center()), -1);
        QCOMPARE(topicLineAt(g, g.location.center()), -1);
        QCOMPARE(topicLineAt(g, g.timeText.center()), -1);
        // Lines follow each other inside the row, the time column to their right.
        QVERIFY(g.title.bottom() <= g.topicLines[0].top());
        QVERIFY(g.topicLines[1].bottom() <= g.location.top());
        // The 0.01 allows for floating-point rounding in the layout.
        QVERIFY(g.location.bottom() <= height + 0.01);
        // The time column has a fixed width, whatever its text.
        QCOMPARE(g.timeText.width(), rowTimeColumnWidth);
        // Text lines end at least 8 pixels left of the time column.
        QVERIFY(g.topicLines[0].right() <= g.timeText.left() - 8 + 0.01);
    }

    // Every case of the row on one picture, light and dark, for people to look at.
    void gallery()
    {
        // Any warning while building or painting the gallery fails the slot.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        const QDateTime now = at(2026, 3, 10, 9, 20);
        // The date in the local zone, so the all-day item starts on the day shown.
        const QDate today = now.toLocalTime().date();

        CalendarEvent coloured = timed(QStringLiteral("g1"), QStringLiteral("MATH 2410A Lecture"), at(2026, 3, 10, 10), 75);
        coloured.eventColour = QStringLiteral("#5484ed");
        coloured.location = QStringLiteral("Hall B, room 204");
        const CalendarEvent plain = timed(QStringLiteral("g2"), QStringLiteral("Choir rehearsal"), at(2026, 3, 10, 13), 120,
                                          QStringLiteral("Choir"));
        CalendarEvent running = timed(QStringLiteral("g3"), QStringLiteral("HIST210 Seminar"), at(2026, 3, 10, 9), 50);
        running.location = QStringLiteral("Library 3");
        CalendarEvent past = timed(QStringLiteral("g4"), QStringLiteral("BIO 12 Lab"), at(2026, 3, 10, 7, 30), 90);
        past.location = QStringLiteral("Lab 2");
        CalendarEvent pastColoured = past;
        pastColoured.id = QStringLiteral("g4c");
        pastColoured.title = QStringLiteral("Office hours");
        pastColoured.eventColour = QStringLiteral("#dc2127");
        CalendarEvent completed = coursework(QStringLiteral("g5"), QStringLiteral("CS101 Quiz: Unit 2"), at(2026, 3, 10, 11));
        completed.completed = true;
        CalendarEvent checked = coursework(QStringLiteral("g5c"), QStringLiteral("Task: submit lab report"),
                                           at(2026, 3, 10, 12));
        checked.completed = true;
        checked.eventColour = QStringLiteral("#bdbdbd");
        // A five-day all-day item, drawn without a time column.
        const CalendarEvent wholeDay = allDay(QStringLiteral("g6"), QStringLiteral("Reading week"), today, 5);
        CalendarEvent local = timed(QStringLiteral("g7"), QStringLiteral("Dentist"), at(2026, 3, 10, 16, 30), 30,
                                    QStringLiteral("Personal"));
        local.appleCalendar = true;
        CalendarEvent host = timed(QStringLiteral("g8"), QStringLiteral("CS101 Lecture"), at(2026, 3, 10, 10, 30), 80);
        host.location = QStringLiteral("Engineering 1.12");
        CalendarEvent quiz = coursework(QStringLiteral("g8q"), QStringLiteral("CS101 Quiz: Unit 3"), host.start);
        quiz.notes = QStringLiteral("Chapters 4 and 5");
        CalendarEvent reading = coursework(QStringLiteral("g8r"), QStringLiteral("CS101 Reading: Ch. 7"), host.start);
        reading.eventColour = QStringLiteral("#e67c73");
        CalendarEvent markup = timed(QStringLiteral("g9"), QStringLiteral("Study group"), at(2026, 3, 10, 19), 60,
                                     QStringLiteral("Friends"));
        markup.notes = QStringLiteral("<p>&nbsp;</p><br>");
        CalendarEvent withNotes = markup;
        withNotes.id = QStringLiteral("g10");
        // A title long enough to test how the row handles text that does not fit.
        withNotes.title = QStringLiteral("Due soon: EXAM prep session with a long title that will not fit");
        withNotes.notes = QStringLiteral("<b>bring</b> notes");
        withNotes.calendarName.reset();
        withNotes.isFree = true;
        // Starts 30 minutes after the gallery's now of 9:20, with an hour's length.
        withNotes.start = at(2026, 3, 10, 9, 50);
        withNotes.end = withNotes.start.addSecs(3600);

        // A caption and everything rowPresentation needs for one drawn row.
        struct Case {
            QString caption;
            CalendarEvent item;
            QList<CalendarEvent> tasks;
            RowState state;
        };
        // RowState is {selected, hover}; an empty one is neither.
        const QList<Case> cases = {
            {QStringLiteral("coloured, starts in 40 min (live timer)"), coloured, {}, {}},
            {QStringLiteral("coloured, hovered and selected"), coloured, {}, {true, 1.0}},
            {QStringLiteral("plain, another calendar, starts in 3h 40m"), plain, {}, {}},
            {QStringLiteral("plain, running: ends in"), running, {}, {}},
            {QStringLiteral("plain, selected"), running, {}, {true, 0.0}},
            {QStringLiteral("plain, past (half opacity)"), past, {}, {}},
            {QStringLiteral("coloured, past (card 0.22, secondary text)"), pastColoured, {}, {}},
            {QStringLiteral("completed task"), completed, {}, {}},
            {QStringLiteral("task closed with a check mark (grey card)"), checked, {}, {}},
            {QStringLiteral("all-day, several days (no time column)"), wholeDay, {}, {}},
            {QStringLiteral("local calendar, no colour: bar"), local, {}, {}},
            {QStringLiteral("class with two topic tasks"), host, {quiz, reading}, {}},
            {QStringLiteral("notes of only markup: no icon"), markup, {}, {}},
            {QStringLiteral("task with notes, due in 30 min, long title"), withNotes, {}, {}},
        };

        // A first pass over the cases adds up their heights so the image can be sized before
        // painting.
        const RowFonts fonts = RowFonts::standard();
        const QFont captionFont = rowDetailFont();
        const int width = 620;
        const int gap = 26;
        int height = 10;
        for (const Case &c : cases) {
            const RowPresentation p = rowPresentation(c.item, c.tasks, now, c.state, light());
            // Each case takes a caption gap, its row height rounded down, and an 8-pixel space;
            // the painting loop advances by the same amounts so the image fits.
            height += gap + int(rowHeight(shapeOf(p), fonts)) + 8;
        }
        // Two columns: light on the left, dark on the right.
        QImage image(2 * width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        for (const QPalette &palette : {lightPalette(), darkPalette()}) {
            // The palette decides which column this pass paints into.
            const int left = palette == lightPalette() ? 0 : width;
            const ViewColours colours = ViewColours::from(palette);
            // Each column gets its palette's window colour, as the list would show behind rows.
            painter.fillRect(QRect(left, 0, width, height), palette.color(QPalette::Window));
            int y = 10;
            for (const Case &c : cases) {
                painter.setFont(captionFont);
                painter.setPen(colours.secondary);
                painter.drawText(QPointF(left + 24, y + 16), c.caption);
                y += gap;
                // Built again with this palette's colours, since the first pass used only the
                // light ones for heights.
                const RowPresentation p = rowPresentation(c.item, c.tasks, now, c.state, colours);
                const qreal h = rowHeight(shapeOf(p), fonts);
                // The row is inset 24 pixels from the column's left edge and is 32 pixels narrower
                // than the column.
                paintRow(painter, p, layoutRow(p, QRectF(left + 24, y, width - 32, h), fonts), fonts);
                y += int(h) + 8;
            }
        }
        // The painter must be ended before the image is saved so all drawing is flushed.
        painter.end();
        const QString path = screenshotPath(QStringLiteral("item-rows.png"));
        QVERIFY(image.save(path));
        // Prints where the picture went so it can be opened by hand.
        qInfo("gallery: %s", qPrintable(path));
    }
};

// Creates the application, calling initMain first, and runs every private slot.
QTEST_MAIN(TestItemRow)
#include "test_itemrow.moc"
