// The calendars on this computer: folders, files, recurrences, zones, and the
// watcher. Runs with TZ=Europe/Berlin.
#include "common/TestEnvironment.h"

#include "localcal/CalendarFixture.h"

#include "platform/LocalCalendarWatcher.h"
#include "platform/LocalCalendars.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::LocalCalendar;
using platform::LocalCalendarFolder;
using platform::LocalEvent;

namespace {

// Parses a minute-precision timestamp with no zone, so the result is in the process's local zone,
// which initMain sets to Berlin. Every window bound in the tests below is built this way.
QDateTime local(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Renders one event as a single comparable line: start and end converted to local time, an "
// all-day" marker when set, then the title, or "-" when the title optional is empty.
QString describe(const LocalEvent &event)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    // Converting to local time first makes events stored in UTC or another zone print as Berlin
    // wall-clock time. For example, 12:00Z on 10 March prints as 13:00.
    return event.start.toLocalTime().toString(format) + QStringLiteral(" - ")
        + event.end.toLocalTime().toString(format) + (event.isAllDay ? QStringLiteral(" all-day") : QString())
        + QLatin1Char(' ') + event.title.value_or(QStringLiteral("-"));
}

// Returns the described events sorted, so comparisons do not depend on the order in which events()
// returns occurrences or reads files.
QStringList describeAll(const QList<LocalEvent> &events)
{
    QStringList lines;
    for (const LocalEvent &event : events)
        lines.append(describe(event));
    lines.sort();
    return lines;
}

// Builds the property lines of one VEVENT whose start and end carry the Berlin TZID. The uid
// doubles as the summary, so it is also the title describe() prints. Extra lines such as RRULE or
// EXDATE are appended after DTEND.
QStringList timed(const QString &uid, const QString &start, const QString &end,
                  const QStringList &more = {})
{
    return QStringList{QStringLiteral("UID:") + uid, QStringLiteral("SUMMARY:") + uid,
                       QStringLiteral("DTSTART;TZID=Europe/Berlin:") + start,
                       QStringLiteral("DTEND;TZID=Europe/Berlin:") + end}
        + more;
}

// A Berlin VTIMEZONE with yearly rules: UTC+2 from the last Sunday of March and UTC+1 from the
// last Sunday of October. Passed as the second argument of calendarText alongside the events.
const QString berlinZone = QStringLiteral(
    "BEGIN:VTIMEZONE\nTZID:Europe/Berlin\nBEGIN:DAYLIGHT\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\n"
    "DTSTART:19700329T020000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\nEND:DAYLIGHT\n"
    "BEGIN:STANDARD\nTZOFFSETFROM:+0200\nTZOFFSETTO:+0100\nDTSTART:19701025T030000\n"
    "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\nEND:STANDARD\nEND:VTIMEZONE");

// A zone defined only inside the file, with a fixed +05:30 offset and no daylight part. Its TZID
// cannot be resolved any other way, so it tests that the file's own VTIMEZONE is used.
const QString customZone = QStringLiteral(
    "BEGIN:VTIMEZONE\nTZID:Vandrel Test Zone\nBEGIN:STANDARD\nTZOFFSETFROM:+0530\n"
    "TZOFFSETTO:+0530\nDTSTART:19700101T000000\nEND:STANDARD\nEND:VTIMEZONE");

// A zone with a fixed offset, named the way Outlook names every zone it
// defines itself.
QString outlookZone(const QString &offset)
{
    // The same offset fills both TZOFFSETFROM and TZOFFSETTO through %1, so the zone never shifts.
    // Two files can share the TZID while meaning different offsets.
    return QStringLiteral("BEGIN:VTIMEZONE\nTZID:Customized Time Zone\nBEGIN:STANDARD\n"
                          "TZOFFSETFROM:%1\nTZOFFSETTO:%1\nDTSTART:19700101T000000\nEND:STANDARD\n"
                          "END:VTIMEZONE")
        .arg(offset);
}

// Like timed(), but with any TZID in place of Berlin, for events in New York or in a zone a file
// defines.
QStringList inZone(const QString &tzid, const QString &uid, const QString &start,
                   const QString &end, const QStringList &more = {})
{
    return QStringList{QStringLiteral("UID:") + uid, QStringLiteral("SUMMARY:") + uid,
                       QStringLiteral("DTSTART;TZID=%1:%2").arg(tzid, start),
                       QStringLiteral("DTEND;TZID=%1:%2").arg(tzid, end)}
        + more;
}

using Files = QList<QByteArray>;

} // namespace

// Qt Test case for LocalCalendarFolder discovery and event expansion, and for LocalCalendarWatcher
// change signals. Each slot builds its own CalendarFixture tree, so no test sees another's files.
// Logged messages collect in captured, and several tests assert their exact count and content.
class TestLocalCalendars : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private Q_SLOTS:
    // The message handler goes in once for the whole run. After that, warnings from the code under
    // test land in captured instead of the console.
    void initTestCase() { qInstallMessageHandler(capture); }
    // Emptying captured before each test lets every test count only the messages it caused itself.
    void init() { captured.clear(); }

    void findsCalendarsInTheVdirLayout();
    void absentRootHasNoCalendars();
    void expandsEvents_data();
    void expandsEvents();
    void keepsTheEventFields();
    void skipsABrokenFileAndNamesItOnce();
    void cutsARunawayRuleShort();
    void neverWaitsOnAFifo();
    void neverLeavesTheRoot();
    void readsOnlyTheCalendarsAsked();
    void watcherSignalsOncePerBurst();
    void watcherSeesNewCalendarsAndRenames();
    void watcherSeesTheRootAppear();
    void oneWatcherServesEveryHolder();
};

