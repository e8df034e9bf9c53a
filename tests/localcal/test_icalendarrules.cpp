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

QStringList describeAll(const QList<LocalEvent> &events)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    QStringList lines;
    for (const LocalEvent &e : events) {
        lines.append(e.start.toUTC().toString(format) + QStringLiteral(" - ")
                     + e.end.toUTC().toString(format) + QLatin1Char(' ') + e.title.value_or(QStringLiteral("-")));
    }
    lines.sort();
    return lines;
}

QByteArray calendar(const QStringList &lines)
{
    return CalendarFixture::calendarText({}, lines.join(QLatin1Char('\n')));
}

QStringList vevent(const QStringList &lines)
{
    return QStringList{QStringLiteral("BEGIN:VEVENT")} + lines + QStringList{QStringLiteral("END:VEVENT")};
}

// A zone of one fixed offset, under any name.
QStringList fixedZone(const QString &tzid, const QString &offset)
{
    return {QStringLiteral("BEGIN:VTIMEZONE"), QStringLiteral("TZID:") + tzid, QStringLiteral("BEGIN:STANDARD"),
            QStringLiteral("TZOFFSETFROM:") + offset, QStringLiteral("TZOFFSETTO:") + offset,
            QStringLiteral("DTSTART:19700101T000000"), QStringLiteral("END:STANDARD"),
            QStringLiteral("END:VTIMEZONE")};
}

// New York's rules since 2007, under any name.
QStringList easternZone(const QString &tzid)
{
    return {QStringLiteral("BEGIN:VTIMEZONE"), QStringLiteral("TZID:") + tzid,
            QStringLiteral("BEGIN:DAYLIGHT"), QStringLiteral("TZOFFSETFROM:-0500"), QStringLiteral("TZOFFSETTO:-0400"),
            QStringLiteral("DTSTART:20070311T020000"), QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU"),
            QStringLiteral("END:DAYLIGHT"), QStringLiteral("BEGIN:STANDARD"), QStringLiteral("TZOFFSETFROM:-0400"),
            QStringLiteral("TZOFFSETTO:-0500"), QStringLiteral("DTSTART:20071104T020000"),
            QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU"), QStringLiteral("END:STANDARD"),
            QStringLiteral("END:VTIMEZONE")};
}

QStringList zoned(const QString &title, const QString &tzid, const QString &start, const QString &duration,
                  const QStringList &more = {})
{
    return vevent(QStringList{QStringLiteral("UID:") + title, QStringLiteral("SUMMARY:") + title,
                             QStringLiteral("DTSTART;TZID=%1:%2").arg(tzid, start),
                             QStringLiteral("DURATION:") + duration}
                 + more);
}

} // namespace

class TestICalendarRules : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private Q_SLOTS:
    void initTestCase() { qInstallMessageHandler(capture); }
    void init() { captured.clear(); }

    void readsTimes_data();
    void readsTimes();
};

void TestICalendarRules::readsTimes_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QStringList>("expected");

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

    const QStringList weekly{QStringLiteral("UID:w"), QStringLiteral("SUMMARY:weekly"),
                             QStringLiteral("DTSTART:20250303T090000Z"), QStringLiteral("DTEND:20250303T100000Z"),
                             QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=5")};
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

    auto revision = [](const QString &title, const QString &hour, const QStringList &stamps) {
        return calendar(vevent(QStringList{QStringLiteral("UID:rev"), QStringLiteral("SUMMARY:") + title,
                                          QStringLiteral("DTSTART:20250303T%1Z").arg(hour),
                                          QStringLiteral("DURATION:PT1H"), QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=2")}
                              + stamps));
    };
    QTest::newRow("of two series with one UID the higher SEQUENCE wins")
        << Files{revision(QStringLiteral("new"), QStringLiteral("100000"),
                          {QStringLiteral("SEQUENCE:3"), QStringLiteral("DTSTAMP:20240101T000000Z")}),
                 revision(QStringLiteral("old"), QStringLiteral("090000"),
                          {QStringLiteral("SEQUENCE:2"), QStringLiteral("DTSTAMP:20250101T000000Z")})}
        << march << april
        << QStringList{QStringLiteral("2025-03-03 10:00 - 2025-03-03 11:00 new"),
                       QStringLiteral("2025-03-10 10:00 - 2025-03-10 11:00 new")};

    QTest::newRow("then the later LAST-MODIFIED, else DTSTAMP")
        << Files{revision(QStringLiteral("stamped"), QStringLiteral("090000"), {QStringLiteral("DTSTAMP:20250201T000000Z")}),
                 revision(QStringLiteral("modified"), QStringLiteral("100000"),
                          {QStringLiteral("DTSTAMP:20240101T000000Z"), QStringLiteral("LAST-MODIFIED:20250202T000000Z")})}
        << march << april
        << QStringList{QStringLiteral("2025-03-03 10:00 - 2025-03-03 11:00 modified"),
                       QStringLiteral("2025-03-10 10:00 - 2025-03-10 11:00 modified")};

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

    const auto move = [](const QString &title, const QString &day, const QStringList &more) {
        return calendar(vevent(QStringList{QStringLiteral("UID:mv"), QStringLiteral("SUMMARY:") + title,
                                           QStringLiteral("RECURRENCE-ID:20250310T090000Z"),
                                           QStringLiteral("DTSTART:202503%1T090000Z").arg(day),
                                           QStringLiteral("DURATION:PT1H")}
                               + more));
    };
    const QByteArray series = calendar(vevent({QStringLiteral("UID:mv"), QStringLiteral("SUMMARY:series"),
                                            QStringLiteral("DTSTART:20250303T090000Z"), QStringLiteral("DURATION:PT1H"),
                                            QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=2")}));
    QTest::newRow("of two moves of one occurrence the newer wins")
        << Files{series, move(QStringLiteral("older"), QStringLiteral("12"), {QStringLiteral("SEQUENCE:1")}),
                 move(QStringLiteral("newer"), QStringLiteral("11"), {QStringLiteral("SEQUENCE:2")})}
        << march << april
        << QStringList{QStringLiteral("2025-03-03 09:00 - 2025-03-03 10:00 series"),
                       QStringLiteral("2025-03-11 09:00 - 2025-03-11 10:00 newer")};
    QTest::newRow("of two equal moves the first wins")
        << Files{series, move(QStringLiteral("first"), QStringLiteral("11"), {}),
                 move(QStringLiteral("second"), QStringLiteral("12"), {})}
        << march << april
        << QStringList{QStringLiteral("2025-03-03 09:00 - 2025-03-03 10:00 series"),
                       QStringLiteral("2025-03-11 09:00 - 2025-03-11 10:00 first")};
}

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
    const LocalCalendarFolder folder(fixture.root());

    const QList<LocalEvent> events = folder.events(folder.calendars(), from, to);

    expected.sort();
    QCOMPARE(describeAll(events), expected);
    QCOMPARE(captured, QStringList());
}

QTEST_GUILESS_MAIN(TestICalendarRules)
#include "test_icalendarrules.moc"
