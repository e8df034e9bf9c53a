// The editor's state: how it opens, the titles and colours it derives, the
// repetition rule, and the reactions that keep the form's fields sensible.
#include "common/TestEnvironment.h"

#include "EditingTestSupport.h"

#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/editing/EditorState.h"
#include "Vandrel/editing/HtmlText.h"
#include "Vandrel/editing/TypedInput.h"

#include <QSignalSpy>
#include <QTest>

using namespace vandrel;
using editingtest::allDayItem;
using editingtest::at;
using editingtest::clock;
using editingtest::timedClass;

// Registers the list and set types so they can serve as QTest data columns and be fetched with
// QFETCH; without this, addColumn for these types does not compile.
Q_DECLARE_METATYPE(QList<vandrel::CalendarEvent>)
Q_DECLARE_METATYPE(QSet<int>)

namespace {

// Berlin is the zone most rows use; New York supplies a zone behind UTC and the spring-forward and
// fall-back nights used by the creation and wall-clock rows.
const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");

// Weekday numbers as weekdayNumber returns them, Sunday 1 through Saturday 7, as kindsAndRules
// checks; only the days the rows need are named.
constexpr int sunday = 1, monday = 2, wednesday = 4, thursday = 5, saturday = 7;

// Opens a new item with "now" fixed at 09:00 Berlin on 2025-03-20, so a new item on that date
// starts 10:00 and ends 11:00. The events serve as the classes looked up for coursework times and
// for the default repeat end.
std::unique_ptr<EditorState> newItem(QDate day, const QList<CalendarEvent> &events = {})
{
    return EditorState::forCreate(day, at(berlin, 2025, 3, 20, 9, 0), berlin, events);
}

// Opens an existing item in Berlin with no other events, so no class can alter its times.
std::unique_ptr<EditorState> editing(const CalendarEvent &item)
{
    return EditorState::forEdit(item, berlin, {});
}

} // namespace

// Each private slot is one QTest case, and a slot ending in _data fills the rows its namesake
// reads with QFETCH. Every case builds its own EditorState, so no state carries over between rows.
class TestEditorModel : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_GB.UTF-8"); }