// Builds a tree mixing valid and invalid calendar folders and checks which become calendars, with
// their id, title, account and colour. Each calendar's path must be the folder its id names under
// the root.
void TestLocalCalendars::findsCalendarsInTheVdirLayout()
{
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("Cal 9"));
    // Gives "Cal 9" an event file but no display name, so its title must fall back to its id,
    // space included.
    fixture.writeEvents(QStringLiteral("Cal 9/a.ics"), {});
    // The display name and colour carry surrounding whitespace and newlines, which the expected
    // row shows stripped: "Personal" and "#FF8800CC".
    fixture.addCalendar(QStringLiteral("personal"), QStringLiteral("  Personal\n"), QStringLiteral("#FF8800CC\n"));
    fixture.addCalendar(QStringLiteral("uni/lectures"), QStringLiteral("Lectures"));
    // "uni/labs" gets no addCalendar call, only an event file, yet it must still be listed. Its
    // title becomes the folder name and its account the parent folder "uni".
    fixture.writeEvents(QStringLiteral("uni/labs/x.ics"), {});
    // A folder with nothing in it, a hidden folder, and a folder three levels down must all be
    // left out of the list.
    QDir().mkpath(fixture.path(QStringLiteral("empty")));
    fixture.writeEvents(QStringLiteral(".hidden/x.ics"), {});
    fixture.writeEvents(QStringLiteral("uni/lectures/deep/too-deep/x.ics"), {});

    const QList<LocalCalendar> calendars = LocalCalendarFolder(fixture.root()).calendars();

    QStringList rows;
    for (const LocalCalendar &c : calendars) {
        rows.append(QStringList{c.id, c.title, c.account, c.colour.value_or(QStringLiteral("-"))}.join(
            QStringLiteral(" | ")));
        QCOMPARE(c.path, fixture.path(c.id));
    }
    // The expected rows are in id order. Top-level calendars have an empty account, and a calendar
    // with no colour prints "-".
    QCOMPARE(rows, (QStringList{
                       QStringLiteral("Cal 9 | Cal 9 |  | -"),
                       QStringLiteral("personal | Personal |  | #FF8800CC"),
                       QStringLiteral("uni/labs | labs | uni | -"),
                       QStringLiteral("uni/lectures | Lectures | uni | -"),
                   }));
}

// A root that does not exist must yield no calendars. A hand-built calendar pointing below it must
// yield no events, rather than failing.
void TestLocalCalendars::absentRootHasNoCalendars()
{
    CalendarFixture fixture;
    const LocalCalendarFolder folder(fixture.path(QStringLiteral("missing")));
    QVERIFY(folder.calendars().isEmpty());
    // LocalCalendar is built in aggregate order: id, title, account, colour, path.
    LocalCalendar made{QStringLiteral("x"), QStringLiteral("x"), {}, {}, fixture.path(QStringLiteral("missing/x"))};
    QVERIFY(folder.events({made}, local("2025-01-01 00:00"), local("2026-01-01 00:00")).isEmpty());
}

