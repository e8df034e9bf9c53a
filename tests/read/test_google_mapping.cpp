// Turning Google events and tasks into items, and folding the tasks into the
// calendar's items. Runs once in a zone east of UTC and once west of it: the
// all-day cases must land on the same local day in both.
#include "common/TestEnvironment.h"

#include "Vandrel/data/google/GoogleRead.h"

#include <QTest>

#include <ctime>

using namespace vandrel;
using namespace vandrel::CalendarService;
using google::GCal;
using google::GEvent;
using google::GTask;

// These metatype declarations let QTest data columns hold calendar items and the Google event,
// calendar and task records.
Q_DECLARE_METATYPE(vandrel::CalendarEvent)
Q_DECLARE_METATYPE(vandrel::google::GCal)
Q_DECLARE_METATYPE(vandrel::google::GEvent)
Q_DECLARE_METATYPE(vandrel::google::GTask)

namespace {

// Prefix of a Google Tasks link. The task id is the text after it up to a "?" or the end of the
// text.
const QString marker = QStringLiteral("https://tasks.google.com/task/");

// Runs 09:00–10:30 at +02:00, which is 07:00–08:30 UTC, as eventFields checks. The explicit offset
// keeps timed events independent of the zone the run uses.
GEvent timedEvent(const QString &summary)
{
    GEvent e;
    e.id = QStringLiteral("e1");
    e.summary = summary;
    e.start.dateTime = QStringLiteral("2025-05-01T09:00:00+02:00");
    e.end.dateTime = QStringLiteral("2025-05-01T10:30:00+02:00");
    return e;
}

// Items from this calendar carry no calendar name or colour, as the "primary" row of
// calendarNameAndColour shows.
GCal primaryCalendar()
{
    return fallbackCalendar();
}

// A selected secondary calendar with a fixed colour. The summary is optional so the unnamed case
// can be built.
GCal otherCalendar(std::optional<QString> summary)
{
    GCal c;
    c.id = QStringLiteral("math@group.calendar.google.com");
    c.summary = std::move(summary);
    c.selected = true;
    c.backgroundColor = QStringLiteral("#ffad46");
    return c;
}

// Reads ISO text. A trailing "Z" yields a UTC QDateTime, so comparisons with converted items are
// exact instants.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Midnight in the process's local zone. The merge tests build their times from it, so "same day"
// means the same local day.
QDateTime localMidnight(int y, int m, int d)
{
    return QDate(y, m, d).startOfDay();
}

// The UTC instant of local midnight starting 1 May 2025 in the zone this run uses.
QDateTime firstOfMayHere()
{
    const QByteArray zone = qgetenv("TZ");
    if (zone == "Pacific/Auckland")
        return utc("2025-04-30T12:00:00Z");
    if (zone == "America/Los_Angeles")
        return utc("2025-05-01T07:00:00Z");
    return {};
}

// One-hour calendar item. A taskID marks it as a Google task (googleTask true) and so makes it a
// possible twin in the merge. Without one, googleTask stays empty.
CalendarEvent calendarItem(const QString &id, const QString &title, const QDateTime &start,
                           std::optional<QString> taskID)
{
    CalendarEvent item(id, title, std::nullopt, start, start.addSecs(3600), false);
    item.googleTask = taskID ? std::optional<bool>(true) : std::nullopt;
    item.taskID = std::move(taskID);
    return item;
}

// Task item as taskItem would produce it: id "task-" plus the API id, 30 minutes long, notes
// "notes of <id>", and list "L1" unless given. The merge results below read these fields back
// through summaries().
CalendarEvent task(const QString &apiID, const QString &title, const QDateTime &start,
                   std::optional<QString> taskID, bool completed = false, const QString &list = QStringLiteral("L1"))
{
    CalendarEvent item(QStringLiteral("task-") + apiID, title, std::nullopt, start, start.addSecs(1800), false);
    item.googleTask = true;
    item.taskID = std::move(taskID);
    item.completed = completed;
    item.notes = QStringLiteral("notes of ") + apiID;
    item.taskListID = list;
    item.apiTaskID = apiID;
    return item;
}

// "id completed notes list/task" of each item, for comparing merge results.
QStringList summaries(const QList<CalendarEvent> &items)
{
    QStringList lines;
    for (const auto &i : items) {
        // An empty completed prints "-", and empty notes, list or API id also print "-". An
        // untouched calendar item therefore reads "ev - - -/-".
        lines << QStringLiteral("%1 %2 %3 %4/%5")
                     .arg(i.id, i.completed ? (*i.completed ? u"done" : u"open") : u"-",
                          i.notes.value_or(QStringLiteral("-")), i.taskListID.value_or(QStringLiteral("-")),
                          i.apiTaskID.value_or(QStringLiteral("-")));
    }
    return lines;
}

} // namespace

