// Calendar files are outside input: crafted files cost bounded work, their
// own events only and one log line; and the files parsed by earlier reads
// are kept so that a re-read equals a fresh one. Runs with TZ=Europe/Berlin.
#include "common/TestEnvironment.h"

#include "localcal/CalendarFixture.h"

#include "platform/ICalendarReader.h"
#include "platform/LocalCalendars.h"

#include <QTest>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

using platform::LocalCalendarFolder;
using platform::LocalEvent;

namespace {

// Builds a whole calendar around a body whose lines already end in CRLF; the two header properties
// are fixed, so a test row only varies what sits between BEGIN and END.
QByteArray wrap(const QByteArray &body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vandrel tests//EN\r\n" + body + "END:VCALENDAR\r\n";
}

// The UID doubles as the SUMMARY, so describe() shows the UID as the title; `lines` must end each
// property with CRLF itself, because only the UID and SUMMARY lines get one here.
QByteArray vevent(const QByteArray &uid, const QByteArray &lines)
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + uid + "\r\n" + lines + "END:VEVENT\r\n";
}

// Concatenates piece(0) through piece(count - 1) in order; a count of zero or less gives an empty
// array, which wrap() then turns into an empty calendar.
QByteArray repeated(int count, const std::function<QByteArray(int)> &piece)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += piece(i);
    return text;
}

// "first,...,last"
QByteArray numbers(int first, int last)
{
    // numbers(1, 3) gives "1,2,3"; with first greater than last the list stays empty and the
    // result is an empty array.
    QByteArrayList list;
    for (int i = first; i <= last; ++i)
        list.append(QByteArray::number(i));
    return list.join(',');
}

// The processor time of the whole process, every thread, in milliseconds.
qint64 processMilliseconds()
{
    // CLOCK_PROCESS_CPUTIME_ID sums the processor time of all the process's threads, so work that
    // parsing spreads over threads is counted in full and time spent waiting is not.
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // For example, 2 s and 500,000,000 ns give 2 * 1000 + 500 = 2500 ms; the sub-millisecond rest
    // is dropped.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QByteArray hourStamp(int hour)
{
    // Counts hours from 1 March 2025 00:00 UTC and prints the compact UTC form used in the files:
    // hourStamp(25) is "20250302T010000Z".
    return utc(QStringLiteral("2025-03-01 00:00")).addSecs(3600 * qint64(hour)).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// Produces one comparable line per event, such as "03-10 09:00 a | Lectures #00ff00"; an absent
// title or colour becomes "-", and the start is shown in UTC so the process's zone does not change
// it.
QString describe(const LocalEvent &e)
{
    const QString format = QStringLiteral("MM-dd HH:mm");
    return e.start.toUTC().toString(format) + QLatin1Char(' ') + e.title.value_or(QStringLiteral("-")) + QStringLiteral(" | ")
        + e.calendar.title + QLatin1Char(' ') + e.calendar.colour.value_or(QStringLiteral("-"));
}

// Sorted, so two reads that give the same events in a different order still compare equal.
QStringList describeAll(const QList<LocalEvent> &events)
{
    QStringList lines;
    for (const LocalEvent &e : events)
        lines.append(describe(e));
    lines.sort();
    return lines;
}

// `day` must be two digits of March 2025: simpleEvent("a", "10") is a one-hour event at 2025-03-10
// 09:00 UTC.
QByteArray simpleEvent(const QByteArray &uid, const QByteArray &day)
{
    return wrap(vevent(uid, "DTSTART:202503" + day + "T090000Z\r\nDURATION:PT1H\r\n"));
}

// Each value names one alteration made between a first read and the re-read in
// reReadEqualsAFreshRead.
enum class Change {
    Nothing,
    Edit,
    Rename,
    Delete,
    Add,
    DisplayName,
    Colour,
    SameSizeSameTime,
    TakeAnotherFilesUid,
    MoveInAnotherFile,
    MoveInAnotherFileUndone,
    MoveInAnotherFileEdited,
};

// b's event of March 11 moved to another day, from a file of its own.
QByteArray moveOfB(const QByteArray &day)
{
    // The RECURRENCE-ID names b's occurrence of 11 March 09:00 UTC, so in a calendar that also
    // holds b.ics this event stands in for that occurrence, titled "moved", on the given day.
    return wrap("BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:moved\r\nRECURRENCE-ID:20250311T090000Z\r\nDTSTART:202503" + day
                + "T090000Z\r\nDURATION:PT1H\r\nEND:VEVENT\r\n");
}

// Keeps the order the reader returned, so the re-read and the fresh read are also compared in
// order, not only as sets.
QStringList describeInOrder(const QList<LocalEvent> &events)
{
    QStringList lines;
    for (const LocalEvent &e : events)
        lines.append(describe(e));
    return lines;
}

} // namespace

// Lets Change be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Change)

class TestHostileCalendars : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private Q_SLOTS:
    // Installed once for the whole run, so every log line of every read lands in `captured`
    // through capture.
    void initTestCase() { qInstallMessageHandler(capture); }
    // Cleared before each test row, so a row sees only the log lines its own read produced.
    void init() { captured.clear(); }

    // QtTest pairs each _data slot with the slot of the same name and runs the second once per row
    // the first adds.
    void boundsTheWorkOfOneFile_data();
    void boundsTheWorkOfOneFile();
    void followsRulesByTheirWork_data();
    void followsRulesByTheirWork();
    void reReadEqualsAFreshRead_data();
    void reReadEqualsAFreshRead();
};