// Each row supplies the raw .ics contents of one or more files and the sorted lines describe()
// should give for March 2025 in Berlin.
void TestLocalCalendars::expandsEvents_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("expected");

    const QString weekly = QStringLiteral("weekly");
    // COUNT=5 gives 3, 10, 17, 24 and 31 March. The EXDATE removes 10 March. The RECURRENCE-ID
    // override replaces 17 March with 18 March 14:00 under its own summary, which leaves four
    // lines.
    QTest::newRow("weekly with an EXDATE and a moved occurrence")
        << Files{CalendarFixture::calendarText(
               {timed(weekly, QStringLiteral("20250303T090000"), QStringLiteral("20250303T100000"),
                      {QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=5"),
                       QStringLiteral("EXDATE;TZID=Europe/Berlin:20250310T090000")}),
                {QStringLiteral("UID:weekly"), QStringLiteral("SUMMARY:moved"),
                 QStringLiteral("RECURRENCE-ID;TZID=Europe/Berlin:20250317T090000"),
                 QStringLiteral("DTSTART;TZID=Europe/Berlin:20250318T140000"),
                 QStringLiteral("DTEND;TZID=Europe/Berlin:20250318T150000")}},
               berlinZone)}
        << QStringList{QStringLiteral("2025-03-03 09:00 - 2025-03-03 10:00 weekly"),
                       QStringLiteral("2025-03-18 14:00 - 2025-03-18 15:00 moved"),
                       QStringLiteral("2025-03-24 09:00 - 2025-03-24 10:00 weekly"),
                       QStringLiteral("2025-03-31 09:00 - 2025-03-31 10:00 weekly")};

    // Without the override, UNTIL gives 3, 10, 17 and 24 March. The override sits in a second file
    // and moves 10 March to 10 April, outside the window, so that occurrence vanishes rather than
    // staying at its old time.
    QTest::newRow("moved occurrence in another file, moved out of the window")
        << Files{CalendarFixture::calendarText({timed(weekly, QStringLiteral("20250303T090000"),
                                                      QStringLiteral("20250303T100000"),
                                                      {QStringLiteral("RRULE:FREQ=WEEKLY;UNTIL=20250325T000000Z")})}),
                 CalendarFixture::calendarText(
                     {{QStringLiteral("UID:weekly"), QStringLiteral("SUMMARY:moved"),
                       QStringLiteral("RECURRENCE-ID;TZID=Europe/Berlin:20250310T090000"),
                       QStringLiteral("DTSTART;TZID=Europe/Berlin:20250410T090000"),
                       QStringLiteral("DTEND;TZID=Europe/Berlin:20250410T100000")}})}
        << QStringList{QStringLiteral("2025-03-03 09:00 - 2025-03-03 10:00 weekly"),
                       QStringLiteral("2025-03-17 09:00 - 2025-03-17 10:00 weekly"),
                       QStringLiteral("2025-03-24 09:00 - 2025-03-24 10:00 weekly")};

    // The series starts in 2015, but only the Mondays of March 2025 count: 3, 10, 17, 24 and 31.
    // The EXDATE drops 17 March, leaving four.
    QTest::newRow("weekly series begun ten years before the window")
        << Files{CalendarFixture::calendarText({timed(QStringLiteral("old"), QStringLiteral("20150105T080000"),
                                                      QStringLiteral("20150105T083000"),
                                                      {QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO"),
                                                       QStringLiteral("EXDATE;TZID=Europe/Berlin:20250317T080000")})})}
        << QStringList{QStringLiteral("2025-03-03 08:00 - 2025-03-03 08:30 old"),
                       QStringLiteral("2025-03-10 08:00 - 2025-03-10 08:30 old"),
                       QStringLiteral("2025-03-24 08:00 - 2025-03-24 08:30 old"),
                       QStringLiteral("2025-03-31 08:00 - 2025-03-31 08:30 old")};

    // The fifteenth of every month since 2010 gives exactly one occurrence in the window: 15
    // March.
    QTest::newRow("monthly series since 2010")
        << Files{CalendarFixture::calendarText({timed(QStringLiteral("rent"), QStringLiteral("20100115T120000"),
                                                      QStringLiteral("20100115T121500"),
                                                      {QStringLiteral("RRULE:FREQ=MONTHLY;BYMONTHDAY=15")})})}
        << QStringList{QStringLiteral("2025-03-15 12:00 - 2025-03-15 12:15 rent")};

    // DTEND is exclusive for dates, so a 10 to 11 March pair is one day, shown as midnight to
    // midnight and flagged all-day.
    QTest::newRow("one-day all-day event keeps its DTEND")
        << Files{CalendarFixture::calendarText({{QStringLiteral("UID:d"), QStringLiteral("SUMMARY:day"),
                                                 QStringLiteral("DTSTART;VALUE=DATE:20250310"),
                                                 QStringLiteral("DTEND;VALUE=DATE:20250311")}})}
        << QStringList{QStringLiteral("2025-03-10 00:00 - 2025-03-11 00:00 all-day day")};

    // With neither DTEND nor DURATION, a date start is expected to span one whole day.
    QTest::newRow("all-day event without an end lasts one day")
        << Files{CalendarFixture::calendarText({{QStringLiteral("UID:d"), QStringLiteral("SUMMARY:day"),
                                                 QStringLiteral("DTSTART;VALUE=DATE:20250310")}})}
        << QStringList{QStringLiteral("2025-03-10 00:00 - 2025-03-11 00:00 all-day day")};

    // P3D counts calendar days, not 72 hours. The clocks jump forward on 30 March, so 72 hours
    // from 29 March 00:00 would end at 01:00 on 1 April, while the expected end is 00:00.
    QTest::newRow("all-day event with a duration, across the DST change")
        << Files{CalendarFixture::calendarText({{QStringLiteral("UID:d"), QStringLiteral("SUMMARY:trip"),
                                                 QStringLiteral("DTSTART;VALUE=DATE:20250329"),
                                                 QStringLiteral("DURATION:P3D")}})}
        << QStringList{QStringLiteral("2025-03-29 00:00 - 2025-04-01 00:00 all-day trip")};

    // Three weekly dates from 5 March give 5, 12 and 19 March. The date-only EXDATE removes 12
    // March.
    QTest::newRow("weekly all-day series with a date EXDATE")
        << Files{CalendarFixture::calendarText({{QStringLiteral("UID:d"), QStringLiteral("SUMMARY:gym"),
                                                 QStringLiteral("DTSTART;VALUE=DATE:20250305"),
                                                 QStringLiteral("DTEND;VALUE=DATE:20250306"),
                                                 QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=3"),
                                                 QStringLiteral("EXDATE;VALUE=DATE:20250312")}})}
        << QStringList{QStringLiteral("2025-03-05 00:00 - 2025-03-06 00:00 all-day gym"),
                       QStringLiteral("2025-03-19 00:00 - 2025-03-20 00:00 all-day gym")};

    // An event whose end falls on the next day must stay one event with its original start and
    // end.
    QTest::newRow("timed event crossing midnight")
        << Files{CalendarFixture::calendarText({timed(QStringLiteral("party"), QStringLiteral("20250310T233000"),
                                                      QStringLiteral("20250311T010000"))})}
        << QStringList{QStringLiteral("2025-03-10 23:30 - 2025-03-11 01:00 party")};

    // 12:00Z is 13:00 in Berlin (UTC+1 in early March). A floating 12:00 has no zone and is read
    // as local 12:00, and PT90M gives 13:30.
    QTest::newRow("UTC and floating times")
        << Files{CalendarFixture::calendarText(
               {{QStringLiteral("UID:u"), QStringLiteral("SUMMARY:utc"), QStringLiteral("DTSTART:20250310T120000Z"),
                 QStringLiteral("DTEND:20250310T130000Z")},
                {QStringLiteral("UID:f"), QStringLiteral("SUMMARY:floating"), QStringLiteral("DTSTART:20250310T120000"),
                 QStringLiteral("DURATION:PT90M")}})}
        << QStringList{QStringLiteral("2025-03-10 12:00 - 2025-03-10 13:30 floating"),
                       QStringLiteral("2025-03-10 13:00 - 2025-03-10 14:00 utc")};

    // Three ways to name a zone. A path-style TZID ending in an IANA name, and a Windows zone
    // name, both resolve to New York: 09:00 EDT is 13:00Z, which is 14:00 Berlin. The custom
    // +05:30 zone turns 10:30 into 05:00Z, which is 06:00 Berlin.
    QTest::newRow("zones by IANA tail, Windows name and the file's own VTIMEZONE")
        << Files{CalendarFixture::calendarText(
               {{QStringLiteral("UID:m"), QStringLiteral("SUMMARY:mozilla"),
                 QStringLiteral("DTSTART;TZID=/mozilla.org/20050126_1/America/New_York:20250310T090000"),
                 QStringLiteral("DTEND;TZID=/mozilla.org/20050126_1/America/New_York:20250310T100000")},
                {QStringLiteral("UID:w"), QStringLiteral("SUMMARY:windows"),
                 QStringLiteral("DTSTART;TZID=Eastern Standard Time:20250310T090000"),
                 QStringLiteral("DTEND;TZID=Eastern Standard Time:20250310T100000")},
                {QStringLiteral("UID:c"), QStringLiteral("SUMMARY:custom"),
                 QStringLiteral("DTSTART;TZID=Vandrel Test Zone:20250310T103000"),
                 QStringLiteral("DTEND;TZID=Vandrel Test Zone:20250310T113000")}},
               customZone)}
        << QStringList{QStringLiteral("2025-03-10 06:00 - 2025-03-10 07:00 custom"),
                       QStringLiteral("2025-03-10 14:00 - 2025-03-10 15:00 mozilla"),
                       QStringLiteral("2025-03-10 14:00 - 2025-03-10 15:00 windows")};

    // Each RDATE adds an occurrence with the original 30-minute length. All are in UTC, so each
    // prints one hour later in Berlin.
    QTest::newRow("RDATE adds occurrences")
        << Files{CalendarFixture::calendarText({{QStringLiteral("UID:r"), QStringLiteral("SUMMARY:r"),
                                                 QStringLiteral("DTSTART:20250303T090000Z"),
                                                 QStringLiteral("DTEND:20250303T093000Z"),
                                                 QStringLiteral("RDATE:20250305T090000Z,20250307T090000Z")}})}
        << QStringList{QStringLiteral("2025-03-03 10:00 - 2025-03-03 10:30 r"),
                       QStringLiteral("2025-03-05 10:00 - 2025-03-05 10:30 r"),
                       QStringLiteral("2025-03-07 10:00 - 2025-03-07 10:30 r")};

    // A timed start with no end or duration is expected to end at its start.
    QTest::newRow("timed event without an end is an instant")
        << Files{CalendarFixture::calendarText({{QStringLiteral("UID:i"), QStringLiteral("SUMMARY:i"),
                                                 QStringLiteral("DTSTART;TZID=Europe/Berlin:20250310T090000")}})}
        << QStringList{QStringLiteral("2025-03-10 09:00 - 2025-03-10 09:00 i")};

    // The window is 1 March 00:00 up to 1 April 00:00. "into" overlaps the start and "last"
    // overlaps the end, so both count. "touching" ends exactly at the start and "after" starts
    // exactly at the end, so both are dropped.
    QTest::newRow("window edges: overlap counts, touching does not")
        << Files{CalendarFixture::calendarText(
               {timed(QStringLiteral("into"), QStringLiteral("20250228T200000"), QStringLiteral("20250301T020000")),
                timed(QStringLiteral("touching"), QStringLiteral("20250228T230000"), QStringLiteral("20250301T000000")),
                timed(QStringLiteral("after"), QStringLiteral("20250401T000000"), QStringLiteral("20250401T010000")),
                timed(QStringLiteral("last"), QStringLiteral("20250331T230000"), QStringLiteral("20250401T010000"))})}
        << QStringList{QStringLiteral("2025-02-28 20:00 - 2025-03-01 02:00 into"),
                       QStringLiteral("2025-03-31 23:00 - 2025-04-01 01:00 last")};

    // UNTIL is UTC; 07:00Z is 08:00 in Berlin (UTC+1) and 03:00 in New York (UTC-4).
    QTest::newRow("UNTIL equal to the last start, in UTC, east of UTC")
        << Files{CalendarFixture::calendarText({timed(QStringLiteral("east"), QStringLiteral("20250303T080000"),
                                                      QStringLiteral("20250303T090000"),
                                                      {QStringLiteral("RRULE:FREQ=WEEKLY;UNTIL=20250317T070000Z")})})}
        << QStringList{QStringLiteral("2025-03-03 08:00 - 2025-03-03 09:00 east"),
                       QStringLiteral("2025-03-10 08:00 - 2025-03-10 09:00 east"),
                       QStringLiteral("2025-03-17 08:00 - 2025-03-17 09:00 east")};

    // New York began daylight time on 9 March 2025, so its 08:00 starts are 12:00Z. Berlin stays
    // at UTC+1 until 30 March, so they print as 13:00.
    const QString newYork = QStringLiteral("America/New_York");
    // UNTIL equals the third start, 24 March 12:00Z, and UNTIL is inclusive, so 24 March stays.
    QTest::newRow("UNTIL equal to the last start, in UTC, west of UTC")
        << Files{CalendarFixture::calendarText({inZone(newYork, QStringLiteral("west"), QStringLiteral("20250310T080000"),
                                                       QStringLiteral("20250310T090000"),
                                                       {QStringLiteral("RRULE:FREQ=WEEKLY;UNTIL=20250324T120000Z")})})}
        << QStringList{QStringLiteral("2025-03-10 13:00 - 2025-03-10 14:00 west"),
                       QStringLiteral("2025-03-17 13:00 - 2025-03-17 14:00 west"),
                       QStringLiteral("2025-03-24 13:00 - 2025-03-24 14:00 west")};

    // Here UNTIL is 11:00Z, an hour before the 24 March start at 12:00Z, so only two occurrences
    // remain.
    QTest::newRow("UNTIL an hour before a start, in UTC, west of UTC")
        << Files{CalendarFixture::calendarText({inZone(newYork, QStringLiteral("west"), QStringLiteral("20250310T080000"),
                                                       QStringLiteral("20250310T090000"),
                                                       {QStringLiteral("RRULE:FREQ=WEEKLY;UNTIL=20250324T110000Z")})})}
        << QStringList{QStringLiteral("2025-03-10 13:00 - 2025-03-10 14:00 west"),
                       QStringLiteral("2025-03-17 13:00 - 2025-03-17 14:00 west")};

    // 30 March 2025: Berlin's clocks go from 02:00 straight to 03:00.
    QTest::newRow("starts in the spring-forward gap, zoned and floating")
        << Files{CalendarFixture::calendarText(
               {timed(QStringLiteral("zoned"), QStringLiteral("20250330T023000"), QStringLiteral("20250330T043000")),
                {QStringLiteral("UID:floating"), QStringLiteral("SUMMARY:floating"),
                 QStringLiteral("DTSTART:20250330T021500"), QStringLiteral("DURATION:PT1H")}})}
        << QStringList{QStringLiteral("2025-03-30 03:15 - 2025-03-30 04:15 floating"),
                       QStringLiteral("2025-03-30 03:30 - 2025-03-30 04:30 zoned")};

    // The zoned series repeats from 23 March 02:30. Its second start, 30 March 02:30, falls in the
    // gap and shifts to 03:30 with its one-hour length kept. The floating daily one moves in the
    // same way from 02:00 to 03:00.
    QTest::newRow("repeating starts in the spring-forward gap, zoned and floating")
        << Files{CalendarFixture::calendarText(
               {timed(QStringLiteral("zoned"), QStringLiteral("20250323T023000"), QStringLiteral("20250323T033000"),
                      {QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=2")}),
                {QStringLiteral("UID:floating"), QStringLiteral("SUMMARY:floating"),
                 QStringLiteral("DTSTART:20250329T020000"), QStringLiteral("DURATION:PT30M"),
                 QStringLiteral("RRULE:FREQ=DAILY;COUNT=2")}})}
        << QStringList{QStringLiteral("2025-03-23 02:30 - 2025-03-23 03:30 zoned"),
                       QStringLiteral("2025-03-29 02:00 - 2025-03-29 02:30 floating"),
                       QStringLiteral("2025-03-30 03:00 - 2025-03-30 03:30 floating"),
                       QStringLiteral("2025-03-30 03:30 - 2025-03-30 04:30 zoned")};

    // Both files use the same TZID with different offsets. 10:30 at +05:30 is 06:00 Berlin, and
    // 10:30 at -03:00 is 13:30Z, which is 14:30 Berlin. This shows each file's definition stays in
    // that file.
    const QString outlook = QStringLiteral("Customized Time Zone");
    QTest::newRow("a zone a file defines holds for that file alone")
        << Files{CalendarFixture::calendarText({inZone(outlook, QStringLiteral("india"), QStringLiteral("20250310T103000"),
                                                       QStringLiteral("20250310T113000"))},
                                               outlookZone(QStringLiteral("+0530"))),
                 CalendarFixture::calendarText({inZone(outlook, QStringLiteral("brazil"), QStringLiteral("20250310T103000"),
                                                       QStringLiteral("20250310T113000"))},
                                               outlookZone(QStringLiteral("-0300")))}
        << QStringList{QStringLiteral("2025-03-10 06:00 - 2025-03-10 07:00 india"),
                       QStringLiteral("2025-03-10 14:30 - 2025-03-10 15:30 brazil")};

    // The first file names the zone without defining it, and its event is expected at plain local
    // 10:30. The second file defines the zone for itself and is still read, even though the first
    // file's zone could not be resolved.
    QTest::newRow("a zone one file does not define is still read from the next")
        << Files{CalendarFixture::calendarText({inZone(outlook, QStringLiteral("undefined"), QStringLiteral("20250310T103000"),
                                                       QStringLiteral("20250310T113000"))}),
                 CalendarFixture::calendarText({inZone(outlook, QStringLiteral("india"), QStringLiteral("20250310T103000"),
                                                       QStringLiteral("20250310T113000"))},
                                               outlookZone(QStringLiteral("+0530")))}
        << QStringList{QStringLiteral("2025-03-10 06:00 - 2025-03-10 07:00 india"),
                       QStringLiteral("2025-03-10 10:30 - 2025-03-10 11:30 undefined")};
}

// Writes each row's files into one calendar and expands them over March 2025. It checks the
// described events and that no message was logged.
void TestLocalCalendars::expandsEvents()
{
    QFETCH(Files, files);
    QFETCH(QStringList, expected);
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("cal"));
    // Files are named 0.ics, 1.ics and so on, in row order. The zone rows therefore keep their
    // "first file" and "next file" meaning.
    for (qsizetype i = 0; i < files.size(); ++i)
        fixture.write(QStringLiteral("cal/%1.ics").arg(i), files[i]);
    const LocalCalendarFolder folder(fixture.root());

    const QList<LocalEvent> events =
        folder.events(folder.calendars(), local("2025-03-01 00:00"), local("2025-04-01 00:00"));

    // Sorting the expected list matches describeAll's sorting, so rows may list lines in any
    // order.
    expected.sort();
    QCOMPARE(describeAll(events), expected);
    QVERIFY(captured.isEmpty());
}

