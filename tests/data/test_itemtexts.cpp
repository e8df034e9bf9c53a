/*
 * Qt Test cases that pin down the text helpers: the countdown shown for a calendar item at a given
 * moment, live timer formatting, splitting a title into a kind label and a cleaned title, text
 * style fonts relative to a base font, terminal sanitising, and cluster-aware shortening. Each
 * data-driven slot pairs with a `_data` slot whose rows QTest feeds to it one at a time. The
 * factory functions anchor every event on one fixed UTC instant, so row offsets read as seconds
 * from an item's start. `initMain` fixes the time zone before the test application is built.
 */
#include "common/TestEnvironment.h"

#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/data/texts/TerminalText.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

using namespace vandrel;

// Registers `CalendarEvent` as a metatype so it can be a QTest column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(vandrel::CalendarEvent)

namespace {

// Every fixture starts here; the rows give all times as seconds relative to this start.
const QDateTime classStart(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC);

// The default length of 5400 s gives the "ends in 1h 30m" text seen at the start.
CalendarEvent timedClass(qint64 lengthSeconds = 5400)
{
    CalendarEvent e(QStringLiteral("c1"), QStringLiteral("CS101 Lecture"), std::nullopt, classStart,
                    classStart.addSecs(lengthSeconds), false);
    e.calendarName = QStringLiteral("Classes");
    return e;
}

// Marked as a Google task, so its countdown reads "due in" and nothing is shown once it starts.
CalendarEvent googleTask()
{
    CalendarEvent e(QStringLiteral("t1"), QStringLiteral("Quiz: Unit 3"), std::nullopt, classStart,
                    classStart.addSecs(3600), false);
    e.googleTask = true;
    return e;
}

// A timed free item of the primary calendar: coursework, so task-like.
CalendarEvent freeCoursework()
{
    CalendarEvent e(QStringLiteral("f1"), QStringLiteral("Essay draft"), std::nullopt, classStart,
                    classStart.addSecs(3600), false);
    e.isFree = true;
    return e;
}

// The same class marked completed; the rows expect no countdown either before it or while it runs.
CalendarEvent completedClass()
{
    CalendarEvent e = timedClass();
    e.completed = true;
    return e;
}

// Spans two whole days; the rows expect no countdown before it or during it.
CalendarEvent allDay()
{
    CalendarEvent e(QStringLiteral("a1"), QStringLiteral("Reading week"), std::nullopt,
                    QDateTime(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC),
                    QDateTime(QDate(2026, 3, 12), QTime(0, 0), Qt::UTC), true);
    e.calendarName = QStringLiteral("Holidays");
    return e;
}

} // namespace