void TestHostileCalendars::boundsTheWorkOfOneFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("logged"); // empty: nothing

    // A start at the window's first minute with no COUNT or UNTIL: it repeats every minute without
    // end.
    const QByteArray minutely = "DTSTART:20250301T000000Z\r\nRRULE:FREQ=MINUTELY\r\n";
    // Ten such rules could give ten times the per-event cap, so here the per-file cap is what
    // stops them: the count expected is that cap.
    QTest::newRow("ten minutely rules")
        << wrap(repeated(10, [&](int i) { return vevent("m" + QByteArray::number(i), minutely); }))
        << platform::ICalendarReader::maxItemDaysPerFile << QStringLiteral("items that take more than 20000 days of the window");

    // March holds 31 * 1440 = 44,640 minutes; one rule alone is cut at the per-event cap, and the
    // log says so.
    QTest::newRow("one minutely rule")
        << wrap(vevent("m", minutely)) << platform::ICalendarReader::maxOccurrenceDaysPerEvent
        << QStringLiteral("occurrences take more than 5000 days of the window, cut short");

    // Each occurrence takes the window's 31 days: 161 of them fit in 5000.
    const QByteArray endless = "DTSTART;VALUE=DATE:20000101\r\nDTEND;VALUE=DATE:99991231\r\nRRULE:FREQ=DAILY\r\n";
    QTest::newRow("a daily all-day item over 8,000 years")
        << wrap(vevent("forever", endless)) << 5000 / 31
        << QStringLiteral("occurrences take more than 5000 days of the window, cut short");
    // One item per file could give 161 occurrences, twenty could give 3,220; the per-file cap of
    // 20,000 days stops them at 20000 / 31 = 645.
    QTest::newRow("twenty daily all-day items over 8,000 years")
        << wrap(repeated(20, [&](int i) { return vevent("forever" + QByteArray::number(i), endless); }))
        << 20000 / 31 << QStringLiteral("items that take more than 20000 days of the window");
    // Ones that started before the window and reach into it are kept.
    QTest::newRow("a weekly all-day item of ten days")
        << wrap(vevent("long", "DTSTART;VALUE=DATE:20250201\r\nDTEND;VALUE=DATE:20250211\r\nRRULE:FREQ=WEEKLY\r\n"))
        << 6 << QString();

    // 31 * 24 = 744 hourly occurrences, under every cap, so nothing is logged. In the row above,
    // the ten-day items starting 22 February and on 1, 8, 15, 22 and 29 March overlap the window:
    // six.
    QTest::newRow("an hourly reminder for the window fits")
        << wrap(vevent("h", "DTSTART:20250301T000000Z\r\nRRULE:FREQ=HOURLY\r\n")) << 31 * 24 << QString();

    // A budget of 10,000 steps for each of the window's 31 days.
    const QString cut = QStringLiteral("repeating rules or time zones that take more than 310000 steps to follow, "
                                       "the rest of the file skipped");
    // Three hundred rules each counted from 2020 must be walked to the window; the budget runs out
    // before any event is kept, and the whole file gives nothing.
    QTest::newRow("many counted rules in one event")
        << wrap(vevent("many", "DTSTART:20200101T000000Z\r\n"
                                   + repeated(300, [](int) { return QByteArray("RRULE:FREQ=SECONDLY;COUNT=100000000\r\n"); })))
        << 0 << cut;

    // April has no 31st, so each rule only keeps its own start of 10 March: fifty items, and no
    // log line.
    QTest::newRow("rules that can never occur")
        << wrap(repeated(50, [](int i) {
               return vevent("never" + QByteArray::number(i),
                             "DTSTART:20250310T090000Z\r\nRRULE:FREQ=MONTHLY;BYMONTH=4;BYMONTHDAY=31\r\n");
           }))
        << 50 << QString();

    // 744 hours in March; the first 480 excluded, 9,520 more outside the window.
    QTest::newRow("ten thousand EXDATEs")
        << wrap(vevent("x", "DTSTART:20250301T000000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=HOURLY;COUNT=20000\r\n"
                                + repeated(10000, [](int i) { return "EXDATE:" + hourStamp(i < 480 ? i : i + 264) + "\r\n"; })))
        << 264 << QString();

    // More dates than libical keeps of one line, folded as files fold them.
    QByteArrayList sixHundredHours;
    // Stamps for hours 0 to 599 of March: 600 values of 16 bytes each.
    for (int i = 0; i < 600; ++i)
        sixHundredHours.append(hourStamp(i));
    // 7 + 600 * 16 + 599 commas = 10,206 bytes on one logical line.
    QByteArray exdates = "EXDATE:" + sixHundredHours.join(',');
    // The first physical line keeps 75 bytes; each CRLF and space inserted adds three, so a step
    // of 77 leaves every continuation line at a space plus 74 bytes.
    for (qsizetype at = 75; at < exdates.size(); at += 77)
        exdates.insert(at, "\r\n ");
    // 744 hourly occurrences in March, less the first 600 removed by the folded line: 144.
    QTest::newRow("an EXDATE line of 600 dates")
        << wrap(vevent("x", "DTSTART:20250301T000000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=HOURLY;COUNT=744\r\n" + exdates
                                + "\r\n"))
        << 144 << QString();

    // A rule of 10,000 hourly occurrences plus an override for each moving it to half past; only
    // March's 744 fall in the window, and overrides are not counted as extra items.
    QTest::newRow("ten thousand moved occurrences")
        << wrap(vevent("r", "DTSTART:20250301T000000Z\r\nDURATION:PT30M\r\nRRULE:FREQ=HOURLY;COUNT=10000\r\n")
                + repeated(10000, [](int i) {
                      // replace() turns the stamp's trailing "0000Z" into "3000Z":
                      // "20250302T010000Z" becomes "20250302T013000Z", half past one.
                      return "BEGIN:VEVENT\r\nUID:r\r\nSUMMARY:moved\r\nRECURRENCE-ID:" + hourStamp(i)
                          + "\r\nDTSTART:" + hourStamp(i).replace("0000Z", "3000Z") + "\r\nDURATION:PT15M\r\nEND:VEVENT\r\n";
                  }))
        << 744 << QString();

    // Such a rule gives every second of a year: counted in millions, its
    // walk to the window is cut; without a count it starts there.
    const QByteArray everySecond = "RRULE:FREQ=YEARLY;BYMONTH=" + numbers(1, 12) + ";BYMONTHDAY=" + numbers(1, 31)
        + ";BYHOUR=" + numbers(0, 23) + ";BYMINUTE=" + numbers(0, 59) + ";BYSECOND=" + numbers(0, 59);
    // With a COUNT, every second from October to the window must be walked to know which are left;
    // that far exceeds the 310,000-step budget, so the file yields nothing.
    QTest::newRow("a yearly rule listing every second, counted from October")
        << wrap(vevent("slow", "DTSTART:20241001T000000Z\r\n" + everySecond + ";COUNT=100000000\r\n")) << 0 << cut;
    // Without a COUNT the walk can begin in the window, where every second of March is an
    // occurrence, so the per-event cap cuts it instead of the step budget.
    QTest::newRow("a yearly rule listing every second, reaching into the window")
        << wrap(vevent("slow", "DTSTART:20200101T000000Z\r\n" + everySecond + "\r\n"))
        << platform::ICalendarReader::maxOccurrenceDaysPerEvent
        << QStringLiteral("occurrences take more than 5000 days of the window, cut short");
    // Each second of 29 February is an onset: 86,400 of them for each leap day.
    const QByteArray allDay = ";BYHOUR=" + numbers(0, 23) + ";BYMINUTE=" + numbers(0, 59);
    // The zone's onsets are walked before the event that uses it; the budget ends there, so even
    // that event, later in the file, is left out.
    QTest::newRow("a time zone changing every second of 29 February")
        << wrap("BEGIN:VTIMEZONE\r\nTZID:Leap\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0500\r\nTZOFFSETTO:+0500\r\n"
                "DTSTART:19700101T000000\r\nRRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29" + allDay
                + "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n" + vevent("zoned", "DTSTART;TZID=Leap:20250310T090000\r\n"))
        << 0 << cut;

    // libical walks these second by second to the next day their filters
    // pass, years away or never; read a day at a time, they cost a few steps.
    QTest::newRow("a secondly rule on 29 February")
        << wrap(vevent("leap", "DTSTART:20250310T090000Z\r\nRRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29" + allDay + "\r\n"))
        << 1 << QString();
    // Day 366, counted from either end, exists only in leap years, none of which falls in March
    // 2025: only the start itself is kept.
    QTest::newRow("a secondly rule on the 366th day")
        << wrap(vevent("leap", "DTSTART:20250310T090000Z\r\nRRULE:FREQ=SECONDLY;BYYEARDAY=-366,366" + allDay + "\r\n"))
        << 1 << QString();
    // No occurrence matches this rule, so the event's own start is the single item.
    QTest::newRow("an hourly rule on a numbered weekday, never met")
        << wrap(vevent("never", "DTSTART:20250310T090000Z\r\nRRULE:FREQ=HOURLY;BYDAY=1MO\r\n"))
        << 1 << QString();
    // Every day from 10 to 31 March: 22 occurrences.
    QTest::newRow("a daily rule in March only")
        << wrap(vevent("march", "DTSTART:20250310T090000Z\r\nRRULE:FREQ=DAILY;BYMONTH=3\r\n")) << 22 << QString();
    // Mondays of March 2025 at 09:00 UTC are the 3rd, 10th, 17th, 24th and 31st: five.
    QTest::newRow("an hourly rule on Mondays at nine")
        << wrap(vevent("monday", "DTSTART:20250303T090000Z\r\nRRULE:FREQ=HOURLY;BYDAY=MO;BYHOUR=9\r\n")) << 5
        << QString();

    // 10,000 copies of a four-byte piece make a 40,000-character zone name; only one of the two
    // events is counted, and the log names the 256-character limit.
    QTest::newRow("a 40 KB time zone name")
        << wrap(vevent("long", "DTSTART;TZID=" + repeated(10000, [](int) { return QByteArray("/ab/"); })
                                   + ":20250310T090000\r\n")
                + vevent("fine", "DTSTART:20250311T090000Z\r\n"))
        << 1 << QStringLiteral("time zone name is longer than 256 characters");

    // Fifty thousand empty zone definitions before the one in use stay within every bound: the
    // event is kept and nothing is logged.
    QTest::newRow("fifty thousand zone definitions")
        << wrap(repeated(50000, [](int i) { return "BEGIN:VTIMEZONE\r\nTZID:Z" + QByteArray::number(i) + "\r\nEND:VTIMEZONE\r\n"; })
                + "BEGIN:VTIMEZONE\r\nTZID:Used\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0500\r\nTZOFFSETTO:+0500\r\n"
                  "DTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                + vevent("zoned", "DTSTART;TZID=Used:20250310T090000\r\n"))
        << 1 << QString();

    // Only the long line is left out: the event itself is still counted, with one log line.
    QTest::newRow("a 100 KB line in an event")
        << wrap(vevent("big", "DTSTART:20250310T090000Z\r\nDESCRIPTION:" + QByteArray(100 * 1024, 'x') + "\r\n"))
        << 1 << QStringLiteral("a line longer than 64 KiB, left out");

    // Five MiB of description exceed the 4 MiB limit, so the whole file is skipped and none of its
    // events appear.
    QTest::newRow("a file larger than the limit")
        << wrap(vevent("huge", "DTSTART:20250310T090000Z\r\nDESCRIPTION:" + QByteArray(5 * 1024 * 1024, 'x') + "\r\n"))
        << 0 << QStringLiteral("skipped, larger than 4 MiB");
}