// Checks the fields beyond times: unescaped text, an absent title, free/busy from TRANSP, the
// owning calendar, and a uid taken from the file name when the event has none.
void TestLocalCalendars::keepsTheEventFields()
{
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("uni/cal"), QStringLiteral("Lectures"), QStringLiteral("#00ff00"));
    // LOCATION is an escaped newline followed by a space, and its expected value is a bare
    // newline, so the trailing space goes. DESCRIPTION's \n and \, are expected to come back as a
    // newline and a comma.
    fixture.writeEvents(QStringLiteral("uni/cal/e.ics"),
                        {{QStringLiteral("UID:abc@example.org"), QStringLiteral("LOCATION:\\n "),
                          QStringLiteral("DESCRIPTION:line one\\nline two\\, end"), QStringLiteral("TRANSP:TRANSPARENT"),
                          QStringLiteral("DTSTART:20250310T090000Z"), QStringLiteral("DTEND:20250310T100000Z")},
                         {QStringLiteral("SUMMARY:no uid"), QStringLiteral("DTSTART:20250311T090000Z")}});
    const LocalCalendarFolder folder(fixture.root());
    const QList<LocalCalendar> calendars = folder.calendars();

    const QList<LocalEvent> events =
        folder.events(calendars, local("2025-03-01 00:00"), local("2025-04-01 00:00"));

    // The checks below rely on the event from 10 March coming first in the returned list.
    QCOMPARE(events.size(), 2);
    const LocalEvent &e = events[0];
    QCOMPARE(e.uid, QStringLiteral("abc@example.org"));
    QVERIFY(!e.title);
    QCOMPARE(e.location, QStringLiteral("\n"));
    QCOMPARE(e.notes, QStringLiteral("line one\nline two, end"));
    QVERIFY(e.isFree);
    QVERIFY(!e.isAllDay);
    QCOMPARE(e.calendar, calendars.first());
    // The second event has no UID and lives in e.ics, so its uid is expected to be the file's base
    // name "e". With no TRANSP, it counts as busy.
    QCOMPARE(events[1].uid, QStringLiteral("e"));
    QVERIFY(!events[1].isFree);
}