private Q_SLOTS:
    // --- typed times and dates ---

    // Times as people write them, over a field at 5:30 PM or 10:00 AM; an
    // invalid time where nothing can be read.
    void readTypedTime_data()
    {
        // An invalid QTime in the read column marks text that must not be read at all.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("current");
        QTest::addColumn<bool>("twelveHour");
        QTest::addColumn<QTime>("read");
        // The current field time decides which half of the day a bare time takes on a twelve-hour
        // clock: "9:15" over 17:30 reads as 21:15, but as 09:15 on a 24-hour clock.
        const QTime pm(17, 30), am(10, 0);
        QTest::newRow("9:15 AM") << "9:15 AM" << pm << true << QTime(9, 15);
        QTest::newRow("9:15a") << "9:15a" << pm << true << QTime(9, 15);
        QTest::newRow("915a") << "915a" << pm << true << QTime(9, 15);
        QTest::newRow("9 a.m.") << "9 a.m." << pm << true << QTime(9, 0);
        QTest::newRow("4:30p") << "4:30p" << am << true << QTime(16, 30);
        QTest::newRow("4:30 P.M.") << "4:30 P.M." << am << true << QTime(16, 30);
        // On the twelve-hour reading "12 am" is midnight and "12:00 PM" is noon.
        QTest::newRow("12 am") << "12 am" << pm << true << QTime(0, 0);
        QTest::newRow("12:00 PM") << "12:00 PM" << am << true << QTime(12, 0);
        // An hour past 12 is taken as given, and a redundant "pm" is allowed; the contradicting
        // "16:30 am" and "0:05 pm" further down are rejected.
        QTest::newRow("16:30 pm") << "16:30 pm" << am << true << QTime(16, 30);
        QTest::newRow("16:30 on a twelve-hour clock") << "16:30" << am << true << QTime(16, 30);
        QTest::newRow("0:05") << "0:05" << pm << true << QTime(0, 5);
        QTest::newRow("9:15 keeps the afternoon") << "9:15" << pm << true << QTime(21, 15);
        QTest::newRow("9:15 on a 24-hour clock") << "9:15" << pm << false << QTime(9, 15);
        // Three or four digits with no separator are read as hours followed by two minute digits,
        // so "0930" is 09:30 and "1405" is 14:05.
        QTest::newRow("0930") << "0930" << pm << false << QTime(9, 30);
        QTest::newRow("1405") << "1405" << am << false << QTime(14, 5);
        // A dot separates hours and minutes too, and an explicit suffix applies even when the
        // field uses a 24-hour clock.
        QTest::newRow("9.15 pm") << "9.15 pm" << am << false << QTime(21, 15);
        // A bare hour keeps the field's current minutes: "9" over 17:30 is 21:30 on a twelve-hour
        // clock and 09:30 on a 24-hour one.
        QTest::newRow("a bare hour keeps the minutes") << "9" << pm << true << QTime(21, 30);
        QTest::newRow("a bare 24-hour hour") << "9" << pm << false << QTime(9, 30);
        QTest::newRow("surrounding spaces") << "  7:45 am " << pm << true << QTime(7, 45);
        // Each row from here on must give no time: out-of-range parts, a suffix that contradicts
        // the hour, a single minute digit, too many digits, an unknown word, or nothing typed.
        QTest::newRow("minutes past 59") << "9:75" << pm << true << QTime();
        QTest::newRow("hour 24") << "24:00" << pm << false << QTime();
        QTest::newRow("16:30 am") << "16:30 am" << pm << true << QTime();
        QTest::newRow("0:05 pm") << "0:05 pm" << pm << true << QTime();
        QTest::newRow("one minute digit") << "9:5" << pm << true << QTime();
        QTest::newRow("five digits") << "09150" << pm << true << QTime();
        QTest::newRow("another word") << "9:15 xm" << pm << true << QTime();
        QTest::newRow("empty") << "" << pm << true << QTime();
    }

    void readTypedTime()
    {
        QFETCH(QString, typed);
        QFETCH(QTime, current);
        QFETCH(bool, twelveHour);
        QFETCH(QTime, read);
        // The locale is fixed to en_US whatever the default is, so the English AM and PM words
        // apply. value_or turns "nothing read" into an invalid QTime to match the rows.
        QCOMPARE(vandrel::readTypedTime(typed, current, twelveHour, QLocale(QStringLiteral("en_US"))).value_or(QTime()),
                 read);
    }

    // The locale's own words for the halves of the day, and their first
    // letters where they differ in it ("π.μ." and "μ.μ." in Greek).
    void readTypedTimeInTheLocalesWords()
    {
        const QLocale greek(QStringLiteral("el_GR"));
        // The Greek PM word is appended after a space, in the same way the English rows write "
        // pm".
        QCOMPARE(vandrel::readTypedTime(QStringLiteral("3:00 ") + greek.pmText(), QTime(9, 0), true, greek), QTime(15, 0));
        QCOMPARE(vandrel::readTypedHalf(greek.amText(), greek), std::optional<bool>(false));
        // A Greek half's first letter alone is enough, and a Latin "p" still means PM under the
        // Greek locale.
        QCOMPARE(vandrel::readTypedHalf(greek.pmText().left(1), greek), std::optional<bool>(true));
        QCOMPARE(vandrel::readTypedHalf(QStringLiteral("p"), greek), std::optional<bool>(true));
        const QLocale korean(QStringLiteral("ko_KR")); // 오전 and 오후 begin alike
        QCOMPARE(vandrel::readTypedHalf(korean.pmText(), korean), std::optional<bool>(true));
        // Both Korean words start with the same letter, so that letter alone yields an empty
        // optional rather than a guess.
        QCOMPARE(vandrel::readTypedHalf(korean.pmText().left(1), korean), std::optional<bool>());
    }

    // Dates typed part by part: a four-digit year is that year, one or two
    // digits are in the century of the date before.
    void typedDate_data()
    {
        // firstPart is the index of the format's part where typing starts; the parts not typed
        // come from the reference date 2026-03-02.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("firstPart");
        QTest::addColumn<QDate>("read");
        const QString us = QStringLiteral("M/d/yy");
        // With reference year 2026, "26" becomes 2026 and the one-digit "7" becomes 2007, both
        // taken in the century of the date before.
        QTest::newRow("12/24/2026") << "12/24/2026" << us << 0 << QDate(2026, 12, 24);
        QTest::newRow("12/24/26") << "12/24/26" << us << 0 << QDate(2026, 12, 24);
        QTest::newRow("3/1/2027") << "3/1/2027" << us << 0 << QDate(2027, 3, 1);
        QTest::newRow("a one-digit year") << "3/1/7" << us << 0 << QDate(2007, 3, 1);
        // Starting at part 2 (the year in M/d/yy), "2028" replaces only the year and gives
        // 2028-03-02; starting at part 1, "15" sets the day; starting at part 0, "12" sets the
        // month and keeps day 2 and year 2026.
        QTest::newRow("the year alone, four digits") << "2028" << us << 2 << QDate(2028, 3, 2);
        QTest::newRow("the day alone") << "15" << us << 1 << QDate(2026, 3, 15);
        QTest::newRow("from the month, day and year kept") << "12" << us << 0 << QDate(2026, 12, 2);
        QTest::newRow("a four-digit year in a four-digit format") << "24.12.2026" << "dd.MM.yyyy" << 0
                                                                 << QDate(2026, 12, 24);
        // A two-digit year is still accepted where the format asks for four.
        QTest::newRow("two digits in a four-digit format") << "24.12.27" << "dd.MM.yyyy" << 0 << QDate(2027, 12, 24);
        // Each of these rows must give an invalid date: a three-digit year, 29 February in a
        // non-leap year, more numbers than parts, or numbers where the format expects a month's
        // name.
        QTest::newRow("three-digit year") << "12/24/202" << us << 0 << QDate();
        QTest::newRow("a day the year lacks") << "2/29/27" << us << 0 << QDate();
        QTest::newRow("more numbers than parts") << "12/24/26/1" << us << 0 << QDate();
        QTest::newRow("a month's name") << "24 12 2026" << "d MMM yyyy" << 0 << QDate();
    }

    void typedDate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, format);
        QFETCH(int, firstPart);
        QFETCH(QDate, read);
        // The same reference date serves every row, both for filling missing parts and for
        // choosing the century.
        QCOMPARE(vandrel::typedDate(typed, format, QDate(2026, 3, 2), firstPart), read);
    }

    // --- opening ---

    void create_data()
    {
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("expectedDay");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");

        // later is a week after today, so rows can tell the rule for the current day apart from
        // the rule for any other day.
        const QDate today(2025, 3, 20), later(2025, 3, 27);
        // The start is the next full hour after "now": 14:20 gives 15:00, and the end follows one
        // hour later.
        QTest::newRow("today, afternoon") << berlin << at(berlin, 2025, 3, 20, 14, 20) << today << today << "15:00"
                                          << "16:00";
        // From 22:15 the start is 23:00, and the end is held at 23:59 rather than running past
        // midnight into the next day.
        QTest::newRow("today, late evening ends at 23:59")
            << berlin << at(berlin, 2025, 3, 20, 22, 15) << today << today << "23:00" << "23:59";
        // On the current day, 23:30 rounds up to midnight, so the item moves to the next day at
        // 00:00 to 01:00.
        QTest::newRow("today after 23:00 moves to tomorrow")
            << berlin << at(berlin, 2025, 3, 20, 23, 30) << today << today.addDays(1) << "00:00" << "01:00";
        // A "now" exactly on the hour still takes the following hour, not the current one.
        QTest::newRow("on the hour takes the next one")
            << berlin << at(berlin, 2025, 3, 20, 14, 0) << today << today << "15:00" << "16:00";
        QTest::newRow("later day, afternoon") << berlin << at(berlin, 2025, 3, 20, 14, 20) << later << later
                                              << "15:00" << "16:00";
        // On a day other than today the same 23:30 gives 00:00 on the chosen day itself; the day
        // does not move.
        QTest::newRow("later day, after 23:00 stays on it")
            << berlin << at(berlin, 2025, 3, 20, 23, 30) << later << later << "00:00" << "01:00";
        // At 01:10 in New York on 2025-03-09, the next hour, 02:00, does not exist on that day;
        // the start is 03:00, the first hour after the gap.
        QTest::newRow("spring-forward night, the skipped hour")
            << newYork << at(newYork, 2025, 3, 9, 1, 10) << QDate(2025, 3, 9) << QDate(2025, 3, 9) << "03:00"
            << "04:00";
    }

    void create()
    {
        QFETCH(QTimeZone, zone);
        QFETCH(QDateTime, now);
        QFETCH(QDate, day);
        QFETCH(QDate, expectedDay);
        QFETCH(QString, start);
        QFETCH(QString, end);

        const auto state = EditorState::forCreate(day, now, zone, {});
        QCOMPARE(state->day(), expectedDay);
        // The start is a QDateTime, so its date is compared after conversion to the row's zone,
        // the one the editor works in.
        QCOMPARE(state->startTime().toTimeZone(zone).date(), expectedDay);
        QCOMPARE(clock(state->startTime(), zone), start);
        QCOMPARE(clock(state->endTime(), zone), end);
        // A new item ticks just the weekday of its own day for repetition, which is Thursday on
        // these rows unless the day moved.
        QCOMPARE(state->repeatDays(), QSet<int>{weekdayNumber(expectedDay)});
        QVERIFY(!state->isEditing());
        QVERIFY(!state->isCoursework());
        QVERIFY(!state->allDay());
        // A new item spans one day, is of kind other, does not repeat, and carries no colour pick.
        QCOMPARE(state->allDaySpan(), 1);
        QCOMPARE(state->kind(), CourseworkKind::other);
        QCOMPARE(state->repeatRule(), RepeatRule::never);
        QVERIFY(!state->colourChoice().has_value());
    }

    void repeatUntilDefault_data()
    {
        // Without a later class, the default repeat end is three months after the day (2025-03-20
        // gives 2025-06-20); otherwise it is the date of the latest later class.
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<QDate>("until");

        const QDate threeMonths(2025, 6, 20);
        // An item that is free and has no calendar name, a task, a local calendar item and an
        // all-day item are all expected to be ignored here, so that row keeps the three-month
        // default.
        CalendarEvent freeItem = timedClass("free", "MUSC141 Reading", at(berlin, 2025, 7, 1, 10));
        freeItem.calendarName.reset();
        freeItem.isFree = true;
        CalendarEvent googleTask = timedClass("task", "Essay", at(berlin, 2025, 7, 2, 10));
        googleTask.googleTask = true;
        CalendarEvent local = timedClass("local", "Choir", at(berlin, 2025, 7, 3, 10));
        local.appleCalendar = true;

        QTest::newRow("no class") << QList<CalendarEvent>{} << threeMonths;
        // A class before the opening time does not count.
        QTest::newRow("only earlier classes")
            << QList<CalendarEvent>{timedClass("a", "MUSC141 Lecture", at(berlin, 2025, 3, 19, 10))} << threeMonths;
        // Of the later classes, the latest date wins (06-12 over 05-30 and 04-02), even when that
        // date falls before the three-month default.
        QTest::newRow("the latest later class")
            << QList<CalendarEvent>{timedClass("a", "MUSC141 Lecture", at(berlin, 2025, 5, 30, 10)),
                                    timedClass("b", "MUSC141 Lab", at(berlin, 2025, 6, 12, 14)),
                                    timedClass("c", "MUSC141 Lecture", at(berlin, 2025, 4, 2, 10))}
            << QDate(2025, 6, 12);
        // A class at 16:00 on the day itself counts, because the new item is opened at 09:00; the
        // end is then that same day.
        QTest::newRow("a class later on the day itself")
            << QList<CalendarEvent>{timedClass("a", "MUSC141 Lecture", at(berlin, 2025, 3, 20, 16))} << QDate(2025, 3, 20);
        QTest::newRow("tasks, all-day and local items are no classes")
            << QList<CalendarEvent>{freeItem, googleTask, local,
                                    allDayItem("d", "Exam week", berlin, QDate(2025, 7, 7), 5)}
            << threeMonths;
    }

    void repeatUntilDefault()
    {
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(QDate, until);
        // Every row opens on 2025-03-20 with "now" at 09:00, as set in newItem.
        QCOMPARE(newItem(QDate(2025, 3, 20), events)->repeatUntil(), until);
    }

    void edit_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<int>("span");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("coursework");

        // An all-day item keeps its span in days; its clock times are reported as 00:00 to 01:00
        // in Berlin.
        QTest::newRow("three-day all-day") << allDayItem("a", "Field trip", berlin, QDate(2025, 3, 20), 3) << 3
                                           << "00:00" << "01:00" << false;
        // A one-day all-day item opens as coursework, while the three-day item above does not.
        QTest::newRow("one-day all-day is coursework")
            << allDayItem("b", "Essay", berlin, QDate(2025, 3, 20), 1) << 1 << "00:00" << "01:00" << true;
        // A timed item keeps its exact times: 10:15 plus 90 minutes ends at 11:45.
        QTest::newRow("timed keeps its times")
            << timedClass("c", "MUSC141 Lecture", at(berlin, 2025, 3, 20, 10, 15), 90) << 1 << "10:15" << "11:45"
            << false;
    }

    void edit()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(int, span);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, coursework);

        const auto state = editing(item);
        QVERIFY(state->isEditing());
        QCOMPARE(state->allDaySpan(), span);
        QCOMPARE(state->day(), QDate(2025, 3, 20));
        QCOMPARE(clock(state->startTime(), berlin), start);
        QCOMPARE(clock(state->endTime(), berlin), end);
        QCOMPARE(state->isCoursework(), coursework);
        QCOMPARE(state->title(), item.title);
        // Unlike a new item, an edited one ticks no weekdays and its repeat end is its own day, so
        // nothing repeats unless set.
        QVERIFY(state->repeatDays().isEmpty());
        QCOMPARE(state->repeatUntil(), QDate(2025, 3, 20));
    }

    void originalColour_data()
    {
        QTest::addColumn<std::optional<QString>>("eventColour");
        QTest::addColumn<std::optional<QString>>("colour");
        // The hex value is matched whatever its case; the grey shown for a closed item and a
        // missing colour both give no colour id.
        QTest::newRow("palette colour, any case") << std::optional<QString>("#3F51B5") << std::optional<QString>("9");
        QTest::newRow("closed item's grey") << std::optional<QString>("#bdbdbd") << std::optional<QString>();
        QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
    }

    void originalColour()
    {
        QFETCH(std::optional<QString>, eventColour);
        QFETCH(std::optional<QString>, colour);
        CalendarEvent item = timedClass("c", "Lecture", at(berlin, 2025, 3, 20, 10));
        item.eventColour = eventColour;
        const auto state = editing(item);
        QCOMPARE(state->originalColour(), colour);
        // With no pick and no coursework kind in play, the effective colour equals the colour the
        // item came with.
        QCOMPARE(state->effectiveColour(), colour);
    }

    void notesAsPlainText_data()
    {
        QTest::addColumn<std::optional<QString>>("notes");
        QTest::addColumn<QString>("text");

        // Tags are dropped, "&amp;" becomes "&", and a break becomes a newline.
        QTest::newRow("tags, entities, break")
            << std::optional<QString>("<b>42</b> pages &amp; notes<br/>Bring a pen") << "42 pages & notes\nBring a pen";
        // A paragraph boundary becomes a blank line, and tag names match whatever their case.
        QTest::newRow("paragraphs and an upper-case break")
            << std::optional<QString>("<p>One</p><p>Two<BR>three</p>") << "One\n\nTwo\nthree";
        // "&amp;lt;" ends as "<", not as "&lt;", and a non-breaking space becomes an ordinary
        // space.
        QTest::newRow("an encoded ampersand before lt ends as <")
            << std::optional<QString>("<i>a</i> &amp;lt; b &gt; c&nbsp;d") << "a < b > c d";
        // A link becomes its text followed by its address in brackets.
        QTest::newRow("a link and a self-closing break")
            << std::optional<QString>("<a href=\"https://example.edu/zoom/123\">Zoom</a><BR />Room 2")
            << "Zoom (https://example.edu/zoom/123)\nRoom 2";
        // When the text already is the address, it is written once; the trailing break leaves no
        // trailing newline.
        QTest::newRow("a link whose text is its address")
            << std::optional<QString>("See <a href=\"https://example.edu/x\">https://example.edu/x</a><br>")
            << "See https://example.edu/x";
        // A mail link whose text is the address minus "mailto:" is written once; other text gets
        // the full mailto address appended in brackets. Single quotes and upper-case tags are
        // accepted.
        QTest::newRow("an e-mail link")
            << std::optional<QString>("<a href=\"mailto:tutor@uni.edu\">tutor@uni.edu</a> or "
                                      "<A HREF='mailto:office@uni.edu'>the office</A><br>")
            << "tutor@uni.edu or the office (mailto:office@uni.edu)";
        // An unquoted href is read, its "&amp;" is decoded, and tags inside the link text are
        // dropped.
        QTest::newRow("a link with styled text, an encoded address, unquoted")
            << std::optional<QString>("<a target=_blank href=https://example.edu/?a=1&amp;b=2><b>Form</b></a><br>")
            << "Form (https://example.edu/?a=1&b=2)";
        // A link with no text shows its address; an anchor with no href shows just its text.
        QTest::newRow("a link without text, one without an address")
            << std::optional<QString>("<a href=\"https://example.edu/empty\"></a><br><a name=\"top\">Top</a>")
            << "https://example.edu/empty\nTop";
        // From here on, text whose tags are not well-formed HTML is returned untouched, entities
        // and all: a lone closing tag, tag names mentioned in prose, or tags closed out of order.
        QTest::newRow("a closing tag alone is typed") << std::optional<QString>("Week 3</P>") << "Week 3</P>";
        QTest::newRow("tags named in typed text")
            << std::optional<QString>("HTML lab: practise the <p> and <ul> tags")
            << "HTML lab: practise the <p> and <ul> tags";
        QTest::newRow("typed tags closed out of order")
            << std::optional<QString>("<b>bold <i>both</b> italic</i>") << "<b>bold <i>both</b> italic</i>";
        // List items are joined with no separator ("OneTwo"), while the break and the div still
        // give the newline before "Three".
        QTest::newRow("nested lists and a break")
            << std::optional<QString>("<ul><li>One</li><li><b>Two</b><br/></li></ul><div>Three</div>")
            << "OneTwo\nThree";
        // Text with no tag is not trimmed and its entities are not decoded.
        QTest::newRow("no tag: exactly as stored")
            << std::optional<QString>("  Bring &amp; a pen  \n") << "  Bring &amp; a pen  \n";
        // Angle brackets used as comparisons, around a word or around an e-mail address, are not
        // read as tags.
        const QString typed = "Bring <laptop> and charger\nRoom 2, grade must be >50% and <75%\n"
                              "Zoom: https://example.edu/zoom/123";
        QTest::newRow("a bracketed word, percentages and a link, as typed") << std::optional<QString>(typed) << typed;
        QTest::newRow("an e-mail in brackets")
            << std::optional<QString>("Dr Smith <smith@uni.edu>") << "Dr Smith <smith@uni.edu>";
        QTest::newRow("lone brackets") << std::optional<QString>("a < b > c") << "a < b > c";
        QTest::newRow("a word that begins like a tag")
            << std::optional<QString>("<bold> <spanner> <pre>") << "<bold> <spanner> <pre>";
        // Empty and absent notes both read as an empty string.
        QTest::newRow("empty") << std::optional<QString>("") << "";
        QTest::newRow("absent") << std::optional<QString>() << "";
    }

    // HTML notes are converted; any other "<" is text the student typed and
    // reaches the editor whole, so a notes edit never erases it.
    void notesAsPlainText()
    {
        QFETCH(std::optional<QString>, notes);
        QFETCH(QString, text);
        // Both conversions must agree on every row; htmlToPlainText takes absent notes as an empty
        // string.
        QCOMPARE(editorNotesText(notes), text);
        QCOMPARE(htmlToPlainText(notes.value_or(QString())), text);

        CalendarEvent item = timedClass("c", "Lecture", at(berlin, 2025, 3, 20, 10));
        item.notes = notes;
        const auto state = editing(item);
        // An edited item starts with its notes and its original notes equal, both in converted
        // form.
        QCOMPARE(state->originalNotes(), text);
        QCOMPARE(state->notes(), text);
    }

    // --- titles ---

    void windowTitle_data()
    {
        // text is the detail on a new item or the whole title on an edit; effective is the title
        // saved, heading is the window's title.
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("coursework");
        QTest::addColumn<QString>("course");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text"); // detail, or the edited title
        QTest::addColumn<QString>("effective");
        QTest::addColumn<QString>("heading");

        const int other = int(CourseworkKind::other), exam = int(CourseworkKind::exam);
        // An empty title gives a generic heading: "New Event", "New Coursework", or "Edit" when
        // editing.
        QTest::newRow("empty event") << false << false << "" << other << "" << "" << "New Event";
        QTest::newRow("empty coursework") << false << true << "" << other << "" << "" << "New Coursework";
        QTest::newRow("cleared edit") << true << false << "" << other << " \n" << "" << "Edit";
        // The effective title is trimmed, and a detail of only spaces counts as empty.
        QTest::newRow("event trimmed") << false << false << "" << other << "  Dentist\n" << "Dentist" << "Dentist";
        QTest::newRow("coursework of spaces, kind none") << false << true << "" << other << "   " << ""
                                                         << "New Coursework";
        // The effective title is built as course, kind prefix, then detail, with the result
        // trimmed; a bare exam leaves "EXAM:" without its trailing space.
        QTest::newRow("bare exam") << false << true << "" << exam << "" << "EXAM:" << "EXAM:";
        QTest::newRow("course, exam, detail") << false << true << "MUSC141" << exam << "Final\t" << "MUSC141 EXAM: Final"
                                              << "MUSC141 EXAM: Final";
        QTest::newRow("course alone") << false << true << "MUSC141" << other << "" << "MUSC141" << "MUSC141";
        // The assignment prefix has no colon, and the reading prefix is not in capitals.
        QTest::newRow("assignment has no colon") << false << true << "" << int(CourseworkKind::assignment) << "2"
                                                 << "ASSIGNMENT 2" << "ASSIGNMENT 2";
        QTest::newRow("reading") << false << true << "" << int(CourseworkKind::reading) << "ch. 4"
                                 << "Reading: ch. 4" << "Reading: ch. 4";
    }

    void windowTitle()
    {
        QFETCH(bool, edit);
        QFETCH(bool, coursework);
        QFETCH(QString, course);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, effective);
        QFETCH(QString, heading);

        const auto state = edit ? editing(timedClass("c", "Lecture", at(berlin, 2025, 3, 20, 10)))
                                : newItem(QDate(2025, 3, 20));
        // Coursework, course and kind are set before the text, so the text is the last change the
        // title sees.
        state->setIsCoursework(coursework);
        state->setCourse(course);
        state->setKind(CourseworkKind(kind));
        if (edit)
            state->setTitle(text);
        else
            state->setDetail(text);
        QCOMPARE(state->effectiveTitle(), effective);
        QCOMPARE(state->windowTitle(), heading);
    }

    void kindsAndRules()
    {
        QStringList raws;
        // Every kind's raw name must map back to the same kind, and its prefix must be empty or
        // end in a space so that a detail never runs into it.
        for (const CourseworkKind kind : allCourseworkKinds) {
            raws.append(rawValue(kind));
            QCOMPARE(courseworkKindFromRaw(rawValue(kind)), kind);
            QVERIFY(titlePrefix(kind).isEmpty() || titlePrefix(kind).endsWith(u' '));
        }
        // The kinds must come out in this exact order, nine in all.
        QCOMPARE(raws, QStringList({"other", "reading", "assignment", "quiz", "test", "exam", "jury", "performance",
                                    "presentation"}));
        // Raw names are matched case-sensitively, both for kinds and for repeat rules ("Weekly" is
        // rejected).
        QCOMPARE(courseworkKindFromRaw("Quiz"), std::nullopt);
        QCOMPARE(titlePrefix(CourseworkKind::quiz), "QUIZ: ");
        QCOMPARE(defaultColorId(CourseworkKind::jury), std::optional<QString>("2"));
        QCOMPARE(defaultColorId(CourseworkKind::reading), std::nullopt);
        QCOMPARE(repeatRuleFromRaw("biweekly"), RepeatRule::biweekly);
        QCOMPARE(repeatRuleFromRaw("Weekly"), std::nullopt);
        QCOMPARE(label(RepeatRule::biweekly), "Every 2 weeks");
        // 2025-03-23 is a Sunday.
        QCOMPARE(weekdayNumber(QDate(2025, 3, 23)), sunday);
        QCOMPARE(weekdayNumber(QDate(2025, 3, 22)), saturday);
        // Weekday codes are two capital letters; reading them ignores case, and an unknown code
        // gives an empty optional.
        QCOMPARE(weekdayCode(monday), "MO");
        QCOMPARE(weekdayFromCode("th"), thursday);
        QCOMPARE(weekdayFromCode("XX"), std::nullopt);
    }

    // --- colour ---

    void effectiveColour_data()
    {
        QTest::addColumn<bool>("coursework");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("pickCalendarColour");
        QTest::addColumn<std::optional<QString>>("colour");

        // An assignment takes its kind's default colour unless the calendar colour is picked.
        QTest::newRow("assignment default") << true << int(CourseworkKind::assignment) << false
                                            << std::optional<QString>("9");
        QTest::newRow("assignment, calendar colour picked")
            << true << int(CourseworkKind::assignment) << true << std::optional<QString>();
        // A reading has no default colour, and a plain event takes its calendar's colour even when
        // its kind is exam.
        QTest::newRow("reading has none") << true << int(CourseworkKind::reading) << false << std::optional<QString>();
        QTest::newRow("an event takes its calendar's") << false << int(CourseworkKind::exam) << false
                                                       << std::optional<QString>();
    }

    void effectiveColour()
    {
        QFETCH(bool, coursework);
        QFETCH(int, kind);
        QFETCH(bool, pickCalendarColour);
        QFETCH(std::optional<QString>, colour);
        const auto state = newItem(QDate(2025, 3, 20));
        state->setIsCoursework(coursework);
        state->setKind(CourseworkKind(kind));
        if (pickCalendarColour)
            state->setColourChoice(std::optional<QString>());
        QCOMPARE(state->effectiveColour(), colour);
    }

    // --- repetition ---

    void recurrence_data()
    {
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<QSet<int>>("days");
        QTest::addColumn<int>("rule");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QString>("text");

        const int weekly = int(RepeatRule::weekly);
        // BYDAY lists days from Sunday onward whatever the locale's first day. The first
        // occurrence is the first ticked weekday on or after Thursday 2025-03-20, so Monday the
        // 24th here and Saturday the 22nd in the next row. UNTIL is 23:59:59 on 2025-06-30 in
        // Berlin at UTC+2, which is 21:59:59Z.
        QTest::newRow("ascending, whatever the week's start")
            << berlin << QSet<int>{wednesday, monday} << weekly << false << QDate(2025, 3, 24)
            << "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE;UNTIL=20250630T215959Z";
        QTest::newRow("Sunday first") << berlin << QSet<int>{saturday, sunday} << weekly << false
                                      << QDate(2025, 3, 22)
                                      << "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=SU,SA;UNTIL=20250630T215959Z";
        // In New York at UTC-4, 23:59:59 on 06-30 is 03:59:59Z on 07-01.
        QTest::newRow("behind UTC ends on the next UTC day")
            << newYork << QSet<int>{monday} << weekly << false << QDate(2025, 3, 24)
            << "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO;UNTIL=20250701T035959Z";
        // An all-day item's UNTIL is a bare date with no time.
        QTest::newRow("all-day ends on a date") << berlin << QSet<int>{monday} << weekly << true << QDate(2025, 3, 24)
                                                << "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO;UNTIL=20250630";
        // Every two weeks is INTERVAL=2; Thursday is the day itself, so it is also the first
        // occurrence.
        QTest::newRow("every 2 weeks") << berlin << QSet<int>{thursday} << int(RepeatRule::biweekly) << false
                                       << QDate(2025, 3, 20)
                                       << "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TH;UNTIL=20250630T215959Z";
        // Never, or no ticked weekday, gives an empty rule, and the first occurrence stays the
        // item's own day.
        QTest::newRow("never") << berlin << QSet<int>{monday} << int(RepeatRule::never) << false << QDate(2025, 3, 20)
                               << "";
        QTest::newRow("no weekday") << berlin << QSet<int>{} << weekly << false << QDate(2025, 3, 20) << "";
    }

    void recurrence()
    {
        QFETCH(QTimeZone, zone);
        QFETCH(QSet<int>, days);
        QFETCH(int, rule);
        QFETCH(bool, allDay);
        QFETCH(QDate, first);
        QFETCH(QString, text);

        // Thursday 2025-03-20, under a locale whose week starts on Monday.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // The item is opened on Thursday 2025-03-20 at 09:00 in the row's zone, so UNTIL follows
        // that zone's offset.
        const auto state = EditorState::forCreate(QDate(2025, 3, 20), at(zone, 2025, 3, 20, 9), zone, {});
        state->setRepeatRule(RepeatRule(rule));
        state->setRepeatDays(days);
        state->setRepeatUntil(QDate(2025, 6, 30));
        state->setAllDay(allDay);
        // isRepeating holds exactly when a rule text is produced.
        QCOMPARE(state->isRepeating(), !text.isEmpty());
        QCOMPARE(state->firstOccurrenceDay(), first);
        QCOMPARE(state->recurrenceRule(), text);
    }

    void editingNeverRepeats()
    {
        // An edited item never repeats, whatever rule, days and end are set.
        const auto state = editing(timedClass("c", "Lecture", at(berlin, 2025, 3, 20, 10)));
        state->setRepeatRule(RepeatRule::weekly);
        state->setRepeatDays({monday});
        state->setRepeatUntil(QDate(2025, 6, 30));
        QVERIFY(!state->isRepeating());
        QCOMPARE(state->firstOccurrenceDay(), QDate(2025, 3, 20));
        QCOMPARE(state->recurrenceRule(), QString());
    }

    // --- reactions ---

    void courseworkWithoutClassBecomesAllDay()
    {
        // With no class on the day, turning on coursework makes the item all-day but leaves the
        // start and end as they were; turning it off again does not undo all-day.
        const auto state = newItem(QDate(2025, 3, 20));
        const QDateTime start = state->startTime(), end = state->endTime();
        state->setIsCoursework(true);
        QVERIFY(state->allDay());
        QCOMPARE(state->startTime(), start);
        QCOMPARE(state->endTime(), end);
        state->setIsCoursework(false);
        QVERIFY(state->allDay());
    }

    void courseworkDefaults_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("course");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");

        const QDate classDay(2025, 3, 20), freeDay(2025, 3, 21);
        const int quiz = int(CourseworkKind::quiz);
        // An assignment is due 23:45 to 23:59 and stays timed, whether or not a course or class
        // matches.
        QTest::newRow("assignment, whatever the course")
            << int(CourseworkKind::assignment) << "MUSC141" << classDay << false << "23:45" << "23:59";
        QTest::newRow("assignment without a course")
            << int(CourseworkKind::assignment) << "" << freeDay << false << "23:45" << "23:59";
        // A quiz takes the class's times: "(MUSC 141)" matches MUSC141 despite the space, giving
        // 13:15 plus 90 minutes, 14:45. The free "MUSC141 Quiz" at 07:00 is passed over.
        QTest::newRow("quiz copies the class") << quiz << "MUSC141" << classDay << false << "13:15" << "14:45";
        // "hist 200" matches HIST200 regardless of case and spacing.
        QTest::newRow("a spaced, lower-case code in the title matches")
            << quiz << "HIST200" << classDay << false << "08:30" << "09:30";
        // Both PHYS lines match; the one listed first (11:00) is taken over the one that starts
        // earlier (09:00).
        QTest::newRow("a hyphenated code matches; the first of the day wins")
            << quiz << "PHYS101" << classDay << false << "11:00" << "12:00";
        // Without a matching class that day the item becomes all-day and keeps its opening times,
        // 10:00 to 11:00.
        QTest::newRow("no class that day") << quiz << "MUSC141" << freeDay << true << "10:00" << "11:00";
        // The ART300 class is on 03-19, so it is not used for the 20th.
        QTest::newRow("another day's class is not taken") << quiz << "ART300" << classDay << true << "10:00"
                                                          << "11:00";
    }

    void courseworkDefaults()
    {
        QFETCH(int, kind);
        QFETCH(QString, course);
        QFETCH(QDate, day);
        QFETCH(bool, allDay);
        QFETCH(QString, start);
        QFETCH(QString, end);

        CalendarEvent freeMusc = timedClass("t", "MUSC141 Quiz", at(berlin, 2025, 3, 20, 7, 0));
        freeMusc.calendarName.reset();
        freeMusc.isFree = true; // coursework, not a class
        // The order of this list matters for the PHYS row, where the earlier entry wins.
        const QList<CalendarEvent> events{
            freeMusc,
            timedClass("a", "Ethnomusicology (MUSC 141)", at(berlin, 2025, 3, 20, 13, 15), 90),
            timedClass("b", "hist 200 seminar", at(berlin, 2025, 3, 20, 8, 30)),
            timedClass("c", "PHYS-101 Lab", at(berlin, 2025, 3, 20, 11, 0)),
            timedClass("d", "PHYS101 Lecture", at(berlin, 2025, 3, 20, 9, 0)),
            timedClass("e", "ART300 Studio", at(berlin, 2025, 3, 19, 9, 0)),
        };
        // Opened at 09:00 on 2025-03-20: 10:00 to 11:00 on the chosen day.
        const auto state = newItem(day, events);
        // Coursework is turned on before course and kind, so each later setting triggers the class
        // lookup again.
        state->setIsCoursework(true);
        state->setCourse(course);
        state->setKind(CourseworkKind(kind));
        QCOMPARE(state->allDay(), allDay);
        QCOMPARE(clock(state->startTime(), berlin), start);
        QCOMPARE(clock(state->endTime(), berlin), end);
        // Once the reactions are done, the flag for moving both times is left cleared.
        QVERIFY(!state->movingBoth());
    }

    void dayChangeLooksUpTheClassAgain()
    {
        // Friday 03-21 has no class, so the item starts all-day; Monday 03-24 has one at 13:15 for
        // 90 minutes.
        const auto state = newItem(QDate(2025, 3, 21),
                                   {timedClass("a", "MUSC141 Lecture", at(berlin, 2025, 3, 24, 13, 15), 90)});
        state->setIsCoursework(true);
        state->setCourse("MUSC141");
        QVERIFY(state->allDay());
        // Changing the day repeats the lookup, and finding the class makes the item timed again
        // with its times.
        state->setDay(QDate(2025, 3, 24));
        QVERIFY(!state->allDay());
        QCOMPARE(clock(state->startTime(), berlin), "13:15");
        QCOMPARE(clock(state->endTime(), berlin), "14:45");
    }

    void startMovesEnd_data()
    {
        // When newEnd is set, the end moves before the start does.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("newEnd"); // set before the start moves; empty: not set
        QTest::addColumn<QString>("newStart");
        QTest::addColumn<QString>("expectedEnd");

        // Moving the start shifts the end by the same amount: a one-hour item moved to 10:30 ends
        // at 11:30.
        QTest::newRow("keeps the duration") << "10:00" << "11:00" << "" << "10:30" << "11:30";
        // From 22:00 to 23:00, a start of 23:30 would put the end at 00:30 on the next day, so it
        // is held at 23:59.
        QTest::newRow("never past 23:59") << "22:00" << "23:00" << "" << "23:30" << "23:59";
        QTest::newRow("never before 00:00") << "01:00" << "02:00" << "" << "00:00" << "01:00";
        QTest::newRow("earlier") << "10:00" << "11:00" << "" << "08:15" << "09:15";
        // Moving the end first makes the duration two hours, so a start of 10:30 ends at 12:30.
        QTest::newRow("a new end first keeps the new duration") << "10:00" << "11:00" << "12:00" << "10:30"
                                                               << "12:30";
    }

    void startMovesEnd()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, newEnd);
        QFETCH(QString, newStart);
        QFETCH(QString, expectedEnd);

        const auto state = newItem(QDate(2025, 3, 20));
        // Reads an "HH:mm" row value and places it on the item's day in the editor's zone.
        const auto time = [&](const QString &text) {
            const QTime t = QTime::fromString(text, "HH:mm");
            return state->timeOnDay(t.hour(), t.minute());
        };
        state->setStartTime(time(start));
        state->setEndTime(time(end));
        if (!newEnd.isEmpty()) {
            state->setEndTime(time(newEnd));
            QCOMPARE(clock(state->startTime(), berlin), start); // the end moves nothing
        }
        state->setStartTime(time(newStart));
        QCOMPARE(clock(state->endTime(), berlin), expectedEnd);
    }

    void setTimesMovesTheEndOnce()
    {
        const auto state = newItem(QDate(2025, 3, 20));
        // Setting both times together keeps the given end: the start's reaction would have pushed
        // it to 15:00 using the old one-hour duration, but 14:30 stays.
        state->setTimes(state->timeOnDay(14, 0), state->timeOnDay(14, 30));
        QCOMPARE(clock(state->endTime(), berlin), "14:30");
        QVERIFY(!state->movingBoth());

        // Same minute of the day on another date: no flag is left behind, so
        // the next move of the start still moves the end.
        state->setTimes(at(berlin, 2025, 3, 21, 14, 0), at(berlin, 2025, 3, 21, 15, 0));
        // After a joint set on another date, the flag is clear again.
        QVERIFY(!state->movingBoth());
        // The next move of the start therefore shifts the end by the one-hour duration: 14:30
        // gives 15:30.
        state->setStartTime(at(berlin, 2025, 3, 21, 14, 30));
        QCOMPARE(clock(state->endTime(), berlin), "15:30");
    }

    void weekdayFollowsTheDay_data()
    {
        QTest::addColumn<QSet<int>>("ticked");
        QTest::addColumn<QSet<int>>("expected");
        // A single ticked weekday follows the day from Monday to Wednesday 03-26, and no ticked
        // day gets the new weekday.
        QTest::newRow("one weekday follows") << QSet<int>{monday} << QSet<int>{wednesday};
        QTest::newRow("none gets the new day") << QSet<int>{} << QSet<int>{wednesday};
        // Two or more ticked days are a deliberate choice and stay unchanged.
        QTest::newRow("two chosen stay") << QSet<int>{monday, thursday} << QSet<int>{monday, thursday};
    }

    void weekdayFollowsTheDay()
    {
        QFETCH(QSet<int>, ticked);
        QFETCH(QSet<int>, expected);
        const auto state = newItem(QDate(2025, 3, 24)); // a Monday
        state->setRepeatDays(ticked);
        state->setDay(QDate(2025, 3, 26));
        QCOMPARE(state->repeatDays(), expected);
    }

    void kindChangeDiscardsThePick()
    {
        // With no class, turning on coursework makes the item all-day before the kind is set.
        const auto state = newItem(QDate(2025, 3, 20));
        state->setIsCoursework(true);
        state->setKind(CourseworkKind::quiz);
        // A pick overrides the quiz's default colour.
        state->setColourChoice(std::optional<QString>("5"));
        QCOMPARE(state->effectiveColour(), std::optional<QString>("5"));
        // Changing the kind drops the pick, so the new kind's default, "6", takes over.
        state->setKind(CourseworkKind::performance);
        QVERIFY(!state->colourChoice().has_value());
        QCOMPARE(state->effectiveColour(), std::optional<QString>("6"));
    }

    void reactionsRunInOrderAfterTheCurrentOne()
    {
        // Coursework is already on and the day has no class, so the item is all-day before the spy
        // starts recording.
        const auto state = newItem(QDate(2025, 3, 20));
        state->setIsCoursework(true);
        QSignalSpy spy(state.get(), &EditorState::changed);
        state->setKind(CourseworkKind::assignment);

        // Each changed signal carries the property that changed; the list records them in emission
        // order.
        QList<EditorState::Property> order;
        for (const auto &args : spy)
            order.append(args.at(0).value<EditorState::Property>());
        using P = EditorState::Property;
        // The kind, then its reaction's changes; the start's reaction runs
        // after the end has been set, and clears the flag without moving it.
        QCOMPARE(order, (QList<P>{P::kind, P::allDay, P::movingBoth, P::startTime, P::endTime, P::movingBoth}));
        // The assignment's due time of 23:45 to 23:59 has been applied.
        QCOMPARE(clock(state->endTime(), berlin), "23:59");
    }

    void settingTheSameValueSignalsNothing()
    {
        const auto state = newItem(QDate(2025, 3, 20));
        QSignalSpy spy(state.get(), &EditorState::changed);
        // Each call repeats the current value, including a colour choice of nullopt, which is the
        // same as having no pick.
        state->setDetail(QString());
        state->setDay(state->day());
        state->setStartTime(state->startTime());
        state->setKind(CourseworkKind::other);
        state->setColourChoice(std::nullopt);
        state->setRepeatDays(state->repeatDays());
        QCOMPARE(spy.count(), 0);
    }

    void focusAndNotesScroll()
    {
        const auto state = newItem(QDate(2025, 3, 20));
        QSignalSpy spy(state.get(), &EditorState::scrollRequested);
        // Typing into the notes while no field has focus asks for no scroll.
        state->setNotes("line"); // no focus: no scroll
        QCOMPARE(spy.count(), 0);

        // Giving the notes focus asks once to scroll to them, with the flag true for animated.
        state->setFocused(EditorState::Field::notes);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<EditorState::Field>(), EditorState::Field::notes);
        QCOMPARE(spy.at(0).at(1).toBool(), true); // after the pause, animated

        // Each change while the notes have focus asks for a further scroll, this time with the
        // flag false for at once.
        state->setNotes("line\nanother");
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(1).toBool(), false); // at once

        // Clearing focus asks for nothing, while focusing another field asks to scroll to that
        // field.
        state->setFocused(std::nullopt); // focus lost: nothing
        QCOMPARE(spy.count(), 2);
        state->setFocused(EditorState::Field::location);
        QCOMPARE(spy.last().at(0).value<EditorState::Field>(), EditorState::Field::location);
    }

    // --- wall-clock times across clock changes ---

    void searchingForward_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("instant");
        // At 02:30 on 2025-03-09 the New York clock skips ahead, so the time maps to the first
        // instant after the gap, 03:00 EDT, which is 07:00Z.
        QTest::newRow("skipped time: first instant after the gap") << QDate(2025, 3, 9) << 2 << 30
                                                                   << "2025-03-09T07:00:00Z";
        // On 2025-11-02, 01:30 occurs twice; the earlier one, at EDT UTC-4, is 05:30Z.
        QTest::newRow("repeated time: the earlier instant") << QDate(2025, 11, 2) << 1 << 30
                                                            << "2025-11-02T05:30:00Z";
    }

    void searchingForward()
    {
        QFETCH(QDate, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, instant);
        // "now" on 03-01 only opens the editor; the row's day is what timeOnDay and combine use.
        const auto state = EditorState::forCreate(day, at(newYork, 2025, 3, 1, 9), newYork, {});
        QCOMPARE(state->timeOnDay(hour, minute).toUTC().toString(Qt::ISODate), instant);
        // combine takes the date from day and only the clock time from a January value whose own
        // offset differs, and must reach the same instant as timeOnDay.
        QCOMPARE(state->combine(day, atLocalTime(QDate(2025, 1, 1), hour, minute, 0, newYork)).toUTC().toString(
                     Qt::ISODate),
                 instant);
    }
};

// Runs the cases without a GUI application; the QTest main macros call initMain before the
// application object exists, so the zone and locale are set first.
QTEST_GUILESS_MAIN(TestEditorModel)
#include "test_editor_model.moc"