// Puts the crafted file beside a good one in the same calendar and a third in another, so the
// checks show the limits stay with that one file.
void TestHostileCalendars::boundsTheWorkOfOneFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, items);
    QFETCH(QString, logged);
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("bad"));
    fixture.addCalendar(QStringLiteral("other"));
    fixture.write(QStringLiteral("bad/crafted.ics"), file);
    fixture.write(QStringLiteral("bad/good.ics"), simpleEvent("good", "12"));
    fixture.write(QStringLiteral("other/e.ics"), simpleEvent("other", "13"));
    const LocalCalendarFolder folder(fixture.root());

    // Processor time, not wall time, so a loaded machine does not fail the check while threaded
    // parsing is still counted.
    const qint64 before = processMilliseconds();
    const QList<LocalEvent> events =
        folder.events(folder.calendars(), utc(QStringLiteral("2025-03-01 00:00")), utc(QStringLiteral("2025-04-01 00:00")));
    // A file's steps are bounded; a generous guard against unbounded work.
    const qint64 spent = processMilliseconds() - before;
    QVERIFY2(spent < 5000, qPrintable(QStringLiteral("%1 ms of processor time").arg(spent)));

    // Every event that is neither "good" nor "other" came from the crafted file.
    int crafted = 0;
    QStringList others;
    for (const LocalEvent &e : events) {
        if (e.uid == QLatin1String("good") || e.uid == QLatin1String("other"))
            others.append(e.uid);
        else
            ++crafted;
    }
    others.sort();
    // Both neighbours must survive whatever the crafted file did.
    QCOMPARE(others, (QStringList{QStringLiteral("good"), QStringLiteral("other")}));
    QCOMPARE(crafted, items);
    // An empty `logged` means the read must log nothing; otherwise exactly one line, naming the
    // crafted file's path and the reason.
    if (logged.isEmpty()) {
        QCOMPARE(captured, QStringList());
    } else {
        QCOMPARE(captured.size(), 1);
        QVERIFY2(captured[0].contains(fixture.path(QStringLiteral("bad/crafted.ics"))), qPrintable(captured[0]));
        QVERIFY2(captured[0].contains(logged), qPrintable(captured[0]));
    }
}