// Mixes valid files with a truncated file, a garbage start, an event with no start, and a link to
// a folder. The good events must survive, and each problem must be logged once even though the
// folder is read twice.
void TestLocalCalendars::skipsABrokenFileAndNamesItOnce()
{
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("cal"));
    fixture.writeEvents(QStringLiteral("cal/a.ics"), {timed(QStringLiteral("a"), QStringLiteral("20250310T090000"),
                                                             QStringLiteral("20250310T100000"))});
    // The contents stop in the middle of a DTSTART, with no END lines.
    fixture.write(QStringLiteral("cal/b.ics"), "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:2025");
    fixture.writeEvents(QStringLiteral("cal/c.ics"), {{QStringLiteral("UID:c"), QStringLiteral("DTSTART:garbage")}});
    fixture.writeEvents(QStringLiteral("cal/d.ics"), {timed(QStringLiteral("d"), QStringLiteral("20250311T090000"),
                                                             QStringLiteral("20250311T100000"))});
    // One event without a start costs only itself.
    fixture.writeEvents(QStringLiteral("cal/e.ics"),
                        {timed(QStringLiteral("e1"), QStringLiteral("20250312T090000"), QStringLiteral("20250312T100000")),
                         {QStringLiteral("UID:e2"), QStringLiteral("SUMMARY:e2")},
                         timed(QStringLiteral("e3"), QStringLiteral("20250313T090000"), QStringLiteral("20250313T100000"))});
    // A link inside the root, but to an (empty) folder rather than a file.
    QVERIFY(QDir().mkpath(fixture.path(QStringLiteral("empty"))));
    // loop.ics looks like an event file by name but resolves to a folder, which is expected to be
    // skipped with one message naming the link.
    QVERIFY(QFile::link(fixture.path(QStringLiteral("empty")), fixture.path(QStringLiteral("cal/loop.ics"))));
    const LocalCalendarFolder folder(fixture.root());
    const QDateTime from = local("2025-03-01 00:00");
    const QDateTime to = local("2025-04-01 00:00");

    // Reading twice with the same folder object checks both that results are stable and that a
    // second pass does not log the same problems again.
    const QStringList first = describeAll(folder.events(folder.calendars(), from, to));
    const QStringList second = describeAll(folder.events(folder.calendars(), from, to));

    const QStringList expected{QStringLiteral("2025-03-10 09:00 - 2025-03-10 10:00 a"),
                               QStringLiteral("2025-03-11 09:00 - 2025-03-11 10:00 d"),
                               QStringLiteral("2025-03-12 09:00 - 2025-03-12 10:00 e1"),
                               QStringLiteral("2025-03-13 09:00 - 2025-03-13 10:00 e3")};
    QCOMPARE(first, expected);
    QCOMPARE(second, expected);
    // Four messages in all for two reads: one each for b, c, e and loop.ics, in that order. e's
    // message names the missing start, and e1 and e3 are still read.
    QCOMPARE(captured.size(), 4);
    QVERIFY(captured[0].contains(fixture.path(QStringLiteral("cal/b.ics"))));
    QVERIFY(captured[1].contains(fixture.path(QStringLiteral("cal/c.ics"))));
    QVERIFY(captured[2].contains(fixture.path(QStringLiteral("cal/e.ics"))));
    QVERIFY(captured[2].contains(QStringLiteral("without a readable start")));
    QVERIFY(captured[3].contains(fixture.path(QStringLiteral("cal/loop.ics"))));
}

