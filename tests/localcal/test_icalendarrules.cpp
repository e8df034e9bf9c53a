// How times, zones, moved series, periods and revisions of .ics files are
// read. Instants are compared in UTC; runs with TZ=Europe/Berlin.
#include "common/TestEnvironment.h"

#include "localcal/CalendarFixture.h"

#include "platform/LocalCalendars.h"

#include <QTest>

using platform::LocalCalendarFolder;
using platform::LocalEvent;

namespace {

using Files = QList<QByteArray>;

// Builds one line per event as "start - end title", both times in UTC to the minute, with "-" when
// the event has no title. For example, an event from 05:30 to 06:00 UTC titled "once" becomes
// "2026-11-01 05:30 - 2026-11-01 06:00 once".
QStringList describeAll(const QList<LocalEvent> &events)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    QStringList lines;
    for (const LocalEvent &e : events) {
        // Converting to UTC first makes the text independent of each event's own zone. Two events
        // at the same instant then read alike, whatever zone they were given in.
        lines.append(e.start.toUTC().toString(format) + QStringLiteral(" - ")
                     + e.end.toUTC().toString(format) + QLatin1Char(' ') + e.title.value_or(QStringLiteral("-")));
    }
    // The lines are sorted, so the result does not depend on the order in which the folder returns
    // events. Callers must sort their expected lists the same way before comparing.
    lines.sort();
    return lines;
}

QByteArray calendar(const QStringList &lines)
{
    // Joins the given property lines with newlines and hands them to the fixture, which wraps them
    // as the body of one calendar file.
    return CalendarFixture::calendarText({}, lines.join(QLatin1Char('\n')));
}

QStringList vevent(const QStringList &lines)
{
    // Wraps the lines in BEGIN:VEVENT and END:VEVENT, keeping their order, so callers give only
    // the event's properties.
    return QStringList{QStringLiteral("BEGIN:VEVENT")} + lines + QStringList{QStringLiteral("END:VEVENT")};
}

// A zone of one fixed offset, under any name.
QStringList fixedZone(const QString &tzid, const QString &offset)
{
    // Offset is in the iCalendar form "+hhmm" or "-hhmm", and TZOFFSETFROM equals TZOFFSETTO, so
    // the zone never changes offset after its 1970 start.
    return {QStringLiteral("BEGIN:VTIMEZONE"), QStringLiteral("TZID:") + tzid, QStringLiteral("BEGIN:STANDARD"),
            QStringLiteral("TZOFFSETFROM:") + offset, QStringLiteral("TZOFFSETTO:") + offset,
            QStringLiteral("DTSTART:19700101T000000"), QStringLiteral("END:STANDARD"),
            QStringLiteral("END:VTIMEZONE")};
}

// New York's rules since 2007, under any name.
QStringList easternZone(const QString &tzid)
{
    // Daylight time (-04:00) starts on the second Sunday of March and standard time (-05:00) on
    // the first Sunday of November, both at 02:00 local time. Each rule begins in 2007.
    return {QStringLiteral("BEGIN:VTIMEZONE"), QStringLiteral("TZID:") + tzid,
            QStringLiteral("BEGIN:DAYLIGHT"), QStringLiteral("TZOFFSETFROM:-0500"), QStringLiteral("TZOFFSETTO:-0400"),
            QStringLiteral("DTSTART:20070311T020000"), QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU"),
            QStringLiteral("END:DAYLIGHT"), QStringLiteral("BEGIN:STANDARD"), QStringLiteral("TZOFFSETFROM:-0400"),
            QStringLiteral("TZOFFSETTO:-0500"), QStringLiteral("DTSTART:20071104T020000"),
            QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU"), QStringLiteral("END:STANDARD"),
            QStringLiteral("END:VTIMEZONE")};
}

// Builds an event whose UID and SUMMARY are both the title. Its start is wall-clock time in tzid,
// and its length is an iCalendar DURATION such as "PT1H". Extra properties such as an RRULE go in
// more.
QStringList zoned(const QString &title, const QString &tzid, const QString &start, const QString &duration,
                  const QStringList &more = {})
{
    // Because the UID is the title, two events made with the same title would count as one series
    // with one UID.
    return vevent(QStringList{QStringLiteral("UID:") + title, QStringLiteral("SUMMARY:") + title,
                             QStringLiteral("DTSTART;TZID=%1:%2").arg(tzid, start),
                             QStringLiteral("DURATION:") + duration}
                 + more);
}

} // namespace