// Whether a rule is cut is decided by the steps it takes, not by its parts:
// ordinary rules are read whole over any window, rules that had libical
// walk for seconds or minutes cost a few steps, and only work that is
// really large meets the budget.
void TestHostileCalendars::followsRulesByTheirWork_data()
{
    // Unlike the previous test, each row picks its own window, and the first and last starts check
    // which occurrences were kept.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("first"); // the first item's start, UTC
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("logged"); // empty: nothing

    // From 1 February to 1 May 2025 is 28 + 31 + 30 = 89 days, the window the budget below is
    // sized for.
    const QString spring = QStringLiteral("2025-02-01 00:00"), summer = QStringLiteral("2025-05-01 00:00");
    // Starting a year earlier, the rule must still give both hours of every day of March 2025: 31
    // * 2 = 62.
    QTest::newRow("a daily class in March at 9 and 14, from last year")
        << wrap(vevent("march", "DTSTART:20240301T090000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;BYMONTH=3;BYHOUR=9,14\r\n"))
        << spring << summer << 62 << QStringLiteral("2025-03-01 09:00") << QStringLiteral("2025-03-31 14:00") << QString();
    // 1 and 15 February, March and April: six; 1 May 10:00 lies past the window's end.
    QTest::newRow("the 1st and the 15th")
        << wrap(vevent("days", "DTSTART:20250101T100000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=DAILY;BYMONTHDAY=1,15\r\n"))
        << spring << summer << 6 << QStringLiteral("2025-02-01 10:00") << QStringLiteral("2025-04-15 10:00") << QString();
    // Mondays of September and October 2025: 1, 8, 15, 22, 29 September and 6, 13, 20, 27 October:
    // nine.
    QTest::newRow("Mondays of September and October")
        << wrap(vevent("autumn", "DTSTART:20240902T100000Z\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;BYMONTH=9,10\r\n"))
        << QStringLiteral("2025-08-01 00:00") << QStringLiteral("2025-11-01 00:00") << 9 << QStringLiteral("2025-09-01 10:00")
        << QStringLiteral("2025-10-27 10:00") << QString();
    // 400 months from January 2000 reach well past 2025; the last weekdays in the window are 28
    // February, 31 March and 30 April.
    QTest::newRow("the last weekday of each month, counted from 2000")
        << wrap(vevent("last", "DTSTART:20000131T100000Z\r\nRRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=400\r\n"))
        << spring << summer << 3 << QStringLiteral("2025-02-28 10:00") << QStringLiteral("2025-04-30 10:00") << QString();
    // 20,000 days from 1990 run past the window, so all 89 days are kept; counting the days since
    // 1990 must not trip the budget, as no log is expected.
    QTest::newRow("a daily reminder counted from 1990")
        << wrap(vevent("daily", "DTSTART:19900101T080000Z\r\nRRULE:FREQ=DAILY;COUNT=20000\r\n"))
        << spring << summer << 89 << QStringLiteral("2025-02-01 08:00") << QStringLiteral("2025-04-30 08:00") << QString();

    // Each had libical search for seconds to minutes: a leap second never
    // comes, nor a fifth Monday on the 1st.
    QTest::newRow("a leap second every minute")
        << wrap(vevent("leap", "DTSTART:20250310T090000Z\r\nRRULE:FREQ=SECONDLY;BYSECOND=60\r\n"))
        << spring << summer << 1 << QStringLiteral("2025-03-10 09:00") << QStringLiteral("2025-03-10 09:00") << QString();
    // No minute has a 60th second, so only the start is kept.
    QTest::newRow("a leap second, minutely")
        << wrap(vevent("leap", "DTSTART:20250310T090000Z\r\nRRULE:FREQ=MINUTELY;BYSECOND=60\r\n"))
        << spring << summer << 1 << QStringLiteral("2025-03-10 09:00") << QStringLiteral("2025-03-10 09:00") << QString();
    // A month's fifth Monday can never be its 1st, so only the start is kept.
    QTest::newRow("a fifth Monday on the 1st")
        << wrap(vevent("fifth", "DTSTART:20250310T090000Z\r\nRRULE:FREQ=MONTHLY;BYDAY=5MO;BYMONTHDAY=1\r\n"))
        << spring << summer << 1 << QStringLiteral("2025-03-10 09:00") << QStringLiteral("2025-03-10 09:00") << QString();
    // A change every day at 2:00, to the same offset, by a secondly rule.
    const QByteArray dailyZone = "BEGIN:VTIMEZONE\r\nTZID:Daily\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0100\r\n"
                                 "TZOFFSETTO:+0100\r\nDTSTART:19700101T000000\r\n"
                                 "RRULE:FREQ=SECONDLY;BYHOUR=2;BYMINUTE=0;BYSECOND=0\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    // A fixed +01:00 offset makes 09:00 local 08:00 UTC, which is the start checked.
    QTest::newRow("a time zone whose changes follow a secondly rule")
        << wrap(dailyZone + vevent("zoned", "DTSTART;TZID=Daily:20250310T090000\r\nDURATION:PT1H\r\n")) << spring
        << summer << 1 << QStringLiteral("2025-03-10 08:00") << QStringLiteral("2025-03-10 08:00") << QString();

    // A budget of 10,000 steps for each of the window's 89 days.
    const QString cut = QStringLiteral("repeating rules or time zones that take more than 890000 steps to follow, "
                                       "the rest of the file skipped");
    // Onsets every second since 1970 exceed the 890,000-step budget before the event, so nothing
    // of this file is kept.
    QTest::newRow("a time zone changing every second")
        << wrap("BEGIN:VTIMEZONE\r\nTZID:Busy\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\n"
                "DTSTART:19700101T000000\r\nRRULE:FREQ=SECONDLY\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                + vevent("zoned", "DTSTART;TZID=Busy:20250310T090000\r\n"))
        << spring << summer << 0 << QString() << QString() << cut;
    // What was read before the budget ran out stays; the rest of the file goes.
    QTest::newRow("a rule counted to a million seconds before a class")
        << wrap(vevent("class", "DTSTART:20250303T090000Z\r\nDURATION:PT1H\r\n")
                + vevent("seconds", "DTSTART:20250101T000000Z\r\nRRULE:FREQ=SECONDLY;COUNT=1000000\r\n")
                + vevent("later", "DTSTART:20250304T090000Z\r\nDURATION:PT1H\r\n"))
        << spring << summer << 1 << QStringLiteral("2025-03-03 09:00") << QStringLiteral("2025-03-03 09:00") << cut;
}

void TestHostileCalendars::followsRulesByTheirWork()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, items);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, logged);
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("bad"));
    fixture.addCalendar(QStringLiteral("other"));
    fixture.write(QStringLiteral("bad/crafted.ics"), file);
    const QDateTime windowStart = utc(from);
    // One day after the window's start, so the other calendar's event always lies inside it: with
    // `spring` it is 20250202.
    const QByteArray day = windowStart.addDays(1).toString(QStringLiteral("yyyyMMdd")).toLatin1();
    fixture.write(QStringLiteral("other/e.ics"), wrap(vevent("other", "DTSTART:" + day + "T090000Z\r\nDURATION:PT1H\r\n")));
    const LocalCalendarFolder folder(fixture.root());

    const QList<LocalEvent> events = folder.events(folder.calendars(), windowStart, utc(to));
    QList<QDateTime> starts;
    bool otherShown = false;
    // The other calendar's event proves that the cut in one file leaves other calendars whole.
    for (const LocalEvent &e : events) {
        if (e.uid == QLatin1String("other"))
            otherShown = true;
        else
            starts.append(e.start.toUTC());
    }
    // Sorted, since the reader's order is not what is checked here.
    std::sort(starts.begin(), starts.end());
    QVERIFY(otherShown);
    QCOMPARE(starts.size(), items);
    // With no items there is no first or last start to compare, and those columns are left empty.
    if (items > 0) {
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
        QCOMPARE(starts.first().toString(format), first);
        QCOMPARE(starts.last().toString(format), last);
    }
    if (logged.isEmpty()) {
        QCOMPARE(captured, QStringList());
    } else {
        QCOMPARE(captured.size(), 1);
        // The log line must end exactly with the path, a colon and the reason, a stricter match
        // than in the first test.
        QVERIFY2(captured[0].endsWith(fixture.path(QStringLiteral("bad/crafted.ics")) + QStringLiteral(": ") + logged),
                 qPrintable(captured[0]));
    }
}