// FREQ=SECONDLY over a month would give about 2.7 million occurrences (31 × 86400 = 2,678,400).
// The test expects expansion to stop at no more than 100001, with some events kept and a single
// "cut short" message.
void TestLocalCalendars::cutsARunawayRuleShort()
{
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("cal"));
    fixture.writeEvents(QStringLiteral("cal/fast.ics"),
                        {{QStringLiteral("UID:fast"), QStringLiteral("DTSTART:20250301T000000Z"),
                          QStringLiteral("RRULE:FREQ=SECONDLY")}});
    const LocalCalendarFolder folder(fixture.root());

    const QList<LocalEvent> events =
        folder.events(folder.calendars(), local("2025-03-01 00:00"), local("2025-04-01 00:00"));

    QVERIFY(!events.isEmpty());
    QVERIFY(events.size() <= 100001);
    QCOMPARE(captured.size(), 1);
    QVERIFY(captured[0].contains(QStringLiteral("cut short")));
}

// pipe.ics is a link to a FIFO inside the root. Opening a FIFO for reading blocks until a writer
// appears, so the read runs on another thread with a five-second limit.
void TestLocalCalendars::neverWaitsOnAFifo()
{
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("cal"));
    fixture.writeEvents(QStringLiteral("cal/own.ics"), {timed(QStringLiteral("own"), QStringLiteral("20250311T090000"),
                                                              QStringLiteral("20250311T100000"))});
    const QByteArray fifo = QFile::encodeName(fixture.path(QStringLiteral("pipe")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QVERIFY(QFile::link(fixture.path(QStringLiteral("pipe")), fixture.path(QStringLiteral("cal/pipe.ics"))));
    const LocalCalendarFolder folder(fixture.root());
    const QList<LocalCalendar> calendars = folder.calendars();

    // The lambda captures folder and calendars by reference. Both outlive the future, because
    // get() is always called below.
    std::future<QList<LocalEvent>> reading = std::async(std::launch::async, [&] {
        return folder.events(calendars, local("2025-03-01 00:00"), local("2025-04-01 00:00"));
    });
    // If the read is still blocked, a brief non-blocking writer opens and closes the FIFO. That
    // releases the stuck open(), so get() returns and the test fails on the QVERIFY2 instead of
    // hanging.
    const bool finished = reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!finished) {
        // A writer that comes and goes lets the stuck open() return.
        ::close(::open(fifo.constData(), O_WRONLY | O_NONBLOCK));
    }
    const QList<LocalEvent> events = reading.get();

    QVERIFY2(finished, "the read waited for a writer on the FIFO");
    QCOMPARE(describeAll(events), QStringList{QStringLiteral("2025-03-11 09:00 - 2025-03-11 10:00 own")});
    // The link to the FIFO is expected to be skipped with one "not a regular file" message, while
    // own.ics is still read.
    QCOMPARE(captured.size(), 1);
    QVERIFY(captured[0].contains(QStringLiteral("not a regular file")));
}