// Data-driven tests that write .ics files into a fixture folder and read them back through
// LocalCalendarFolder. readsTimes compares whole events in UTC. followsRepeatingRules compares
// only starts, in New York wall-clock time.
class TestICalendarRules : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private Q_SLOTS:
    // Installed once for the whole run, so every message Qt logs while files are read goes to
    // capture.
    void initTestCase() { qInstallMessageHandler(capture); }
    // Emptied before every row, so the last check of each test sees only what was gathered during
    // that row.
    void init() { captured.clear(); }

    void readsTimes_data();
    void readsTimes();
    void followsRepeatingRules_data();
    void followsRepeatingRules();
};

// Each row gives the files to write (one per list entry), a UTC window, and the sorted event lines
// describeAll should produce for that window.
void TestICalendarRules::readsTimes_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QStringList>("expected");

    // The windows are chosen to hold every occurrence a row expects. For example, march to april
    // covers a weekly series from 3 March to 1 April 2025.
    const QDateTime march = utc(QStringLiteral("2025-03-01 00:00"));
    const QDateTime april = utc(QStringLiteral("2025-04-08 00:00"));
    const QDateTime autumn = utc(QStringLiteral("2026-10-01 00:00"));
    const QDateTime winter = utc(QStringLiteral("2026-12-01 00:00"));
    const QString ny = QStringLiteral("America/New_York");

    // 1 November 2026: New York's 01:00-02:00 comes twice, first at -04:00.
    QTest::newRow("a repeated time is its first occurrence, system zone")
        << Files{calendar(zoned(QStringLiteral("once"), ny, QStringLiteral("20261101T013000"), QStringLiteral("PT30M"))
                          + zoned(QStringLiteral("weekly"), ny, QStringLiteral("20261025T013000"), QStringLiteral("PT1H"),
                                  {QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=2")}))}
        << autumn << winter
        << QStringList{QStringLiteral("2026-10-25 05:30 - 2026-10-25 06:30 weekly"),
                       QStringLiteral("2026-11-01 05:30 - 2026-11-01 06:00 once"),
                       QStringLiteral("2026-11-01 05:30 - 2026-11-01 06:30 weekly")};

    // "own" starts at 01:00 on 1 November 2026 in the file's eastern zone, an hour that comes
    // twice; the first occurrence is taken at -04:00, so 05:00 UTC, and PT2H ends it at 07:00.
    // "floating" has no zone, so Berlin is used; 02:30 on 25 October 2026 also comes twice there,
    // and the first occurrence is at +02:00, so 00:30 UTC.
    QTest::newRow("a repeated time is its first occurrence, the file's zone and local time")
        << Files{calendar(easternZone(QStringLiteral("Campus Time"))
                          + zoned(QStringLiteral("own"), QStringLiteral("Campus Time"), QStringLiteral("20261101T010000"),
                                  QStringLiteral("PT2H"))
                          + vevent({QStringLiteral("UID:floating"), QStringLiteral("SUMMARY:floating"),
                                   QStringLiteral("DTSTART:20261025T023000"), QStringLiteral("DURATION:PT1H")}))}
        << autumn << winter
        << QStringList{QStringLiteral("2026-10-25 00:30 - 2026-10-25 01:30 floating"),
                       QStringLiteral("2026-11-01 05:00 - 2026-11-01 07:00 own")};

    // 10 March 2025: New York keeps summer time (-04:00); the system's "EST" is always -05:00.
    QTest::newRow("the file's definition wins over a same-named system zone")
        << Files{calendar(easternZone(QStringLiteral("EST"))
                          + zoned(QStringLiteral("defined"), QStringLiteral("EST"), QStringLiteral("20250310T090000"),
                                  QStringLiteral("PT1H")))}
        << march << april << QStringList{QStringLiteral("2025-03-10 13:00 - 2025-03-10 14:00 defined")};

    // All three files use the name EST. The first defines New York's rules, so 09:00 on 10 March
    // is 13:00 UTC. The second defines a fixed -05:00, giving 14:00. The third defines nothing and
    // gets the system's EST, also 14:00. A definition counts only within its own file.
    QTest::newRow("zones are told apart by definition, not by name")
        << Files{calendar(easternZone(QStringLiteral("EST"))
                          + zoned(QStringLiteral("summer"), QStringLiteral("EST"), QStringLiteral("20250310T090000"),
                                  QStringLiteral("PT1H"))),
                 calendar(fixedZone(QStringLiteral("EST"), QStringLiteral("-0500"))
                          + zoned(QStringLiteral("fixed"), QStringLiteral("EST"), QStringLiteral("20250310T090000"),
                                  QStringLiteral("PT1H"))),
                 calendar(zoned(QStringLiteral("system"), QStringLiteral("EST"), QStringLiteral("20250310T090000"),
                                QStringLiteral("PT1H")))}
        << march << april
        << QStringList{QStringLiteral("2025-03-10 13:00 - 2025-03-10 14:00 summer"),
                       QStringLiteral("2025-03-10 14:00 - 2025-03-10 15:00 fixed"),
                       QStringLiteral("2025-03-10 14:00 - 2025-03-10 15:00 system")};

    // The three names resolve by their in-file fixed offsets only. 09:00 at +04:00 is 05:00 UTC,
    // at -03:00 is 12:00 UTC, and at +05:30 is 03:30 UTC.
    QTest::newRow("names only the file defines use its definition")
        << Files{calendar(fixedZone(QStringLiteral("MyTimezone"), QStringLiteral("+0400"))
                          + fixedZone(QStringLiteral("tzone://Microsoft/Custom"), QStringLiteral("-0300"))
                          + fixedZone(QStringLiteral("IST"), QStringLiteral("+0530"))
                          + zoned(QStringLiteral("word"), QStringLiteral("MyTimezone"), QStringLiteral("20250310T090000"),
                                  QStringLiteral("PT1H"))
                          + zoned(QStringLiteral("url"), QStringLiteral("tzone://Microsoft/Custom"),
                                  QStringLiteral("20250310T090000"), QStringLiteral("PT1H"))
                          + zoned(QStringLiteral("india"), QStringLiteral("IST"), QStringLiteral("20250310T090000"),
                                  QStringLiteral("PT1H")))}
        << march << april
        << QStringList{QStringLiteral("2025-03-10 03:30 - 2025-03-10 04:30 india"),
                       QStringLiteral("2025-03-10 05:00 - 2025-03-10 06:00 word"),
                       QStringLiteral("2025-03-10 12:00 - 2025-03-10 13:00 url")};

    // "MyTimezone" is defined nowhere, so 09:00 is read as Berlin time (+01:00 in March), giving
    // 08:00 UTC. US/Eastern is on summer time by 10 March 2025, giving 13:00. "India Standard
    // Time" resolves to +05:30, giving 03:30.
    QTest::newRow("an undefined name is a system zone only when the database has it")
        << Files{calendar(zoned(QStringLiteral("unknown word"), QStringLiteral("MyTimezone"),
                                QStringLiteral("20250310T090000"), QStringLiteral("PT1H"))
                          + zoned(QStringLiteral("alias"), QStringLiteral("US/Eastern"), QStringLiteral("20250310T090000"),
                                  QStringLiteral("PT1H"))
                          + zoned(QStringLiteral("windows"), QStringLiteral("India Standard Time"),
                                  QStringLiteral("20250310T090000"), QStringLiteral("PT1H")))}
        << march << april
        << QStringList{QStringLiteral("2025-03-10 03:30 - 2025-03-10 04:30 windows"),
                       QStringLiteral("2025-03-10 08:00 - 2025-03-10 09:00 unknown word"),
                       QStringLiteral("2025-03-10 13:00 - 2025-03-10 14:00 alias")};

    // A series of five weekly occurrences at 09:00 UTC: 3, 10, 17, 24 and 31 March 2025.
    const QStringList weekly{QStringLiteral("UID:w"), QStringLiteral("SUMMARY:weekly"),
                             QStringLiteral("DTSTART:20250303T090000Z"), QStringLiteral("DTEND:20250303T100000Z"),
                             QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=5")};
    // The override moves 17 March from 09:00 to 18 March 14:00, one day and five hours later, and
    // makes it 90 minutes long. The same shift and length apply to 24 and 31 March, giving 25
    // March and 1 April at 14:00.
    QTest::newRow("THISANDFUTURE moves that occurrence and every later one")
        << Files{calendar(vevent(weekly)
                          + vevent({QStringLiteral("UID:w"), QStringLiteral("SUMMARY:moved"),
                                   QStringLiteral("RECURRENCE-ID;RANGE=THISANDFUTURE:20250317T090000Z"),
                                   QStringLiteral("DTSTART:20250318T140000Z"), QStringLiteral("DTEND:20250318T153000Z")}))}
        << march << april
        << QStringList{QStringLiteral("2025-03-03 09:00 - 2025-03-03 10:00 weekly"),
                       QStringLiteral("2025-03-10 09:00 - 2025-03-10 10:00 weekly"),
                       QStringLiteral("2025-03-18 14:00 - 2025-03-18 15:30 moved"),
                       QStringLiteral("2025-03-25 14:00 - 2025-03-25 15:30 moved"),
                       QStringLiteral("2025-04-01 14:00 - 2025-04-01 15:30 moved")};

    // The single override of 24 March sits in a second file and still applies over the
    // THISANDFUTURE shift from the first. The occurrences of 18 March and 1 April keep that shift.
    QTest::newRow("a single override of a later occurrence wins over THISANDFUTURE")
        << Files{calendar(vevent(weekly)
                          + vevent({QStringLiteral("UID:w"), QStringLiteral("SUMMARY:moved"),
                                   QStringLiteral("RECURRENCE-ID;RANGE=THISANDFUTURE:20250317T090000Z"),
                                   QStringLiteral("DTSTART:20250318T140000Z"), QStringLiteral("DTEND:20250318T153000Z")})),
                 calendar(vevent({QStringLiteral("UID:w"), QStringLiteral("SUMMARY:single"),
                                 QStringLiteral("RECURRENCE-ID:20250324T090000Z"),
                                 QStringLiteral("DTSTART:20250327T080000Z"), QStringLiteral("DTEND:20250327T090000Z")}))}
        << march << april
        << QStringList{QStringLiteral("2025-03-03 09:00 - 2025-03-03 10:00 weekly"),
                       QStringLiteral("2025-03-10 09:00 - 2025-03-10 10:00 weekly"),
                       QStringLiteral("2025-03-18 14:00 - 2025-03-18 15:30 moved"),
                       QStringLiteral("2025-03-27 08:00 - 2025-03-27 09:00 single"),
                       QStringLiteral("2025-04-01 14:00 - 2025-04-01 15:30 moved")};

    // The series falls on 24 March, 31 March and 7 April 2025 as Berlin dates. The override shifts
    // 31 March and all later occurrences by one day and makes each two days long. Berlin midnight
    // is 23:00 UTC before the 30 March clock change and 22:00 UTC after it, so the shift keeps
    // local midnights rather than adding fixed hours.
    QTest::newRow("THISANDFUTURE on an all-day series moves by days")
        << Files{calendar(vevent({QStringLiteral("UID:d"), QStringLiteral("SUMMARY:day"),
                                 QStringLiteral("DTSTART;VALUE=DATE:20250324"), QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=3")})
                          + vevent({QStringLiteral("UID:d"), QStringLiteral("SUMMARY:later"),
                                   QStringLiteral("RECURRENCE-ID;VALUE=DATE;RANGE=THISANDFUTURE:20250331"),
                                   QStringLiteral("DTSTART;VALUE=DATE:20250401"), QStringLiteral("DTEND;VALUE=DATE:20250403")}))}
        << march << utc(QStringLiteral("2025-04-20 00:00"))
        << QStringList{QStringLiteral("2025-03-23 23:00 - 2025-03-24 23:00 day"),
                       QStringLiteral("2025-03-31 22:00 - 2025-04-02 22:00 later"),
                       QStringLiteral("2025-04-07 22:00 - 2025-04-09 22:00 later")};

    // The first period gives an explicit end of 15:00. The second gives a duration, so it ends at
    // 12:00 + 2h = 14:00. The plain RDATE has no end of its own and takes the one-hour length of
    // DTSTART/DTEND.
    QTest::newRow("an RDATE period has its own end")
        << Files{calendar(vevent({QStringLiteral("UID:p"), QStringLiteral("SUMMARY:tutorial"),
                                 QStringLiteral("DTSTART:20250303T090000Z"), QStringLiteral("DTEND:20250303T100000Z"),
                                 QStringLiteral("RDATE;VALUE=PERIOD:20250305T120000Z/20250305T150000Z,20250307T120000Z/PT2H"),
                                 QStringLiteral("RDATE:20250310T090000Z")}))}
        << march << april
        << QStringList{QStringLiteral("2025-03-03 09:00 - 2025-03-03 10:00 tutorial"),
                       QStringLiteral("2025-03-05 12:00 - 2025-03-05 15:00 tutorial"),
                       QStringLiteral("2025-03-07 12:00 - 2025-03-07 14:00 tutorial"),
                       QStringLiteral("2025-03-10 09:00 - 2025-03-10 10:00 tutorial")};

    // Builds a whole calendar holding one two-week series with UID "rev". Only its title, start
    // hour and revision stamps vary, so rows differ only in what decides which revision wins.
    auto revision = [](const QString &title, const QString &hour, const QStringList &stamps) {
        return calendar(vevent(QStringList{QStringLiteral("UID:rev"), QStringLiteral("SUMMARY:") + title,
                                          QStringLiteral("DTSTART:20250303T%1Z").arg(hour),
                                          QStringLiteral("DURATION:PT1H"), QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=2")}
                              + stamps));
    };
    // "new" has SEQUENCE 3 but the older DTSTAMP, while "old" has SEQUENCE 2 with the newer one.
    // "new" is expected to win, so SEQUENCE is compared before any timestamp.
    QTest::newRow("of two series with one UID the higher SEQUENCE wins")
        << Files{revision(QStringLiteral("new"), QStringLiteral("100000"),
                          {QStringLiteral("SEQUENCE:3"), QStringLiteral("DTSTAMP:20240101T000000Z")}),
                 revision(QStringLiteral("old"), QStringLiteral("090000"),
                          {QStringLiteral("SEQUENCE:2"), QStringLiteral("DTSTAMP:20250101T000000Z")})}
        << march << april
        << QStringList{QStringLiteral("2025-03-03 10:00 - 2025-03-03 11:00 new"),
                       QStringLiteral("2025-03-10 10:00 - 2025-03-10 11:00 new")};

    // Neither revision has a SEQUENCE. "modified" has LAST-MODIFIED 2 February 2025 and "stamped"
    // has only DTSTAMP 1 February 2025. "modified" is expected to win, even though its own DTSTAMP
    // is from 2024.
    QTest::newRow("then the later LAST-MODIFIED, else DTSTAMP")
        << Files{revision(QStringLiteral("stamped"), QStringLiteral("090000"), {QStringLiteral("DTSTAMP:20250201T000000Z")}),
                 revision(QStringLiteral("modified"), QStringLiteral("100000"),
                          {QStringLiteral("DTSTAMP:20240101T000000Z"), QStringLiteral("LAST-MODIFIED:20250202T000000Z")})}
        << march << april
        << QStringList{QStringLiteral("2025-03-03 10:00 - 2025-03-03 11:00 modified"),
                       QStringLiteral("2025-03-10 10:00 - 2025-03-10 11:00 modified")};

    // The old revision (SEQUENCE 1) moves 10 March to 11 March. Once SEQUENCE 2 replaces it, that
    // move is expected to be gone and 10 March keeps its 09:00 start.
    QTest::newRow("the overrides of a replaced revision go with it")
        << Files{calendar(vevent({QStringLiteral("UID:rev"), QStringLiteral("SUMMARY:old"), QStringLiteral("SEQUENCE:1"),
                                 QStringLiteral("DTSTART:20250303T090000Z"), QStringLiteral("DURATION:PT1H"),
                                 QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=2")})
                          + vevent({QStringLiteral("UID:rev"), QStringLiteral("SUMMARY:old moved"),
                                   QStringLiteral("SEQUENCE:1"), QStringLiteral("RECURRENCE-ID:20250310T090000Z"),
                                   QStringLiteral("DTSTART:20250311T090000Z"), QStringLiteral("DURATION:PT1H")})),
                 revision(QStringLiteral("new"), QStringLiteral("090000"), {QStringLiteral("SEQUENCE:2")})}
        << march << april
        << QStringList{QStringLiteral("2025-03-03 09:00 - 2025-03-03 10:00 new"),
                       QStringLiteral("2025-03-10 09:00 - 2025-03-10 10:00 new")};

    // Builds a calendar that moves the 10 March 09:00 occurrence of series "mv" to the given day
    // of March 2025, still at 09:00 UTC. Revision properties are appended through more.
    const auto move = [](const QString &title, const QString &day, const QStringList &more) {
        return calendar(vevent(QStringList{QStringLiteral("UID:mv"), QStringLiteral("SUMMARY:") + title,
                                           QStringLiteral("RECURRENCE-ID:20250310T090000Z"),
                                           QStringLiteral("DTSTART:202503%1T090000Z").arg(day),
                                           QStringLiteral("DURATION:PT1H")}
                               + more));
    };
    // The base series, with occurrences on 3 and 10 March 2025 at 09:00 UTC.
    const QByteArray series = calendar(vevent({QStringLiteral("UID:mv"), QStringLiteral("SUMMARY:series"),
                                            QStringLiteral("DTSTART:20250303T090000Z"), QStringLiteral("DURATION:PT1H"),
                                            QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=2")}));
    // Both moves replace the 10 March occurrence, and the one with SEQUENCE 2 (to 11 March) is
    // expected over the one with SEQUENCE 1 (to 12 March).
    QTest::newRow("of two moves of one occurrence the newer wins")
        << Files{series, move(QStringLiteral("older"), QStringLiteral("12"), {QStringLiteral("SEQUENCE:1")}),
                 move(QStringLiteral("newer"), QStringLiteral("11"), {QStringLiteral("SEQUENCE:2")})}
        << march << april
        << QStringList{QStringLiteral("2025-03-03 09:00 - 2025-03-03 10:00 series"),
                       QStringLiteral("2025-03-11 09:00 - 2025-03-11 10:00 newer")};
    // With no SEQUENCE or stamps on either move, the row expects the move written to cal/1.ics, 11
    // March, over the one in cal/2.ics.
    QTest::newRow("of two equal moves the first wins")
        << Files{series, move(QStringLiteral("first"), QStringLiteral("11"), {}),
                 move(QStringLiteral("second"), QStringLiteral("12"), {})}
        << march << april
        << QStringList{QStringLiteral("2025-03-03 09:00 - 2025-03-03 10:00 series"),
                       QStringLiteral("2025-03-11 09:00 - 2025-03-11 10:00 first")};
}

// Writes each row's files into one calendar as cal/0.ics, cal/1.ics and so on. It then reads
// events from every calendar in the window and compares the sorted descriptions.
void TestICalendarRules::readsTimes()
{
    QFETCH(Files, files);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QStringList, expected);
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("cal"));
    for (qsizetype i = 0; i < files.size(); ++i)
        fixture.write(QStringLiteral("cal/%1.ics").arg(i), files[i]);
    // The folder is built only after all files are written, so it sees the complete set of files.
    const LocalCalendarFolder folder(fixture.root());

    const QList<LocalEvent> events = folder.events(folder.calendars(), from, to);

    // describeAll sorts its output, so the expected list must be sorted the same way for the
    // comparison to hold.
    expected.sort();
    QCOMPARE(describeAll(events), expected);
    // A row also fails if anything was gathered while its files were read, even when all the
    // events are right.
    QCOMPARE(captured, QStringList());
}

// The examples of RFC 5545 (3.8.5.3) with the starts it gives, in New York's
// wall-clock time, and rules where libical's iterator parts from the RFC.
void TestICalendarRules::followsRepeatingRules_data()
{
    // Written as "yyyyMMdd'T'HHmmss", six time digits, because followsRepeatingRules parses it in
    // exactly that form.
    QTest::addColumn<QString>("start"); // in New York
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("until"); // the window's end, "yyyyMMdd" UTC; it starts at the series' start
    // Includes DTSTART itself as the first entry, since the window opens at the series' start.
    QTest::addColumn<QStringList>("expected"); // "yyyyMMdd'T'HHmm" in New York

    // Each of the days ("yyyyMMdd", or "first..last") at each of the times ("HHmm").
    const auto at = [](const QString &days, const QString &times) {
        // Expands each space-separated word into days. For example, "19970902..19970911" takes its
        // first date from the first 8 characters and its last from character 10 on, and yields ten
        // days.
        QStringList each;
        for (const QString &word : days.split(u' ')) {
            if (!word.contains(QStringLiteral(".."))) {
                each.append(word);
                continue;
            }
            const QDate last = QDate::fromString(word.mid(10), QStringLiteral("yyyyMMdd"));
            // A range whose last date comes before its first adds no days.
            for (QDate d = QDate::fromString(word.left(8), QStringLiteral("yyyyMMdd")); d <= last; d = d.addDays(1))
                each.append(d.toString(QStringLiteral("yyyyMMdd")));
        }
        // Days form the outer loop and times the inner one, so given ascending days and times the
        // list comes out in time order. That matches the sorted starts it is compared against.
        QStringList starts;
        for (const QString &day : std::as_const(each)) {
            for (const QString &time : times.split(u' '))
                starts.append(day + u'T' + time);
        }
        return starts;
    };

    const QString nine = QStringLiteral("0900");
    QTest::newRow("daily for 10") << "19970902T090000" << "FREQ=DAILY;COUNT=10" << "19980101"
                                  << at(QStringLiteral("19970902..19970911"), nine);
    QTest::newRow("every 10 days, 5 times")
        << "19970902T090000" << "FREQ=DAILY;INTERVAL=10;COUNT=5" << "19980101"
        << at(QStringLiteral("19970902 19970912 19970922 19971002 19971012"), nine);
    QTest::newRow("weekly on Tuesday and Thursday for five weeks")
        << "19970902T090000" << "FREQ=WEEKLY;UNTIL=19971007T000000Z;WKST=SU;BYDAY=TU,TH" << "19980101"
        << at(QStringLiteral("19970902 19970904 19970909 19970911 19970916 19970918 19970923 19970925 "
                             "19970930 19971002"),
              nine);
    QTest::newRow("every other week on Monday, Wednesday and Friday")
        << "19970901T090000" << "FREQ=WEEKLY;INTERVAL=2;UNTIL=19971224T000000Z;WKST=SU;BYDAY=MO,WE,FR" << "19980101"
        << at(QStringLiteral("19970901 19970903 19970905 19970915 19970917 19970919 19970929 19971001 "
                             "19971003 19971013 19971015 19971017 19971027 19971029 19971031 19971110 "
                             "19971112 19971114 19971124 19971126 19971128 19971208 19971210 19971212 19971222"),
              nine);
    // 5 August 1997 is a Tuesday. With weeks from Monday, its week also holds Sunday 10 August,
    // and every other week gives 19 and 24 August.
    QTest::newRow("weeks start on Monday")
        << "19970805T090000" << "FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=MO" << "19980101"
        << at(QStringLiteral("19970805 19970810 19970819 19970824"), nine);
    // With weeks from Sunday, the week of 5 August starts on 3 August, before the series. The next
    // counted week holds 17 and 19 August, then 31 August.
    QTest::newRow("weeks start on Sunday")
        << "19970805T090000" << "FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=SU" << "19980101"
        << at(QStringLiteral("19970805 19970817 19970819 19970831"), nine);
    QTest::newRow("monthly on the first Friday")
        << "19970905T090000" << "FREQ=MONTHLY;COUNT=10;BYDAY=1FR" << "19990101"
        << at(QStringLiteral("19970905 19971003 19971107 19971205 19980102 19980206 19980306 19980403 "
                             "19980501 19980605"),
              nine);
    QTest::newRow("the second-to-last Monday")
        << "19970922T090000" << "FREQ=MONTHLY;COUNT=6;BYDAY=-2MO" << "19990101"
        << at(QStringLiteral("19970922 19971020 19971117 19971222 19980119 19980216"), nine);
    QTest::newRow("the third-to-last day")
        << "19970928T090000" << "FREQ=MONTHLY;BYMONTHDAY=-3" << "19980301"
        << at(QStringLiteral("19970928 19971029 19971128 19971229 19980129 19980226"), nine);
    QTest::newRow("the first and the last day")
        << "19970930T090000" << "FREQ=MONTHLY;COUNT=10;BYMONTHDAY=1,-1" << "19990101"
        << at(QStringLiteral("19970930 19971001 19971031 19971101 19971130 19971201 19971231 19980101 "
                             "19980131 19980201"),
              nine);
    // February has no 30th, so that day is skipped rather than moved. The five occurrences run 15
    // and 30 January, 15 February, and 15 and 30 March.
    QTest::newRow("30 February is left out")
        << "20070115T090000" << "FREQ=MONTHLY;BYMONTHDAY=15,30;COUNT=5" << "20080101"
        << at(QStringLiteral("20070115 20070130 20070215 20070315 20070330"), nine);
    QTest::newRow("Friday the 13th")
        << "19980213T090000" << "FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13" << "20010101"
        << at(QStringLiteral("19980213 19980313 19981113 19990813 20001013"), nine);
    QTest::newRow("the Saturday after the first Sunday")
        << "19970913T090000" << "FREQ=MONTHLY;BYDAY=SA;BYMONTHDAY=7,8,9,10,11,12,13" << "19980701"
        << at(QStringLiteral("19970913 19971011 19971108 19971213 19980110 19980207 19980307 19980411 "
                             "19980509 19980613"),
              nine);
    QTest::newRow("US elections")
        << "19961105T090000" << "FREQ=YEARLY;INTERVAL=4;BYMONTH=11;BYDAY=TU;BYMONTHDAY=2,3,4,5,6,7,8" << "20050101"
        << at(QStringLiteral("19961105 20001107 20041102"), nine);
    QTest::newRow("the third Tuesday, Wednesday or Thursday")
        << "19970904T090000" << "FREQ=MONTHLY;COUNT=3;BYDAY=TU,WE,TH;BYSETPOS=3" << "19980101"
        << at(QStringLiteral("19970904 19971007 19971106"), nine);
    QTest::newRow("the second-to-last weekday")
        << "19970929T090000" << "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2" << "19980401"
        << at(QStringLiteral("19970929 19971030 19971127 19971230 19980129 19980226 19980330"), nine);
    QTest::newRow("June and July")
        << "19970610T090000" << "FREQ=YEARLY;COUNT=10;BYMONTH=6,7" << "20030101"
        << at(QStringLiteral("19970610 19970710 19980610 19980710 19990610 19990710 20000610 20000710 "
                             "20010610 20010710"),
              nine);
    QTest::newRow("every third year on days 1, 100 and 200")
        << "19970101T090000" << "FREQ=YEARLY;INTERVAL=3;COUNT=10;BYYEARDAY=1,100,200" << "20070101"
        << at(QStringLiteral("19970101 19970410 19970719 20000101 20000409 20000718 20030101 20030410 "
                             "20030719 20060101"),
              nine);
    QTest::newRow("the 20th Monday") << "19970519T090000" << "FREQ=YEARLY;BYDAY=20MO" << "20000101"
                                     << at(QStringLiteral("19970519 19980518 19990517"), nine);
    QTest::newRow("Monday of week 20") << "19970512T090000" << "FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO" << "20000101"
                                       << at(QStringLiteral("19970512 19980511 19990517"), nine);
    QTest::newRow("Thursdays in March")
        << "19970313T090000" << "FREQ=YEARLY;BYMONTH=3;BYDAY=TH" << "19990401"
        << at(QStringLiteral("19970313 19970320 19970327 19980305 19980312 19980319 19980326 19990304 "
                             "19990311 19990318 19990325"),
              nine);
    QTest::newRow("every 15 minutes, 6 times")
        << "19970902T090000" << "FREQ=MINUTELY;INTERVAL=15;COUNT=6" << "19971001"
        << at(QStringLiteral("19970902"), QStringLiteral("0900 0915 0930 0945 1000 1015"));
    QTest::newRow("every 20 minutes from 9:00 to 16:40, by the minute")
        << "19970902T090000" << "FREQ=MINUTELY;INTERVAL=20;BYHOUR=9,10,11,12,13,14,15,16" << "19970903"
        << at(QStringLiteral("19970902"), QStringLiteral("0900 0920 0940 1000 1020 1040 1100 1120 1140 1200 1220 "
                                                         "1240 1300 1320 1340 1400 1420 1440 1500 1520 1540 1600 "
                                                         "1620 1640"));
    // Where libical's iterator gives other starts, or none.
    QTest::newRow("every other hour, at odd hours only: never")
        << "20250310T041800" << "FREQ=HOURLY;INTERVAL=2;BYHOUR=7,11,21" << "20250320"
        << at(QStringLiteral("20250310"), QStringLiteral("0418"));
    // The row expects DTSTART at 03:08, then 16:08 on the same day and on the next.
    QTest::newRow("an hourly rule's first day is not skipped")
        << "20250310T030800" << "FREQ=HOURLY;BYHOUR=16;COUNT=2" << "20250320"
        << (at(QStringLiteral("20250310"), QStringLiteral("0308 1608"))
            + at(QStringLiteral("20250311"), QStringLiteral("1608")));
    // A yearly rule with BYMONTHDAY and no BYMONTH is expected to give the 7th of every month:
    // January to April for COUNT=4.
    QTest::newRow("the 7th of each month, yearly")
        << "20250107T090000" << "FREQ=YEARLY;BYMONTHDAY=7;COUNT=4" << "20260101"
        << at(QStringLiteral("20250107 20250207 20250307 20250407"), nine);
    // -22 is the 10th of a 31-day month and the 9th of a 30-day one. So after DTSTART on 1 May the
    // row expects 10 May, 9 June and 10 July.
    QTest::newRow("daily on the 22nd-to-last day")
        << "20250501T090000" << "FREQ=DAILY;BYMONTHDAY=-22;COUNT=3" << "20260101"
        << at(QStringLiteral("20250501 20250510 20250609 20250710"), nine);
    // Each week's set is Monday and Thursday, and position 2 picks the Thursday. After DTSTART on
    // Monday 3 March the row expects 6 and 13 March.
    QTest::newRow("a weekly set's second time")
        << "20250303T090000" << "FREQ=WEEKLY;BYDAY=MO,TH;BYSETPOS=2;COUNT=2" << "20250401"
        << at(QStringLiteral("20250303 20250306 20250313"), nine);
}

// Writes one series in New York time with a ten-minute length. It reads every start from DTSTART
// up to midnight UTC on the until date, and compares them as New York wall-clock times to the
// minute.
void TestICalendarRules::followsRepeatingRules()
{
    QFETCH(QString, start);
    QFETCH(QString, rule);
    QFETCH(QString, until);
    QFETCH(QStringList, expected);
    const QString ny = QStringLiteral("America/New_York");
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("cal"));
    fixture.write(QStringLiteral("cal/rule.ics"),
                  calendar(vevent({QStringLiteral("UID:r"), QStringLiteral("SUMMARY:r"),
                                   QStringLiteral("DTSTART;TZID=%1:%2").arg(ny, start),
                                   QStringLiteral("DURATION:PT10M"), QStringLiteral("RRULE:") + rule})));
    const LocalCalendarFolder folder(fixture.root());
    const QTimeZone zone(ny.toLatin1());
    // The start string is read as a plain local time, and setTimeZone then gives it New York's
    // zone. Its wall-clock fields are kept, so the window opens exactly at DTSTART.
    QDateTime from = QDateTime::fromString(start, QStringLiteral("yyyyMMdd'T'HHmmss"));
    from.setTimeZone(zone);
    QDateTime to = QDateTime::fromString(until, QStringLiteral("yyyyMMdd"));
    // Marking it UTC keeps the given date at 00:00 UTC rather than Berlin midnight.
    to.setTimeSpec(Qt::UTC);

    QList<QDateTime> starts;
    for (const LocalEvent &e : folder.events(folder.calendars(), from, to))
        starts.append(e.start);
    // Sorting the instants before formatting them makes the order independent of the folder's.
    std::sort(starts.begin(), starts.end());
    QStringList found;
    for (const QDateTime &t : std::as_const(starts))
        found.append(t.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd'T'HHmm")));
    QCOMPARE(found, expected);
    // As in readsTimes, nothing may have been gathered while the rule was read.
    QCOMPARE(captured, QStringList());
}

QTEST_GUILESS_MAIN(TestICalendarRules)
#include "test_icalendarrules.moc"