void TestHostileCalendars::reReadEqualsAFreshRead_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");

    // Expected lines in describe()'s form; the calendar "other" was added without a title or
    // colour and shows as "other" with "-".
    const QString a = QStringLiteral("03-10 09:00 a | Lectures #00ff00");
    const QString b = QStringLiteral("03-11 09:00 b | Lectures #00ff00");
    const QString other = QStringLiteral("03-12 09:00 other | other -");
    QTest::newRow("nothing") << Change::Nothing << QStringList{a, b, other};
    QTest::newRow("an edit") << Change::Edit << QStringList{QStringLiteral("03-20 09:00 a | Lectures #00ff00"), b, other};
    // A renamed file still holds the same event, so the result is unchanged.
    QTest::newRow("a rename") << Change::Rename << QStringList{a, b, other};
    QTest::newRow("a deletion") << Change::Delete << QStringList{b, other};
    // The new file's event on the 14th joins the others.
    QTest::newRow("a new file") << Change::Add
                                << QStringList{a, b, QStringLiteral("03-14 09:00 c | Lectures #00ff00"), other};
    // A new displayname file retitles every event of that calendar.
    QTest::newRow("a new displayname")
        << Change::DisplayName
        << QStringList{QStringLiteral("03-10 09:00 a | Labs #00ff00"), QStringLiteral("03-11 09:00 b | Labs #00ff00"), other};
    QTest::newRow("a new color")
        << Change::Colour
        << QStringList{QStringLiteral("03-10 09:00 a | Lectures #0000ff"), QStringLiteral("03-11 09:00 b | Lectures #0000ff"),
                       other};
    // "19" and "10" have the same length, so the rewrite keeps the file's size, and its times are
    // restored below.
    QTest::newRow("replaced in place, same size and modification time")
        << Change::SameSizeSameTime << QStringList{QStringLiteral("03-19 09:00 a | Lectures #00ff00"), b, other};
    // Events of one UID are gathered across files.
    QTest::newRow("an edit that gives a file another file's UID, newer")
        << Change::TakeAnotherFilesUid << QStringList{QStringLiteral("03-20 09:00 b | Lectures #00ff00"), other};
    // b's only occurrence is replaced by the moved one on the 15th, so b's line of the 11th goes.
    QTest::newRow("a new file that moves another file's event")
        << Change::MoveInAnotherFile << QStringList{a, QStringLiteral("03-15 09:00 moved | Lectures #00ff00"), other};
    // With the moving file removed, b returns to the 11th.
    QTest::newRow("that file deleted again") << Change::MoveInAnotherFileUndone << QStringList{a, b, other};
    QTest::newRow("that file edited") << Change::MoveInAnotherFileEdited
                                      << QStringList{a, QStringLiteral("03-16 09:00 moved | Lectures #00ff00"), other};
}