class TestItemTexts : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private slots:
    // `nextEvaluation` and `nextChange` are offsets from the start too, turned into instants by
    // `at` in `countdown`. The rows show coarse "Xh Ym" text beyond an hour, re-decided each
    // minute, and live h:mm:ss text within the last hour, which changes every second.
    void countdown_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<double>("offset"); // seconds from the item's start to now
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("live");
        QTest::addColumn<double>("nextEvaluation"); // seconds from the start
        QTest::addColumn<double>("nextChange");

        const CalendarEvent cls = timedClass();
        // More than 7200 s out, nothing is shown; the next evaluation falls exactly at -7200,
        // where the text begins.
        QTest::newRow("class 7201 s before") << cls << -7201.0 << "" << false << -7200.0 << -7200.0;
        // Coarse text is not live, so both next moments are one minute later: -7200 + 60 = -7140.
        QTest::newRow("class 7200 s before") << cls << -7200.0 << "starts in 2h 0m" << false << -7140.0 << -7140.0;
        // Decided at the schedule's moment 3660 s before the start.
        QTest::newRow("class 3601 s before") << cls << -3601.0 << "starts in 1h 1m" << false << -3600.0 << -3600.0;
        // Live text keeps evaluating on the minute schedule (-3540) but changes one second later
        // (-3599), which drives the ticking timer.
        QTest::newRow("class 3600 s before") << cls << -3600.0 << "starts in 1:00:00" << true << -3540.0 << -3599.0;
        // Half a second later the row still reads 1:00:00 with the same next moments, so the live
        // text is not rounded down mid-second.
        QTest::newRow("class live between moments") << cls << -3599.5 << "starts in 1:00:00" << true << -3540.0 << -3599.0;
        // Both next moments land on the start, where the label switches from "starts in" to "ends
        // in".
        QTest::newRow("class 1 s before") << cls << -1.0 << "starts in 0:00:01" << true << 0.0 << 0.0;
        // At the start 5400 s remain, more than an hour, so the text goes back to coarse "1h 30m".
        QTest::newRow("class at its start") << cls << 0.0 << "ends in 1h 30m" << false << 60.0 << 60.0;
        // At offset 1800 the end is 3600 s away, which is just enough for live text.
        QTest::newRow("class 3600 s before its end") << cls << 1800.0 << "ends in 1:00:00" << true << 1860.0 << 1801.0;
        QTest::newRow("class at its end") << cls << 5400.0 << "" << false << 5460.0 << 5460.0;

        // An end between two moments: the timer stops at zero until the next one.
        const CalendarEvent shortClass = timedClass(90);
        // The 90 s class ends at offset 90, between schedule moments 60 and 120, so 0:00:00 stays
        // on screen until 120.
        QTest::newRow("after an end off the schedule") << shortClass << 100.0 << "ends in 0:00:00" << true << 120.0 << 120.0;
        QTest::newRow("next moment after that end") << shortClass << 120.0 << "" << false << 180.0 << 180.0;

        // A task counts down to its start only; at its start nothing is shown.
        const CalendarEvent task = googleTask();
        QTest::newRow("task 7200 s before") << task << -7200.0 << "due in 2h 0m" << false << -7140.0 << -7140.0;
        QTest::newRow("task 30 s before") << task << -30.0 << "due in 0:00:30" << true << 0.0 << -29.0;
        QTest::newRow("task at its start") << task << 0.0 << "" << false << 60.0 << 60.0;
        // Free coursework counts down like a task: 600 s before gives live "due in 0:10:00", while
        // running it shows nothing.
        QTest::newRow("free coursework before") << freeCoursework() << -600.0 << "due in 0:10:00" << true << -540.0 << -599.0;
        QTest::newRow("free coursework running") << freeCoursework() << 600.0 << "" << false << 660.0 << 660.0;

        // Completed and all-day items show nothing, but evaluation still continues every 60 s.
        QTest::newRow("completed class before") << completedClass() << -600.0 << "" << false << -540.0 << -540.0;
        QTest::newRow("completed class running") << completedClass() << 600.0 << "" << false << 660.0 << 660.0;
        QTest::newRow("all-day") << allDay() << -600.0 << "" << false << -540.0 << -540.0;
        QTest::newRow("all-day running") << allDay() << 600.0 << "" << false << 660.0 << 660.0;
    }

    void countdown()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(double, offset);
        QFETCH(QString, text);
        QFETCH(bool, live);
        QFETCH(double, nextEvaluation);
        QFETCH(double, nextChange);

        // Seconds become milliseconds, so fractional offsets such as -3599.5 survive.
        const auto at = [&](double seconds) { return item.start.addMSecs(qint64(seconds * 1000)); };
        const Countdown c = vandrel::countdown(item, at(offset));
        QCOMPARE(c.text(), text);
        QCOMPARE(c.isShown(), !text.isEmpty());
        QCOMPARE(c.live, live);
        QCOMPARE(c.nextEvaluation, at(nextEvaluation));
        QCOMPARE(c.nextChange, at(nextChange));
        // A shown countdown targets the end under "ends in" and the start under any other label.
        if (c.isShown())
            QCOMPARE(c.target, c.label == QLatin1String("ends in") ? item.end : item.start);
    }

    // The decision holds between two moments of the schedule, so a repaint
    // in between shows what the last moment decided.
    void countdownIsStableBetweenMoments()
    {
        const CalendarEvent cls = timedClass();
        // -5400 is a schedule moment. 59 s later 5341 s remain (1h 29m 1s), yet the text must
        // still read "1h 30m".
        const Countdown atMoment = vandrel::countdown(cls, classStart.addSecs(-5400));
        const Countdown later = vandrel::countdown(cls, classStart.addSecs(-5400 + 59));
        QCOMPARE(later.text(), atMoment.text());
        QCOMPARE(later.text(), QStringLiteral("starts in 1h 30m"));
    }

    // The rows show whole seconds rounded up, negatives clamped to zero, and hours not wrapped at
    // 24.
    void liveTimerText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("an hour") << qint64(3600000) << "1:00:00";
        QTest::newRow("just under an hour") << qint64(3599000) << "0:59:59";
        QTest::newRow("part of a second rounds up") << qint64(1) << "0:00:01";
        QTest::newRow("zero") << qint64(0) << "0:00:00";
        QTest::newRow("past the target") << qint64(-5000) << "0:00:00";
        // 25 × 3600 + 61 = 90061 s, giving 25:01:01.
        QTest::newRow("many hours") << qint64((25 * 3600 + 61) * 1000LL) << "25:01:01";
    }

    void liveTimerText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(vandrel::liveTimerText(ms), text);
    }

    // A class keeps its stored title and gets no label. Tasks and coursework get an upper-case
    // kind label and a title with runs of spaces collapsed.
    void eventTitleText_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");

        CalendarEvent cls = timedClass();
        cls.title = QStringLiteral("  Task:  CS101   Quiz: Unit 3 ");
        QTest::newRow("class keeps its title as stored") << cls << "" << "  Task:  CS101   Quiz: Unit 3 ";

        CalendarEvent quiz = googleTask();
        quiz.title = QStringLiteral("CS101 Quiz: Unit 3");
        // The "Quiz:" found inside the title becomes the label and is removed from the title text.
        QTest::newRow("assessment title") << quiz << "QUIZ:" << "CS101 Unit 3";

        CalendarEvent plain = googleTask();
        plain.title = QStringLiteral("Task:  read   ch. 2");
        QTest::newRow("clean title") << plain << "TASK:" << "read ch. 2";

        CalendarEvent keyword = freeCoursework();
        keyword.title = QStringLiteral("Final exam review");
        // Here the label comes from the word "exam" in the title, and the title itself stays
        // whole.
        QTest::newRow("keyword label, clean title") << keyword << "EXAM:" << "Final exam review";
    }

    void eventTitleText()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(QString, label);
        QFETCH(QString, title);
        const TitleText text = vandrel::eventTitleText(item);
        QCOMPARE(text.kindLabel, label);
        QCOMPARE(text.title, title);
        // `plain` joins the label and the title with one space, or gives the title alone when
        // there is no label.
        QCOMPARE(text.plain(), label.isEmpty() ? title : label + u' ' + title);
    }

    // A QFont carries either a point size or a pixel size, so both kinds of base are covered.
    void textStyles_data()
    {
        QTest::addColumn<QFont>("base");
        QFont points;
        points.setPointSizeF(10);
        QFont pixels;
        pixels.setPixelSize(26);
        QTest::newRow("system font in points") << points;
        QTest::newRow("system font in pixels") << pixels;
    }

    // Sizes follow the system font and keep their order; body is the font itself.
    void textStyles()
    {
        QFETCH(QFont, base);
        const auto size = [&](TextStyle s) {
            const QFont f = textStyleFont(s, base);
            // `pointSizeF` is -1 for a pixel-sized font, so this falls back to the pixel size.
            return f.pointSizeF() > 0 ? f.pointSizeF() : double(f.pixelSize());
        };
        const double body = base.pointSizeF() > 0 ? base.pointSizeF() : base.pixelSize();
        QCOMPARE(size(TextStyle::Body), body);
        QCOMPARE(textStyleFont(TextStyle::Body, base).weight(), QFont::Normal);
        QCOMPARE(size(TextStyle::Headline), body);
        QCOMPARE(textStyleFont(TextStyle::Headline, base).weight(), QFont::DemiBold);
        // The strict order from Title down to Caption must hold in either unit.
        QVERIFY(size(TextStyle::Title) > size(TextStyle::Title2));
        QVERIFY(size(TextStyle::Title2) > size(TextStyle::Title3));
        QVERIFY(size(TextStyle::Title3) > size(TextStyle::Body));
        QVERIFY(size(TextStyle::Body) > size(TextStyle::Callout));
        QVERIFY(size(TextStyle::Callout) > size(TextStyle::Subheadline));
        QVERIFY(size(TextStyle::Subheadline) > size(TextStyle::Caption));
        QCOMPARE(size(TextStyle::Caption2), size(TextStyle::Caption));
        // The optional third argument sets the weight.
        QCOMPARE(textStyleFont(TextStyle::Caption2, base, QFont::Medium).weight(), QFont::Medium);
        QCOMPARE(textStyleFont(TextStyle::Caption, base).family(), base.family());
    }

    // Each character that could drive, reorder or split a terminal line.
    void terminalText_data()
    {
        // Each row puts one character between "Lab" and "3".
        QTest::addColumn<char16_t>("character");
        const QList<QPair<const char *, char16_t>> characters = {
            {"NUL", 0x0000}, {"ESC", 0x001b}, {"line feed", 0x000a}, {"DEL", 0x007f}, {"CSI", 0x009b},
            {"Arabic letter mark", 0x061c}, {"left-to-right mark", 0x200e}, {"right-to-left mark", 0x200f},
            {"line separator", 0x2028}, {"paragraph separator", 0x2029},
            {"left-to-right embedding", 0x202a}, {"right-to-left embedding", 0x202b},
            {"pop directional formatting", 0x202c}, {"left-to-right override", 0x202d},
            {"right-to-left override", 0x202e}, {"left-to-right isolate", 0x2066},
            {"right-to-left isolate", 0x2067}, {"first strong isolate", 0x2068},
            {"pop directional isolate", 0x2069},
        };
        for (const auto &[name, character] : characters)
            QTest::newRow(name) << character;
    }

    void terminalText()
    {
        QFETCH(char16_t, character);
        const QString title = QStringLiteral("Lab") + QChar(character) + QStringLiteral("3");
        // Each listed character must turn into a single space, leaving the words apart but on one
        // line.
        QCOMPARE(vandrel::terminalText(title), QStringLiteral("Lab 3"));
    }

    void terminalTextKeepsPrintableText()
    {
        // Accented, non-Latin and joined-emoji text must pass through unchanged, so the filter
        // removes only the listed kinds of character.
        const QString text = QStringLiteral("Café · Ünïcode — \u05e9\u05dc\u05d5\u05dd \U0001F44D\u200d\u2764 tab-free");
        QCOMPARE(vandrel::terminalText(text), text);
    }

    void shortened_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The limit is 10: ten units pass unchanged, and eleven become nine plus the ellipsis, so
        // the ellipsis counts toward the limit.
        const QString a9 = QString(9, u'a');
        QTest::newRow("short enough") << a9 + u'b' << a9 + u'b';
        QTest::newRow("one over") << a9 + QStringLiteral("bc") << a9 + u'…';
        // Eight a's plus a two-unit pair fill all ten units. The pair is dropped whole, so the
        // result has only 9 units.
        QTest::newRow("a surrogate pair is not split")
            << QString(8, u'a') + QStringLiteral("\U0001F600xyz") << QString(8, u'a') + u'…';
        QTest::newRow("a letter keeps its accent")
            << QString(8, u'a') + QStringLiteral("e\u0301\u0302xyz") << QString(8, u'a') + u'…';
        QTest::newRow("an emoji with its skin tone stays whole")
            << QString(7, u'a') + QStringLiteral("\U0001F44D\U0001F3FDxyz") << QString(7, u'a') + u'…';
        // A single cluster of 21 units is longer than the line, so only the ellipsis is left.
        QTest::newRow("one character longer than the line") << QStringLiteral("e") + QString(20, QChar(0x0301))
                                                            << QStringLiteral("…");
    }

    void shortened()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(vandrel::shortened(text, 10), expected);
    }

    // A run of combining marks keeps its letter and the first marks only,
    // whether the text is cut or not; real clusters stay whole.
    void shortenedCapsARunOfMarks_data()
    {
        // With a limit of 200 nothing is cut for length; only long runs of marks are trimmed.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QChar acute(0x0301);
        const QString stem = QStringLiteral("\U0001D165"); // a combining mark beyond 16 bits
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
        QTest::newRow("60,000 marks on one letter")
            << QStringLiteral("Lab e") + QString(60'000, acute) << QStringLiteral("Lab e") + QString(31, acute) + u'…';
        QTest::newRow("40 marks in a short title") << u'e' + QString(40, acute) + QStringLiteral(" 3")
                                                   << u'e' + QString(31, acute) + QStringLiteral(" 3");
        QTest::newRow("a pair of marks is not split at the cap")
            << u'e' + QString(30, acute) + stem + u'x' << u'e' + QString(30, acute) + u'x';
        // A joined family is one cluster of many units and is kept whole.
        QTest::newRow("an emoji family stays whole") << family + QStringLiteral(" day") << family + QStringLiteral(" day");
    }

    void shortenedCapsARunOfMarks()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(vandrel::shortened(text, 200), expected);
    }

    void shortenedReadsOnlyTheStart()
    {
        // Ten million units must come back as exactly 200, ending in the ellipsis.
        const QString huge(10'000'000, u'x');
        const QString cut = vandrel::shortened(huge, 200);
        QCOMPARE(cut.size(), 200);
        QVERIFY(cut.endsWith(u'…'));
    }
};

// With the GUI-less main, `initMain` runs before the application object is created, so the zone is
// set first.
QTEST_GUILESS_MAIN(TestItemTexts)
#include "test_itemtexts.moc"