// Builds links from inside the root to a second fixture tree, and checks that nothing outside the
// root is listed, read or used as a display name.
void TestLocalCalendars::neverLeavesTheRoot()
{
    CalendarFixture fixture;
    CalendarFixture outside;
    outside.addCalendar(QStringLiteral("secret"), QStringLiteral("Secret"));
    outside.writeEvents(QStringLiteral("secret/s.ics"), {timed(QStringLiteral("s"), QStringLiteral("20250310T090000"),
                                                               QStringLiteral("20250310T100000"))});
    fixture.addCalendar(QStringLiteral("cal"));
    fixture.writeEvents(QStringLiteral("cal/own.ics"), {timed(QStringLiteral("own"), QStringLiteral("20250311T090000"),
                                                              QStringLiteral("20250311T100000"))});
    // There are four links. An event file pointing out, one pointing back to own.ics, a whole
    // calendar folder pointing out, and a displayname pointing out.
    QVERIFY(QFile::link(outside.path(QStringLiteral("secret/s.ics")), fixture.path(QStringLiteral("cal/link-out.ics"))));
    QVERIFY(QFile::link(fixture.path(QStringLiteral("cal/own.ics")), fixture.path(QStringLiteral("cal/link-in.ics"))));
    QVERIFY(QFile::link(outside.path(QStringLiteral("secret")), fixture.path(QStringLiteral("linked"))));
    QVERIFY(QFile::link(outside.path(QStringLiteral("secret/displayname")),
                        fixture.path(QStringLiteral("cal/displayname"))));
    const LocalCalendarFolder folder(fixture.root());

    const QList<LocalCalendar> calendars = folder.calendars();

    QCOMPARE(calendars.size(), 1);
    QCOMPARE(calendars[0].id, QStringLiteral("cal"));
    // The title stays the id because the displayname link leads outside the root and is ignored.
    QCOMPARE(calendars[0].title, QStringLiteral("cal"));
    // The link inside the calendar leads to a file it already reads.
    QCOMPARE(describeAll(folder.events(calendars, local("2025-03-01 00:00"), local("2025-04-01 00:00"))),
             QStringList{QStringLiteral("2025-03-11 09:00 - 2025-03-11 10:00 own")});
    // A calendar made by hand that points outside is not read either.
    LocalCalendar forged{QStringLiteral("x"), QStringLiteral("x"), {}, {}, outside.path(QStringLiteral("secret"))};
    QVERIFY(folder.events({forged}, local("2025-03-01 00:00"), local("2025-04-01 00:00")).isEmpty());
}

// Two calendars each hold one event named after themselves. Asking for only the second must return
// only its event, tagged with that calendar.
void TestLocalCalendars::readsOnlyTheCalendarsAsked()
{
    CalendarFixture fixture;
    for (const QString &id : {QStringLiteral("one"), QStringLiteral("two")}) {
        fixture.addCalendar(id);
        fixture.writeEvents(id + QStringLiteral("/e.ics"),
                            {timed(id, QStringLiteral("20250310T090000"), QStringLiteral("20250310T100000"))});
    }
    const LocalCalendarFolder folder(fixture.root());
    const QList<LocalCalendar> calendars = folder.calendars();
    QCOMPARE(calendars.size(), 2);

    const QList<LocalEvent> events =
        folder.events({calendars[1]}, local("2025-03-01 00:00"), local("2025-04-01 00:00"));

    QCOMPARE(describeAll(events), QStringList{QStringLiteral("2025-03-10 09:00 - 2025-03-10 10:00 two")});
    QCOMPARE(events[0].calendar.id, QStringLiteral("two"));
}