// A first read fills the store of parsed files, one change follows, then a re-read that may reuse
// that store is compared with a read made after the store is emptied.
void TestHostileCalendars::reReadEqualsAFreshRead()
{
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    CalendarFixture fixture;
    fixture.addCalendar(QStringLiteral("cal"), QStringLiteral("Lectures"), QStringLiteral("#00ff00"));
    fixture.addCalendar(QStringLiteral("other"));
    fixture.write(QStringLiteral("cal/a.ics"), simpleEvent("a", "10"));
    fixture.write(QStringLiteral("cal/b.ics"), simpleEvent("b", "11"));
    fixture.write(QStringLiteral("other/o.ics"), simpleEvent("other", "12"));
    // Read under this name, before its own: edits of a.ics must still be seen.
    QVERIFY(QFile::link(fixture.path(QStringLiteral("cal/a.ics")), fixture.path(QStringLiteral("cal/0-link.ics"))));
    const LocalCalendarFolder folder(fixture.root());
    const QDateTime from = utc(QStringLiteral("2025-03-01 00:00"));
    const QDateTime to = utc(QStringLiteral("2025-04-01 00:00"));
    // Its result is dropped: this read only leaves its parsed files behind for the re-read.
    folder.events(folder.calendars(), from, to);

    const QString a = fixture.path(QStringLiteral("cal/a.ics"));
    switch (change) {
    case Change::Nothing:
        break;
    case Change::Edit:
        fixture.write(QStringLiteral("cal/a.ics"), simpleEvent("a", "20"));
        break;
    case Change::Rename:
        QVERIFY(QFile::rename(a, fixture.path(QStringLiteral("cal/renamed.ics"))));
        break;
    case Change::Delete:
        QVERIFY(QFile::remove(a));
        break;
    case Change::Add:
        // Listed between the link to a.ics and b.ics.
        fixture.write(QStringLiteral("cal/00-new.ics"), simpleEvent("c", "14"));
        break;
    case Change::DisplayName:
        // Writes the displayname file of the calendar "cal", which the new expected lines show as
        // its title.
        fixture.write(QStringLiteral("cal/displayname"), "Labs");
        break;
    case Change::Colour:
        fixture.write(QStringLiteral("cal/color"), "#0000ff");
        break;
    case Change::TakeAnotherFilesUid:
        // SEQUENCE:1 makes this copy of b newer than b.ics's, so only the version of the 20th
        // shows, and a is gone; the link reads the same file, yet b appears once.
        fixture.write(QStringLiteral("cal/a.ics"),
                      wrap(vevent("b", "SEQUENCE:1\r\nDTSTART:20250320T090000Z\r\nDURATION:PT1H\r\n")));
        break;
    // The three cases share the writing of move.ics; the first falls through to the re-read at
    // once.
    case Change::MoveInAnotherFile:
    case Change::MoveInAnotherFileUndone:
    case Change::MoveInAnotherFileEdited:
        fixture.write(QStringLiteral("cal/move.ics"), moveOfB("15"));
        if (change == Change::MoveInAnotherFileUndone) {
            // This read parses move.ics and keeps it, so the removal or edit that follows must be
            // noticed on the re-read.
            QCOMPARE(folder.events(folder.calendars(), from, to).size(), 3);
            QVERIFY(QFile::remove(fixture.path(QStringLiteral("cal/move.ics"))));
        } else if (change == Change::MoveInAnotherFileEdited) {
            QCOMPARE(folder.events(folder.calendars(), from, to).size(), 3);
            fixture.write(QStringLiteral("cal/move.ics"), moveOfB("16"));
        }
        break;
    case Change::SameSizeSameTime: {
        // The size and both times of a.ics are taken before the rewrite, so the re-read cannot
        // tell the change by either.
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(a).constData(), &before), 0);
        fixture.write(QStringLiteral("cal/a.ics"), simpleEvent("a", "19"));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        // Sets the access and modification times back to their old values after the rewrite of the
        // same size.
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(a).constData(), times, 0), 0);
        break;
    }
    }

    // May reuse what earlier reads parsed; then the store is emptied so the next read parses every
    // file anew.
    const QList<LocalEvent> reread = folder.events(folder.calendars(), from, to);
    LocalCalendarFolder::forgetParsedFiles();
    const QList<LocalEvent> fresh = folder.events(folder.calendars(), from, to);

    expected.sort();
    QCOMPARE(describeAll(reread), expected);
    // Besides matching the expected set, the re-read must list its events in the same order as the
    // fresh read.
    QCOMPARE(describeInOrder(reread), describeInOrder(fresh));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestHostileCalendars)
#include "test_hostilecalendars.moc"