// Maps Google events and tasks to CalendarEvent items through eventItem, taskItem and
// dayFormatter, then folds task items into calendar items with mergeTasks. All-day and merge
// expectations are computed from the local zone so they hold in either supported zone.
class TestGoogleMapping : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Pacific/Auckland"); }

private Q_SLOTS:
    // Stops the whole run early when TZ is neither supported zone, since every all-day expectation
    // comes from firstOfMayHere.
    void initTestCase()
    {
        QVERIFY2(firstOfMayHere().isValid(), "run with TZ=Pacific/Auckland or TZ=America/Los_Angeles");
    }

    // --- events ---

    void eventTitleAndColour_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<std::optional<QString>>("colorId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<bool>>("completed");
        QTest::addColumn<std::optional<QString>>("colour");

        const std::optional<QString> none;
        const std::optional<QString> grey(QStringLiteral("#bdbdbd"));
        QTest::newRow("heavy check mark, two spaces, a colour")
            << QStringLiteral("\u2714  Essay") << std::optional<QString>(QStringLiteral("5")) << QStringLiteral("Essay")
            << std::optional<bool>(true) << grey;
        QTest::newRow("heavy check mark with a variation selector")
            << QStringLiteral("\u2714\ufe0f Essay") << none << QStringLiteral("Essay") << std::optional<bool>(true)
            << grey;
        QTest::newRow("check mark alone") << QStringLiteral("\u2713") << none << QStringLiteral("(No title)")
                                          << std::optional<bool>(true) << grey;
        QTest::newRow("check mark after spaces")
            << QStringLiteral("  \u2713 Read") << none << QStringLiteral("Read") << std::optional<bool>(true) << grey;
        QTest::newRow("check mark inside the title")
            << QStringLiteral("Read \u2713") << none << QStringLiteral("Read \u2713") << std::optional<bool>() << none;
        QTest::newRow("white space collapsed")
            << QStringLiteral("  Linear \n\n algebra  ") << none << QStringLiteral("Linear algebra")
            << std::optional<bool>() << none;
        QTest::newRow("tabs and no-break space")
            << QStringLiteral("A\t\u00a0B") << none << QStringLiteral("A B") << std::optional<bool>() << none;
        QTest::newRow("two spaces inside") << QStringLiteral("A  B") << none << QStringLiteral("A B")
                                           << std::optional<bool>() << none;
        QTest::newRow("line separator, trailing space")
            << QStringLiteral("A\u2028B ") << none << QStringLiteral("A B") << std::optional<bool>() << none;
        QTest::newRow("blank") << QStringLiteral(" \n ") << none << QStringLiteral("(No title)")
                               << std::optional<bool>() << none;
        QTest::newRow("colour 5") << QStringLiteral("x") << std::optional<QString>(QStringLiteral("5"))
                                  << QStringLiteral("x") << std::optional<bool>()
                                  << std::optional<QString>(QStringLiteral("#f6bf26"));
        QTest::newRow("colour 11") << QStringLiteral("x") << std::optional<QString>(QStringLiteral("11"))
                                   << QStringLiteral("x") << std::optional<bool>()
                                   << std::optional<QString>(QStringLiteral("#d50000"));
        QTest::newRow("colour 12 unknown") << QStringLiteral("x") << std::optional<QString>(QStringLiteral("12"))
                                           << QStringLiteral("x") << std::optional<bool>() << none;
    }

    // QTEST compares each field with the row's column of the same name. An event without a mark
    // keeps completed empty rather than false.
    void eventTitleAndColour()
    {
        QFETCH(QString, summary);
        QFETCH(std::optional<QString>, colorId);
        GEvent e = timedEvent(summary);
        e.colorId = colorId;
        const auto item = eventItem(e, primaryCalendar(), dayFormatter());
        QVERIFY(item);
        QTEST(item->title, "title");
        QTEST(item->completed, "completed");
        QTEST(item->eventColour, "colour");
    }

    // A missing summary, like a blank one, becomes "(No title)".
    void eventWithoutSummary()
    {
        GEvent e = timedEvent({});
        e.summary.reset();
        QCOMPARE(eventItem(e, primaryCalendar(), dayFormatter())->title, QStringLiteral("(No title)"));
    }

    // Times become UTC instants. transparency "transparent" makes isFree true, while "opaque" or
    // no transparency gives false, never empty. A primary-calendar event gets no calendar fields
    // and no task fields.
    void eventFields()
    {
        GEvent e = timedEvent(QStringLiteral("Lecture"));
        e.location = QStringLiteral("Hall B");
        e.htmlLink = QStringLiteral("https://www.google.com/calendar/event?eid=x");
        e.transparency = QStringLiteral("transparent");
        const auto item = eventItem(e, primaryCalendar(), dayFormatter());
        QVERIFY(item);
        QCOMPARE(item->id, QStringLiteral("e1"));
        QCOMPARE(item->start, utc("2025-05-01T07:00:00Z"));
        QCOMPARE(item->end, utc("2025-05-01T08:30:00Z"));
        QVERIFY(!item->isAllDay);
        QCOMPARE(item->location, e.location);
        QCOMPARE(item->htmlLink, e.htmlLink);
        QCOMPARE(item->isFree, std::optional<bool>(true));
        QVERIFY(!item->calendarName && !item->calendarColour);
        QVERIFY(!item->googleTask && !item->taskID && !item->notes && !item->taskListID && !item->apiTaskID);

        e.transparency = QStringLiteral("opaque");
        QCOMPARE(eventItem(e, primaryCalendar(), dayFormatter())->isFree, std::optional<bool>(false));
        e.transparency.reset();
        QCOMPARE(eventItem(e, primaryCalendar(), dayFormatter())->isFree, std::optional<bool>(false));
    }

    void calendarNameAndColour_data()
    {
        QTest::addColumn<GCal>("calendar");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("colour");

        // The primary calendar gives no name or colour. Any other calendar gives its summary, or
        // its id when it has none, together with its background colour.
        QTest::newRow("primary") << primaryCalendar() << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("named") << otherCalendar(QStringLiteral("MATH 101"))
                               << std::optional<QString>(QStringLiteral("MATH 101"))
                               << std::optional<QString>(QStringLiteral("#ffad46"));
        // Without a name it would pass for the primary calendar.
        QTest::newRow("unnamed uses its id") << otherCalendar(std::nullopt)
                                             << std::optional<QString>(QStringLiteral("math@group.calendar.google.com"))
                                             << std::optional<QString>(QStringLiteral("#ffad46"));
    }

    // Only the calendar varies between rows. The event is always the same timed one.
    void calendarNameAndColour()
    {
        QFETCH(GCal, calendar);
        const auto item = eventItem(timedEvent(QStringLiteral("x")), calendar, dayFormatter());
        QTEST(item->calendarName, "name");
        QTEST(item->calendarColour, "colour");
    }

    // The id ends at the first "?" or the end of the text and may hold non-ASCII letters. A marker
    // followed directly by "?" yields no id. Matching is case-sensitive and needs the full https
    // prefix, so "TASKS.GOOGLE.COM/task/abc" is not a link.
    void eventTaskLink_data()
    {
        QTest::addColumn<std::optional<QString>>("description");
        QTest::addColumn<std::optional<QString>>("taskID");

        const std::optional<QString> none;
        QTest::newRow("link with a query") << std::optional<QString>(QStringLiteral("From Google Tasks: ") + marker
                                                                     + QStringLiteral("Ab-9_x?sa=6"))
                                           << std::optional<QString>(QStringLiteral("Ab-9_x"));
        QTest::newRow("link ends the text") << std::optional<QString>(marker + QStringLiteral("k\u00e9y2"))
                                            << std::optional<QString>(QStringLiteral("k\u00e9y2"));
        QTest::newRow("marker then a question mark") << std::optional<QString>(marker + QStringLiteral("?sa=6"))
                                                     << none;
        QTest::newRow("marker in upper case") << std::optional<QString>(QStringLiteral("TASKS.GOOGLE.COM/task/abc"))
                                              << none;
        QTest::newRow("plain notes") << std::optional<QString>(QStringLiteral("Bring a calculator")) << none;
        QTest::newRow("no description") << none << none;
    }

    // A recognised link turns the event into a Google task and drops the description from notes.
    // Without a link, the description becomes the notes unchanged.
    void eventTaskLink()
    {
        QFETCH(std::optional<QString>, description);
        QFETCH(std::optional<QString>, taskID);
        GEvent e = timedEvent(QStringLiteral("Problem set"));
        e.description = description;
        const auto item = eventItem(e, primaryCalendar(), dayFormatter());
        QCOMPARE(item->taskID, taskID);
        QCOMPARE(item->googleTask, taskID ? std::optional<bool>(true) : std::nullopt);
        QCOMPARE(item->notes, taskID ? std::nullopt : description);
    }

    // A timed start or end must have whole seconds and a zone. With fractional seconds the start
    // falls back to start.date when there is one. An end that cannot be read, or a missing start
    // or end, drops the event. A date of ten or more characters that begins with a valid day is
    // kept. Only the exact lowercase status "cancelled" drops an event.
    void eventDates_data()
    {
        QTest::addColumn<GEvent>("event");
        QTest::addColumn<bool>("kept");

        auto with = [](std::optional<QString> startDateTime, std::optional<QString> startDate,
                       std::optional<QString> endDateTime, std::optional<QString> endDate) {
            GEvent e;
            e.id = QStringLiteral("d");
            e.start = {std::move(startDateTime), std::move(startDate)};
            e.end = {std::move(endDateTime), std::move(endDate)};
            return e;
        };
        const std::optional<QString> none;
        const std::optional<QString> time(QStringLiteral("2025-05-01T09:00:00Z"));
        const std::optional<QString> day(QStringLiteral("2025-05-01"));
        QTest::newRow("timed") << with(time, none, time, none) << true;
        QTest::newRow("fractional seconds, no date")
            << with(QStringLiteral("2025-05-01T09:00:00.000Z"), none, time, none) << false;
        QTest::newRow("fractional seconds, a date falls back") << with(QStringLiteral("2025-05-01T09:00:00.000Z"), day,
                                                                       time, none)
                                                               << true;
        QTest::newRow("no zone") << with(QStringLiteral("2025-05-01T09:00:00"), none, time, none) << false;
        QTest::newRow("year of letters") << with(QStringLiteral("XXXX-05-01T09:00:00Z"), none, time, none) << false;
        QTest::newRow("end in a year of letters") << with(time, none, QStringLiteral("XXXX-05-01T10:00:00Z"), none)
                                                  << false;
        QTest::newRow("start empty") << with(none, none, time, none) << false;
        QTest::newRow("end empty") << with(time, none, none, none) << false;
        QTest::newRow("date longer than a day") << with(none, QStringLiteral("2025-05-01T00:00"), none, day) << true;
        QTest::newRow("date not a day") << with(none, QStringLiteral("2025-13-01"), none, day) << false;
        QTest::newRow("short date") << with(none, QStringLiteral("2025-5-1"), none, day) << false;
        GEvent cancelled = with(time, none, time, none);
        cancelled.status = QStringLiteral("cancelled");
        QTest::newRow("cancelled") << cancelled << false;
        GEvent confirmed = cancelled;
        confirmed.status = QStringLiteral("Cancelled");
        QTest::newRow("status in another case") << confirmed << true;
    }

    // Only whether the event survives is checked. Its times are covered by eventFields and
    // allDayEventInThisZone.
    void eventDates()
    {
        QFETCH(GEvent, event);
        QTEST(eventItem(event, primaryCalendar(), dayFormatter()).has_value(), "kept");
    }

    // A date-only start becomes local midnight. The exclusive end date 2 May therefore ends
    // exactly one day later, and the start falls on 1 May in the local calendar.
    void allDayEventInThisZone()
    {
        GEvent e;
        e.id = QStringLiteral("a");
        e.start.date = QStringLiteral("2025-05-01");
        e.end.date = QStringLiteral("2025-05-02");
        const auto item = eventItem(e, primaryCalendar(), dayFormatter());
        QVERIFY(item->isAllDay);
        QCOMPARE(item->start, firstOfMayHere());
        QCOMPARE(item->end, firstOfMayHere().addDays(1));
        QCOMPARE(item->start.toLocalTime().date(), QDate(2025, 5, 1));

        // Only the start decides: a timed end keeps the item all-day.
        e.end = {QStringLiteral("2025-05-01T20:00:00Z"), std::nullopt};
        QVERIFY(eventItem(e, primaryCalendar(), dayFormatter())->isAllDay);
    }

    // tzset() makes the C library see the changed TZ. The saved zone is restored before any
    // QCOMPARE, because a failed comparison returns at once and would otherwise leave Tokyo in
    // place for later tests. Tokyo is UTC+9, so its 1 May starts at 15:00Z on 30 April.
    void dayFormatterFollowsTheZone()
    {
        // A zone change reaches the next formatter; nothing keeps the old one.
        const QByteArray saved = qgetenv("TZ");
        qputenv("TZ", "Asia/Tokyo");
        tzset();
        const auto tokyo = dayFormatter().date(u"2025-05-01");
        qputenv("TZ", saved);
        tzset();
        QCOMPARE(tokyo, std::optional<QDateTime>(utc("2025-04-30T15:00:00Z")));
        QCOMPARE(dayFormatter().date(u"2025-05-01"), std::optional<QDateTime>(firstOfMayHere()));
        QCOMPARE(dayFormatter().string(firstOfMayHere()), QStringLiteral("2025-05-01"));
        // One second before local midnight formats as the previous day.
        QCOMPARE(dayFormatter().string(firstOfMayHere().addSecs(-1)), QStringLiteral("2025-04-30"));
    }

    // --- tasks ---

    void parseTaskDue_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QDateTime>("instant"); // invalid: none

        QTest::newRow("midnight UTC") << QStringLiteral("2025-05-01T00:00:00Z") << QDateTime();
        QTest::newRow("midnight UTC, fraction") << QStringLiteral("2025-05-01T00:00:00.000Z") << QDateTime();
        QTest::newRow("midnight UTC plus a fraction") << QStringLiteral("2025-05-01T00:00:00.250Z") << QDateTime();
        QTest::newRow("14:30 UTC") << QStringLiteral("2025-05-01T14:30:00.000Z") << utc("2025-05-01T14:30:00Z");
        QTest::newRow("14:30 UTC, no fraction") << QStringLiteral("2025-05-01T14:30:00Z")
                                                << utc("2025-05-01T14:30:00Z");
        QTest::newRow("one second past midnight") << QStringLiteral("2025-05-01T00:00:01Z")
                                                  << utc("2025-05-01T00:00:01Z");
        QTest::newRow("local midnight elsewhere") << QStringLiteral("2025-05-01T00:00:00+02:00")
                                                  << utc("2025-04-30T22:00:00Z");
        QTest::newRow("milliseconds kept") << QStringLiteral("2025-05-01T14:30:00.5Z")
                                           << utc("2025-05-01T14:30:00Z").addMSecs(500);
        QTest::newRow("a bare day") << QStringLiteral("2025-05-01") << QDateTime();
        QTest::newRow("dot without digits") << QStringLiteral("2025-05-01T14:30:00.Z") << QDateTime();
        QTest::newRow("no zone") << QStringLiteral("2025-05-01T14:30:00") << QDateTime();
        QTest::newRow("year of letters") << QStringLiteral("XXXX-05-01T14:30:00.000Z") << QDateTime();
        QTest::newRow("full-width year") << QStringLiteral("２０２５-05-01T14:30:00.000Z") << QDateTime();
    }

    // An invalid expected QDateTime stands for "no instant", so the presence of a result must
    // match instant.isValid().
    void parseTaskDue()
    {
        QFETCH(QString, due);
        QFETCH(QDateTime, instant);
        const auto parsed = CalendarService::parseTaskDue(due);
        QCOMPARE(parsed.has_value(), instant.isValid());
        if (parsed)
            QCOMPARE(*parsed, instant);
    }

    // Whether parseTaskDue saw an instant or not, a UTC-midnight due and a bare day both become an
    // all-day item. It starts at local midnight of that day and lasts 86400 seconds. A timed due
    // lasts 1800 seconds, and unreadable dues drop the task.
    void taskDates_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<qint64>("length");

        QTest::newRow("midnight UTC is the local day") << QStringLiteral("2025-05-01T00:00:00.000Z") << true << true
                                                       << firstOfMayHere() << qint64(86400);
        QTest::newRow("midnight UTC without fraction") << QStringLiteral("2025-05-01T00:00:00Z") << true << true
                                                       << firstOfMayHere() << qint64(86400);
        QTest::newRow("a bare day") << QStringLiteral("2025-05-01") << true << true << firstOfMayHere()
                                    << qint64(86400);
        QTest::newRow("14:30 UTC, half an hour") << QStringLiteral("2025-05-01T14:30:00.000Z") << true << false
                                                 << utc("2025-05-01T14:30:00Z") << qint64(1800);
        QTest::newRow("unreadable") << QStringLiteral("soon") << false << false << QDateTime() << qint64(0);
        QTest::newRow("year of letters") << QStringLiteral("XXXX-05-01T14:30:00.000Z") << false << false << QDateTime()
                                         << qint64(0);
    }

    // The item's length is checked through secsTo rather than end itself, so all-day and timed
    // rows share one column.
    void taskDates()
    {
        QFETCH(QString, due);
        QFETCH(bool, kept);
        GTask t;
        t.id = QStringLiteral("t1");
        t.due = due;
        const auto item = taskItem(t, QStringLiteral("L"), dayFormatter());
        QCOMPARE(item.has_value(), kept);
        if (!item)
            return;
        QTEST(item->isAllDay, "allDay");
        QTEST(item->start, "start");
        QTEST(item->start.secsTo(item->end), "length");
    }

    // A task's title is collapsed like an event's, but its notes are kept untrimmed. Its taskID is
    // read from webViewLink the same way as an event description. An absent status gives completed
    // false. The list id passed in is kept as taskListID, and the raw id becomes apiTaskID.
    // Event-only fields stay empty.
    void taskFields()
    {
        GTask t;
        t.id = QStringLiteral("t1");
        t.title = QStringLiteral("  Problem \n set 4 ");
        t.notes = QStringLiteral(" Questions 1-5 ");
        t.due = QStringLiteral("2025-05-01T14:30:00.000Z");
        t.webViewLink = marker + QStringLiteral("web-t1?sa=6");
        const auto item = taskItem(t, QStringLiteral("list/1"), dayFormatter());
        QCOMPARE(item->id, QStringLiteral("task-t1"));
        QCOMPARE(item->title, QStringLiteral("Problem set 4"));
        QCOMPARE(item->googleTask, std::optional<bool>(true));
        QCOMPARE(item->taskID, std::optional<QString>(QStringLiteral("web-t1")));
        QCOMPARE(item->completed, std::optional<bool>(false));
        QCOMPARE(item->notes, t.notes);
        QCOMPARE(item->htmlLink, t.webViewLink);
        QCOMPARE(item->taskListID, std::optional<QString>(QStringLiteral("list/1")));
        QCOMPARE(item->apiTaskID, std::optional<QString>(QStringLiteral("t1")));
        QVERIFY(!item->location && !item->calendarName && !item->calendarColour && !item->isFree
                && !item->eventColour && !item->appleCalendar);
    }

    // For tasks a check mark means nothing. Only the exact status "completed" closes one, and
    // "Completed" does not. deleted true drops the task, while deleted false does not. A task
    // without a due date is dropped.
    void taskKeptOrDropped_data()
    {
        QTest::addColumn<GTask>("task");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("completed");

        GTask base;
        base.id = QStringLiteral("t");
        base.due = QStringLiteral("2025-05-01T00:00:00.000Z");
        GTask t = base;
        QTest::newRow("no title") << t << true << QStringLiteral("(No title)") << false;
        t.title = QStringLiteral(" \t ");
        QTest::newRow("blank title") << t << true << QStringLiteral("(No title)") << false;
        t.title = QStringLiteral("\u2713 Done?");
        t.status = QStringLiteral("needsAction");
        QTest::newRow("check mark means nothing") << t << true << QStringLiteral("\u2713 Done?") << false;
        t.status = QStringLiteral("completed");
        QTest::newRow("completed") << t << true << QStringLiteral("\u2713 Done?") << true;
        t.status = QStringLiteral("Completed");
        QTest::newRow("status in another case") << t << true << QStringLiteral("\u2713 Done?") << false;
        t = base;
        t.deleted = true;
        QTest::newRow("deleted") << t << false << QString() << false;
        t.deleted = false;
        QTest::newRow("deleted false") << t << true << QStringLiteral("(No title)") << false;
        t = base;
        t.due.reset();
        QTest::newRow("no due") << t << false << QString() << false;
    }

    // completed is dereferenced because every kept task has it set, true or false.
    void taskKeptOrDropped()
    {
        QFETCH(GTask, task);
        QFETCH(bool, kept);
        const auto item = taskItem(task, QStringLiteral("L"), dayFormatter());
        QCOMPARE(item.has_value(), kept);
        if (!item)
            return;
        QTEST(item->title, "title");
        QTEST(*item->completed, "completed");
    }

    // --- the merge ---

    void mergeTasks_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::addColumn<QList<CalendarEvent>>("tasks");
        QTest::addColumn<QStringList>("result");

        // 09:00 local on 6 May. nine plus five hours is still the same local day, while nextDay is
        // not.
        const QDateTime nine = localMidnight(2025, 5, 6).addSecs(9 * 3600);
        const QDateTime nextDay = nine.addDays(1);
        const QString ps = QStringLiteral("Problem set");
        const auto twin = calendarItem(QStringLiteral("ev"), ps, nine, QStringLiteral("w1"));
        auto twinWithNotes = twin;
        twinWithNotes.notes = QStringLiteral("own notes");
        auto closedTwin = twin;
        closedTwin.completed = true;

        QTest::newRow("same task id: the calendar's item stays")
            << QList{twin} << QList{task(QStringLiteral("t1"), QStringLiteral("Other title"), nextDay, QStringLiteral("w1"), true)}
            << QStringList{QStringLiteral("ev done notes of t1 L1/t1")};
        QTest::newRow("the calendar item's notes stay")
            << QList{twinWithNotes} << QList{task(QStringLiteral("t1"), ps, nine, QStringLiteral("w1"))}
            << QStringList{QStringLiteral("ev open own notes L1/t1")};
        QTest::newRow("closed on the calendar stays closed")
            << QList{closedTwin} << QList{task(QStringLiteral("t1"), ps, nine, QStringLiteral("w1"), false)}
            << QStringList{QStringLiteral("ev done notes of t1 L1/t1")};
        QTest::newRow("title and day, other task id")
            << QList{twin} << QList{task(QStringLiteral("t1"), ps, nine.addSecs(3600 * 5), QStringLiteral("w9"))}
            << QStringList{QStringLiteral("ev open notes of t1 L1/t1")};
        QTest::newRow("title and day, task without id")
            << QList{twin} << QList{task(QStringLiteral("t1"), ps, nine, std::nullopt)}
            << QStringList{QStringLiteral("ev open notes of t1 L1/t1")};
        QTest::newRow("title on another day")
            << QList{twin} << QList{task(QStringLiteral("t1"), ps, nextDay, QStringLiteral("w9"))}
            << QStringList{QStringLiteral("ev - - -/-"), QStringLiteral("task-t1 open notes of t1 L1/t1")};
        QTest::newRow("title differs in case")
            << QList{twin} << QList{task(QStringLiteral("t1"), ps.toLower(), nine, QStringLiteral("w9"))}
            << QStringList{QStringLiteral("ev - - -/-"), QStringLiteral("task-t1 open notes of t1 L1/t1")};
        // An item without a taskID is never a twin, even with the same title and time.
        QTest::newRow("an ordinary event is never a twin")
            << QList{calendarItem(QStringLiteral("ev"), ps, nine, std::nullopt)}
            << QList{task(QStringLiteral("t1"), ps, nine, std::nullopt)}
            << QStringList{QStringLiteral("ev - - -/-"), QStringLiteral("task-t1 open notes of t1 L1/t1")};
        QTest::newRow("two tasks of one title and day stay two")
            << QList<CalendarEvent>{}
            << QList{task(QStringLiteral("t1"), ps, nine, std::nullopt, true),
                     task(QStringLiteral("t2"), ps, nine, std::nullopt, false, QStringLiteral("L2"))}
            << QStringList{QStringLiteral("task-t1 done notes of t1 L1/t1"),
                           QStringLiteral("task-t2 open notes of t2 L2/t2")};
        QTest::newRow("two tasks of one task id stay two")
            << QList<CalendarEvent>{}
            << QList{task(QStringLiteral("t1"), ps, nine, QStringLiteral("w1")),
                     task(QStringLiteral("t2"), QStringLiteral("x"), nextDay, QStringLiteral("w1"))}
            << QStringList{QStringLiteral("task-t1 open notes of t1 L1/t1"),
                           QStringLiteral("task-t2 open notes of t2 L1/t2")};
        QTest::newRow("one calendar item takes one task")
            << QList{twin}
            << QList{task(QStringLiteral("t1"), ps, nine, QStringLiteral("w8")),
                     task(QStringLiteral("t2"), ps, nine, QStringLiteral("w9"))}
            << QStringList{QStringLiteral("ev open notes of t1 L1/t1"),
                           QStringLiteral("task-t2 open notes of t2 L1/t2")};
        QTest::newRow("two twins, two tasks")
            << QList{twin, calendarItem(QStringLiteral("ev2"), ps, nine, QStringLiteral("w2"))}
            << QList{task(QStringLiteral("t1"), ps, nine, QStringLiteral("w8")),
                     task(QStringLiteral("t2"), ps, nine, QStringLiteral("w9"))}
            << QStringList{QStringLiteral("ev open notes of t1 L1/t1"), QStringLiteral("ev2 open notes of t2 L1/t2")};
        QTest::newRow("the twin wins over an earlier item of the same title")
            << QList{calendarItem(QStringLiteral("ev0"), ps, nine, QStringLiteral("w0")), twin}
            << QList{task(QStringLiteral("t1"), ps, nine, QStringLiteral("w1"))}
            << QStringList{QStringLiteral("ev0 - - -/-"), QStringLiteral("ev open notes of t1 L1/t1")};
        // The id match for t2 is settled before t1's title-and-day fallback, so t1 finds no open
        // item and is appended.
        QTest::newRow("fallback task listed before the twin")
            << QList{twin}
            << QList{task(QStringLiteral("t1"), ps, nine, QStringLiteral("w9")),
                     task(QStringLiteral("t2"), QStringLiteral("Renamed"), nine, QStringLiteral("w1"))}
            << QStringList{QStringLiteral("ev open notes of t2 L1/t2"), QStringLiteral("task-t1 open notes of t1 L1/t1")};
        QTest::newRow("fallback takes the first open item in list order")
            << QList{calendarItem(QStringLiteral("ev0"), ps, nine, QStringLiteral("w0")), twin}
            << QList{task(QStringLiteral("t1"), ps, nine, QStringLiteral("w8"))}
            << QStringList{QStringLiteral("ev0 open notes of t1 L1/t1"), QStringLiteral("ev - - -/-")};
        QTest::newRow("fallback skips the items their twins took")
            << QList{calendarItem(QStringLiteral("ev0"), ps, nine, QStringLiteral("w0")), twin}
            << QList{task(QStringLiteral("t1"), ps, nine, QStringLiteral("w8")),
                     task(QStringLiteral("t2"), QStringLiteral("Renamed"), nine, QStringLiteral("w0"))}
            << QStringList{QStringLiteral("ev0 open notes of t2 L1/t2"), QStringLiteral("ev open notes of t1 L1/t1")};
        QTest::newRow("one twin, two tasks of its id: the first takes it")
            << QList{twin}
            << QList{task(QStringLiteral("t1"), QStringLiteral("x"), nextDay, QStringLiteral("w1")),
                     task(QStringLiteral("t2"), QStringLiteral("y"), nextDay, QStringLiteral("w1"), true)}
            << QStringList{QStringLiteral("ev open notes of t1 L1/t1"), QStringLiteral("task-t2 done notes of t2 L1/t2")};
        QTest::newRow("tasks left over are appended in task order")
            << QList{twin}
            << QList{task(QStringLiteral("t1"), QStringLiteral("a"), nine, std::nullopt),
                     task(QStringLiteral("t2"), QStringLiteral("b"), nine, QStringLiteral("w1")),
                     task(QStringLiteral("t3"), QStringLiteral("c"), nine, std::nullopt)}
            << QStringList{QStringLiteral("ev open notes of t2 L1/t2"), QStringLiteral("task-t1 open notes of t1 L1/t1"),
                           QStringLiteral("task-t3 open notes of t3 L1/t3")};
        QTest::newRow("nothing to merge") << QList<CalendarEvent>{} << QList<CalendarEvent>{} << QStringList{};
    }

    // mergeTasks changes items in place. Only the first before.size() entries are checked against
    // their old fields. Appended tasks beyond them appear only in the summaries.
    void mergeTasks()
    {
        QFETCH(QList<CalendarEvent>, items);
        QFETCH(QList<CalendarEvent>, tasks);
        const QList<CalendarEvent> before = items;
        CalendarService::mergeTasks(tasks, items);
        QTEST(summaries(items), "result");
        // Everything but the task's state and addresses stays the calendar's.
        for (qsizetype i = 0; i < before.size(); ++i) {
            QCOMPARE(items[i].title, before[i].title);
            QCOMPARE(items[i].start, before[i].start);
            QCOMPARE(items[i].taskID, before[i].taskID);
            QCOMPARE(items[i].htmlLink, before[i].htmlLink);
        }
    }

    void mergeComparesLocalDays()
    {
        // 23:30 and 00:30 local: one hour apart, two days.
        const QDateTime late = localMidnight(2025, 5, 6).addSecs(23 * 3600 + 1800);
        // An item at 23:30 local on 6 May.
        QList<CalendarEvent> items{calendarItem(QStringLiteral("ev"), QStringLiteral("PS"), late, QStringLiteral("w1"))};
        // The task falls at 00:30 on 7 May. Only an hour later, but on another local day, so the
        // title fallback fails and the task is appended.
        CalendarService::mergeTasks({task(QStringLiteral("t1"), QStringLiteral("PS"), late.addSecs(3600), std::nullopt)},
                                    items);
        QCOMPARE(items.size(), 2);
        // Removes the appended task so the next merge starts from the single item.
        items.removeLast();
        // 23 hours earlier is 00:30 on 6 May, the same local day, so the task merges despite the
        // larger gap.
        CalendarService::mergeTasks({task(QStringLiteral("t1"), QStringLiteral("PS"), late.addSecs(-23 * 3600), std::nullopt)},
                                    items);
        QCOMPARE(items.size(), 1);
    }
};

// Runs the mapping tests under a QCoreApplication. initMain runs before that application object is
// created.
QTEST_GUILESS_MAIN(TestGoogleMapping)
#include "test_google_mapping.moc"