// Twenty files written at once must produce exactly one changed signal. After the first signal,
// the extra 400 ms wait gives a late second signal time to show up.
void TestLocalCalendars::watcherSignalsOncePerBurst()
{
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("cal"));
    platform::LocalCalendarWatcher watcher(fixture.root());
    QSignalSpy changed(&watcher, &platform::LocalCalendarWatcher::changed);

    for (int i = 0; i < 20; ++i)
        fixture.writeEvents(QStringLiteral("cal/%1.ics").arg(i), {});

    QVERIFY(changed.wait(2000));
    QTest::qWait(400);
    QCOMPARE(changed.size(), 1);
}

// Walks through kinds of change a watcher must notice: a rename over a file, a rewrite in place, a
// new calendar folder, a file inside that new folder, and a calendar reached through a link.
void TestLocalCalendars::watcherSeesNewCalendarsAndRenames()
{
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("acct/cal"));
    fixture.writeEvents(QStringLiteral("acct/cal/e.ics"), {});
    platform::LocalCalendarWatcher watcher(fixture.root());
    QSignalSpy changed(&watcher, &platform::LocalCalendarWatcher::changed);

    // How vdir writers save: a temporary file renamed over the old one.
    fixture.writeEvents(QStringLiteral("acct/cal/.e.ics.tmp"), {{QStringLiteral("UID:x")}});
    // The temporary file may or may not signal, so the wait result is not checked. Clearing
    // afterwards keeps that signal out of the rename check.
    changed.wait(1000);
    changed.clear();
    QVERIFY(QFile::remove(fixture.path(QStringLiteral("acct/cal/e.ics"))));
    QVERIFY(QFile::rename(fixture.path(QStringLiteral("acct/cal/.e.ics.tmp")),
                          fixture.path(QStringLiteral("acct/cal/e.ics"))));
    QVERIFY(changed.wait(2000));

    // A file written again in place, as an editor may save it.
    changed.clear();
    const QByteArray path = QFile::encodeName(fixture.path(QStringLiteral("acct/cal/e.ics")));
    // Returns the file's inode, or zero when stat fails. Comparing before and after proves
    // writeEvents overwrote the same file, so this step tests modification in place rather than
    // another replacement.
    const auto inode = [&path] {
        struct stat status {};
        return ::stat(path.constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    const ino_t before = inode();
    fixture.writeEvents(QStringLiteral("acct/cal/e.ics"), {{QStringLiteral("UID:y")}});
    QCOMPARE(inode(), before);
    QVERIFY(changed.wait(2000));

    changed.clear();
    // A signal for the new folder alone, then another for a file inside it, shows the watcher
    // starts watching folders that appear after it was created.
    fixture.addCalendar(QStringLiteral("acct/new"));
    QVERIFY(changed.wait(2000));
    changed.clear();
    fixture.writeEvents(QStringLiteral("acct/new/e.ics"), {});
    QVERIFY(changed.wait(2000));

    // A calendar linked from deeper inside the root is watched at its target.
    QVERIFY(QDir().mkpath(fixture.path(QStringLiteral("store/a/b/cal"))));
    // The link sits at the top of the root, while its target lies three levels down under store.
    // The write into the target must still signal.
    QVERIFY(QFile::link(fixture.path(QStringLiteral("store/a/b/cal")), fixture.path(QStringLiteral("linked"))));
    QVERIFY(changed.wait(2000));
    changed.clear();
    fixture.writeEvents(QStringLiteral("store/a/b/cal/e.ics"), {});
    QVERIFY(changed.wait(2000));
}

// The windows, the tray and Settings hold the same watcher of a root; it
// goes with its last holder.
void TestLocalCalendars::oneWatcherServesEveryHolder()
{
    // shared() must hand back one instance for each root, and a different one for another root.
    // The watcher for "other" is a temporary that is released at the end of its statement.
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("cal"));
    const QString other = fixture.path(QStringLiteral("other"));
    std::shared_ptr<platform::LocalCalendarWatcher> window = platform::LocalCalendarWatcher::shared(fixture.root());
    std::shared_ptr<platform::LocalCalendarWatcher> tray = platform::LocalCalendarWatcher::shared(fixture.root());
    QCOMPARE(window.get(), tray.get());
    QVERIFY(platform::LocalCalendarWatcher::shared(other).get() != window.get());

    // The spy goes on tray's pointer before window lets go. A signal after reset then shows the
    // watcher lives on while any holder remains.
    QSignalSpy changed(tray.get(), &platform::LocalCalendarWatcher::changed);
    window.reset();
    fixture.writeEvents(QStringLiteral("cal/e.ics"), {});
    QVERIFY(changed.wait(2000));

    // QPointer becomes null once the watcher object is destroyed. QTRY_VERIFY keeps polling while
    // the event loop runs, so destruction that happens after reset() returns still passes.
    const QPointer<platform::LocalCalendarWatcher> last = tray.get();
    tray.reset();
    QTRY_VERIFY(last.isNull());
}

// The root does not exist when the watcher is made. Creating it, with a calendar inside, must
// signal, and a file written in that calendar afterwards must signal too.
void TestLocalCalendars::watcherSeesTheRootAppear()
{
    CalendarFixture fixture;
    const QString root = fixture.path(QStringLiteral("later"));
    platform::LocalCalendarWatcher watcher(root);
    QSignalSpy changed(&watcher, &platform::LocalCalendarWatcher::changed);

    QVERIFY(QDir().mkpath(root + QStringLiteral("/cal")));
    QVERIFY(changed.wait(2000));
    changed.clear();
    fixture.writeEvents(QStringLiteral("later/cal/e.ics"), {});
    QVERIFY(changed.wait(2000));
}

// Runs the tests with a QCoreApplication and no GUI. The generated main also calls initMain, so
// the zone is set before any test runs.
QTEST_GUILESS_MAIN(TestLocalCalendars)
#include "test_localcalendars.moc"
