// Runs in Europe/Berlin with en_US texts; every time here is local wall-clock time.
#include "IntentItems.h"
#include "common/SampleItems.h"
#include "common/TestEnvironment.h"

#include "Vandrel/intents/Answers.h"
#include "Vandrel/intents/IntentData.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace vandrel;
using namespace vandrel::intents;
using namespace intent_items;
using testing_support::idsOf;

// Registers DayChoice with the meta-type system so that dayStart_data and daySchedule_data can
// declare it as a QTest column and the test functions can read it back with QFETCH.
Q_DECLARE_METATYPE(vandrel::intents::DayChoice)

namespace {

// Every row builds its times from this Monday through `at`, in local time. Tuesday is the next
// calendar day, so with "now" on the Monday its items count as tomorrow's.
const QDate monday(2025, 9, 8);
const QDate tuesday = monday.addDays(1);

// Takes the item by value and returns the changed copy, so it can wrap a builder call inside a
// data row.
CalendarEvent withLocation(CalendarEvent item, const QString &location)
{
    item.location = location;
    return item;
}

// A one-day all-day item on a calendar other than the primary one. The rows expect it to be spoken
// as an event ("Open day, today.") and never counted as a task due, unlike allDayItem on the
// primary calendar.
CalendarEvent otherCalendarAllDay(const QString &id, const QString &title, QDate day)
{
    CalendarEvent item = allDayItem(id, title, day);
    item.calendarName = QStringLiteral("Holidays");
    return item;
}

// The fixture's Monday, in local time.
QList<CalendarEvent> mondayItems()
{
    // The list holds three tasks on the Monday (the all-day Quiz and Google Tasks at 9:00 and
    // 14:00), two Monday classes and one Tuesday class. It is not in time order, so rows that
    // expect sorted ids test the answers' own ordering.
    return {allDayItem("q1", "Quiz", monday),
            googleTask("g1", "Essay", monday, QTime(9, 0)),
            googleTask("g2", "Lab", monday, QTime(14, 0)),
            lesson("c1", "MUSC141 Lecture", at(monday, 9), at(monday, 10), QStringLiteral("Room 4")),
            lesson("c2", "BIOL110 Lab", at(monday, 14), at(monday, 16)),
            lesson("c3", "CHEM101 Lecture", at(tuesday, 10), at(tuesday, 11))};
}

} // namespace

// Calls the answer builders directly with a fixed "now", so no result depends on the clock or on a
// cache.
class TestAnswers : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private slots:
    // Fixes the default locale so that weekday names and "9:00 AM" formats match the expected
    // strings on any machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each row gives the items, "now", the expected spoken dialog and the ids of the snippet's
    // tasks in the expected order.
    void tasksToday_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("ids");

        // The items arrive with the all-day Quiz last. The expected order puts it first, then the
        // timed tasks by due time.
        QTest::newRow("all-day first, then by time")
            << QList{googleTask("g1", "Essay", monday, QTime(9, 0)), googleTask("g2", "Lab", monday, QTime(14, 0)),
                     allDayItem("q1", "Quiz", monday)}
            << at(monday, 8, 30) << "3 tasks due today: Quiz, Essay, and Lab." << QStringList{"q1", "g1", "g2"};
        // A task whose due time has passed stays in today's list (08:00, still listed at 20:00). A
        // completed one drops out of both the count and the ids.
        QTest::newRow("a task of 08:00 is still due at 20:00; a completed one is not")
            << QList{googleTask("g", "Read", monday, QTime(8, 0)), completed(googleTask("d", "Done", monday, QTime(9, 0)))}
            << at(monday, 20) << "1 task due today: Read." << QStringList{"g"};
        // The row expects "CS101 Quiz: Unit 3" to be spoken as "CS101 Unit 3": the word before the
        // colon goes, and the leading code and the part after the colon stay.
        QTest::newRow("named by the assessment's title part")
            << QList{coursework("a", "CS101 Quiz: Unit 3", at(monday, 10), at(monday, 11))} << at(monday, 8)
            << "1 task due today: CS101 Unit 3." << QStringList{"a"};
        // A lesson is never a task, and Tuesday's task is outside today, so the count is zero and
        // the ids are empty.
        QTest::newRow("tomorrow's tasks are never mentioned")
            << QList{googleTask("t", "T", tuesday, QTime(9, 0)), lesson("c", "C", at(monday, 9), at(monday, 10))}
            << at(monday, 8) << "No tasks due today." << QStringList{};
    }

    // idsOf keeps the snippet's order, so this comparison checks the ordering as well as the
    // membership.
    void tasksToday()
    {
        QFETCH(QList<CalendarEvent>, items);
        QFETCH(QDateTime, now);
        QFETCH(QString, dialog);
        QFETCH(QStringList, ids);
        const TasksTodayAnswer answer = tasksTodayAnswer(items, now);
        QCOMPARE(answer.dialog, dialog);
        QCOMPARE(idsOf(answer.snippet.tasks), ids);
    }

    // includeTasks decides both whether a task may be the next item and whether the "You also have
    // N tasks" sentence is appended.
    void nextClass_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("includeTasks");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("next");

        // At 8:30 the 9:00 MUSC141 lecture is exactly 30 minutes ahead.
        const QDateTime eightThirty = at(monday, 8, 30);
        // The Google Task "Essay" is also at 9:00, yet the lesson c1 is expected next. The "Then"
        // clause names the following class, not the 14:00 task.
        QTest::newRow("the fixture's Monday")
            << mondayItems() << eightThirty << true
            << "MUSC141 Lecture starts in 30 minutes, in Room 4. Then BIOL110 Lab at 2:00 PM. "
               "You also have 3 tasks due today."
            << "c1";
        // Same class sentences, but with no tasks sentence; nextClass also checks that the
        // snippet's extra text is empty.
        QTest::newRow("without tasks") << mondayItems() << eightThirty << false
                                       << "MUSC141 Lecture starts in 30 minutes, in Room 4. Then BIOL110 Lab at 2:00 PM."
                                       << "c1";
        // Once an item has started, the sentence counts down to its end: 9:10 to 9:50 gives 40
        // minutes. A single remaining item adds "That's your last today."
        QTest::newRow("running: 10 minutes in, 40 to go")
            << QList{withLocation(lesson("c", "Lab", at(monday, 9), at(monday, 9, 50)), "Room 2")} << at(monday, 9, 10)
            << true << "Lab ends in 40 minutes, in Room 2. That's your last today." << "c";
        // 30 seconds reads as "1 minute", because spokenDuration never goes below one minute.
        QTest::newRow("starting in 30 seconds reads a minute")
            << QList{lesson("c", "Lab", at(monday, 9), at(monday, 10))} << at(monday, 9).addSecs(-30) << true
            << "Lab starts in 1 minute. That's your last today." << "c";
        // Exactly 86,400 seconds is still spoken in hours. An item on another day also gets its
        // weekday.
        QTest::newRow("exactly a day ahead, in hours, with the weekday")
            << QList{lesson("c", "Lab", at(tuesday, 9), at(tuesday, 10))} << at(monday, 9) << true
            << "Lab starts in 24 hours on Tuesday." << "c";
        // 86,401 seconds crosses into days: "1 day".
        QTest::newRow("a second more, in days")
            << QList{lesson("c", "Lab", at(tuesday, 9), at(tuesday, 10))} << at(monday, 9).addSecs(-1) << true
            << "Lab starts in 1 day on Tuesday." << "c";
        // At 20:00 nothing is left on Monday. Tuesday's items are given out of order, and A at
        // 9:00, 13 hours ahead, is picked as the first of 3.
        QTest::newRow("tomorrow's first of three")
            << QList{lesson("b", "B", at(tuesday, 11), at(tuesday, 12)), lesson("a", "A", at(tuesday, 9), at(tuesday, 10)),
                     lesson("c", "C", at(tuesday, 14), at(tuesday, 15))}
            << at(monday, 20) << true << "A starts in 13 hours on Tuesday. That's the first of 3 tomorrow." << "a";
        // An all-day item that began at midnight is still the next item at 10:00 when nothing else
        // remains.
        QTest::newRow("an all-day item of today alone")
            << QList{otherCalendarAllDay("h", "Open day", monday)} << at(monday, 10) << true
            << "Open day, today. That's your last today." << "h";
        // A timed class a day later wins over today's all-day item, so an all-day item is next
        // only when no timed item is left.
        QTest::newRow("a class tomorrow comes before today's all-day item")
            << QList{otherCalendarAllDay("h", "Open day", monday), lesson("c", "Lab", at(tuesday, 9), at(tuesday, 10))}
            << at(monday, 10) << true << "Lab starts in 23 hours on Tuesday." << "c";
        // A timed Google Task reads "due in" rather than "starts in", and it is also counted in
        // the tasks sentence.
        QTest::newRow("a timed Google Task is due in")
            << QList{googleTask("g", "Essay", monday, QTime(9, 0))} << at(monday, 8) << true
            << "Task: Essay, due in 1 hour. That's your last today. You also have 1 task due today." << "g";
        // At its due time the task is no longer next. The answer is then "Nothing scheduled." with
        // no tasks sentence, although tasksToday would still list the task.
        QTest::newRow("a timed Google Task is gone once due")
            << QList{googleTask("g", "Essay", monday, QTime(9, 0))} << at(monday, 9) << true << "Nothing scheduled."
            << "";
        // With includeTasks false, neither a Google Task nor a primary all-day item can be next,
        // even when they are the only items.
        QTest::newRow("without tasks no task is next")
            << QList{googleTask("g", "Essay", monday, QTime(9, 0)), allDayItem("q", "Quiz", monday)} << at(monday, 8)
            << false << "Nothing scheduled." << "";
        // The last class of today is followed by a summary of tomorrow: the count 3, then the
        // first item and its time.
        QTest::newRow("the last class today, three tomorrow")
            << QList{lesson("l", "Last", at(monday, 15, 30), at(monday, 16, 30)),
                     lesson("a", "A", at(tuesday, 9), at(tuesday, 10)), lesson("b", "B", at(tuesday, 11), at(tuesday, 12)),
                     lesson("c", "C", at(tuesday, 14), at(tuesday, 15))}
            << at(monday, 15) << true
            << "Last starts in 30 minutes. That's your last today. Tomorrow you have 3, starting with A at 9:00 AM." << "l";
        // With a single item tomorrow the count is left out: "Tomorrow you have A at 9:00 AM."
        QTest::newRow("the last class today, one tomorrow")
            << QList{lesson("l", "Last", at(monday, 15, 30), at(monday, 16, 30)),
                     lesson("a", "A", at(tuesday, 9), at(tuesday, 10))}
            << at(monday, 15) << true
            << "Last starts in 30 minutes. That's your last today. Tomorrow you have A at 9:00 AM." << "l";
        // Three classes today: the answer says how many follow the next one (2) and names the one
        // after it.
        QTest::newRow("two more today")
            << QList{lesson("a", "A", at(monday, 9), at(monday, 10)), lesson("b", "B", at(monday, 11), at(monday, 12)),
                     lesson("c", "C", at(monday, 14), at(monday, 15))}
            << at(monday, 8) << true << "A starts in 1 hour. You have 2 more today, next B at 11:00 AM." << "a";
        // Free timed coursework comes before the noon lecture. It is prefixed "Task:", keeps
        // "starts in" and its location, and is counted in the tasks sentence.
        QTest::newRow("free timed coursework is the next item, spoken as a task")
            << QList{lesson("c", "Lecture", at(monday, 12), at(monday, 13)),
                     withLocation(coursework("w", "Essay draft", at(monday, 10), at(monday, 11)), "Library")}
            << at(monday, 8) << true
            << "Task: Essay draft starts in 2 hours, in Library. Then Lecture at 12:00 PM. You also have 1 task due today."
            << "w";
        // With no items at all, the snippet has no event, so the expected id is the empty string.
        QTest::newRow("nothing at all") << QList<CalendarEvent>{} << at(monday, 8) << true << "Nothing scheduled." << "";
    }

    // A missing snippet event is compared as an empty QString, matching the "" in rows that have
    // no next item.
    void nextClass()
    {
        QFETCH(QList<CalendarEvent>, items);
        QFETCH(QDateTime, now);
        QFETCH(bool, includeTasks);
        QFETCH(QString, dialog);
        QFETCH(QString, next);
        const NextClassAnswer answer = nextClassAnswer(items, now, includeTasks);
        QCOMPARE(answer.dialog, dialog);
        QCOMPARE(answer.snippet.event ? answer.snippet.event->id : QString(), next);
        // The snippet carries the tasks sentence, which ends the dialog.
        if (includeTasks)
            QVERIFY(answer.dialog.endsWith(answer.snippet.extra));
        else
            QVERIFY(answer.snippet.extra.isEmpty());
    }

    // Calls nextItemSentence directly. At the due time a timed task reads "was due at". 90 seconds
    // before, it reads "due in 1 minute", because minutes are truncated. A primary all-day item on
    // another day reads its weekday.
    void wasDueAt()
    {
        const CalendarEvent task = googleTask("g", "Essay", monday, QTime(9, 0));
        QCOMPARE(nextItemSentence(task, at(monday, 9)), "Task: Essay, was due at 9:00 AM.");
        QCOMPARE(nextItemSentence(task, at(monday, 9).addSecs(-90)), "Task: Essay, due in 1 minute.");
        QCOMPARE(nextItemSentence(allDayItem("q", "Quiz", tuesday), at(monday, 9)), "Task: Quiz, Tuesday.");
    }

    // Each row gives the seconds passed to spokenDuration and the expected text.
    void spokenDuration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        // Every value below two minutes reads as "1 minute", including 30 and negative ones.
        // Minutes are truncated, not rounded: 119 gives "1 minute".
        QTest::newRow("30") << 30.0 << "1 minute";
        QTest::newRow("59") << 59.0 << "1 minute";
        QTest::newRow("60") << 60.0 << "1 minute";
        QTest::newRow("119 truncates") << 119.0 << "1 minute";
        QTest::newRow("1800") << 1800.0 << "30 minutes";
        // Zero parts are left out (3600 is "1 hour", not "1 hour, 0 minutes"), and the parts are
        // joined with ", ".
        QTest::newRow("3600 leaves zero minutes out") << 3600.0 << "1 hour";
        QTest::newRow("3660") << 3660.0 << "1 hour, 1 minute";
        QTest::newRow("7199") << 7199.0 << "1 hour, 59 minutes";
        // The switch to days happens strictly above 86,400: 86,400 gives "24 hours" and 86,401
        // gives "1 day".
        QTest::newRow("86400 is still hours") << 86400.0 << "24 hours";
        QTest::newRow("86401 is days") << 86401.0 << "1 day";
        QTest::newRow("90000") << 90000.0 << "1 day, 1 hour";
        QTest::newRow("172800") << 172800.0 << "2 days";
        QTest::newRow("negative") << -5.0 << "1 minute";
        // Values that are not finite read as "a moment" instead of a count.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "a moment";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "a moment";
    }

    // Runs spokenDuration on each row's seconds and compares the text.
    void spokenDuration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(intents::spokenDuration(seconds), text);
    }

    // Every choice from every day of a week that ends with the spring-forward Sunday.
    void dayStartOverAWeek()
    {
        // This is the Monday of a week that ends on the Sunday when the Berlin clocks move
        // forward. The loops try each of its seven days at midnight, noon and 23:59, with every
        // day choice.
        const QDate firstMonday(2025, 3, 24);
        for (int offset = 0; offset < 7; ++offset) {
            const QDate today = firstMonday.addDays(offset);
            for (const QTime time : {QTime(0, 0), QTime(12, 0), QTime(23, 59)}) {
                const QDateTime now(today, time, Qt::LocalTime);
                for (const DayChoiceInfo &info : dayChoices()) {
                    // dayStart can return a UTC QDateTime, as the dayStart rows show, so it is
                    // converted to local time before the midnight check.
                    const QDateTime start = intents::dayStart(info.choice, now).toLocalTime();
                    const QString where = QStringLiteral("%1 at %2").arg(info.rawValue, now.toString(Qt::ISODate));
                    // The start must be local midnight even on the 23-hour Sunday.
                    QVERIFY2(start.time() == QTime(0, 0), qPrintable(where));
                    const qint64 ahead = today.daysTo(start.date());
                    // Today must be 0 days ahead and Tomorrow 1. A weekday must be 0 to 6 days
                    // ahead and land on the day the locale names with its displayName, so asking
                    // for today's weekday gives today, not a week later.
                    if (info.choice == DayChoice::Today)
                        QCOMPARE(ahead, 0);
                    else if (info.choice == DayChoice::Tomorrow)
                        QCOMPARE(ahead, 1);
                    else {
                        QVERIFY2(ahead >= 0 && ahead <= 6, qPrintable(where));
                        QCOMPARE(QLocale().dayName(start.date().dayOfWeek()), QLatin1String(info.displayName));
                    }
                }
            }
        }
    }

    // QDateTime equality compares instants, so an expected start written in UTC equals the same
    // local midnight.
    void dayStart_data()
    {
        QTest::addColumn<DayChoice>("choice");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("phrase");
        // Monday asked late on a Monday resolves to that day's own midnight.
        QTest::newRow("monday on a Monday is today")
            << DayChoice::Monday << at(monday, 23, 59) << at(monday, 0) << "on Monday";
        // From Saturday noon, Sunday's local midnight is still in UTC+1, which is 23:00 UTC on the
        // Saturday. That Sunday itself lasts only 23 hours.
        QTest::newRow("sunday on a Saturday is tomorrow, a 23-hour day")
            << DayChoice::Sunday << at(QDate(2025, 3, 29), 12) << QDateTime(QDate(2025, 3, 29), QTime(23, 0), Qt::UTC)
            << "on Sunday";
        // On a Sunday, Saturday means six days on, never the day before.
        QTest::newRow("saturday on a Sunday is six days on")
            << DayChoice::Saturday << at(QDate(2025, 3, 30), 12) << at(QDate(2025, 4, 5), 0) << "on Saturday";
        // After the autumn day of 25 hours, the next local midnight is 23:00 UTC. Adding 24 hours
        // to that day's start would land at 23:00 local instead.
        QTest::newRow("tomorrow after a 25-hour day")
            << DayChoice::Tomorrow << at(QDate(2025, 10, 26), 23, 30) << QDateTime(QDate(2025, 10, 26), QTime(23, 0), Qt::UTC)
            << "tomorrow";
        QTest::newRow("today") << DayChoice::Today << at(monday, 12) << at(monday, 0) << "today";
    }

    // The test checks both the instant and the phrase. A weekday reads "on Monday" even when it is
    // today; Today and Tomorrow read as those words.
    void dayStart()
    {
        QFETCH(DayChoice, choice);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, start);
        QFETCH(QString, phrase);
        QCOMPARE(intents::dayStart(choice, now), start);
        QCOMPARE(spokenPhrase(choice, now), phrase);
    }

    // Only the lowercase raw values are accepted. The capitalised display name, an empty string
    // and an unknown word all give no choice.
    void dayChoiceFromRaw_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<std::optional<DayChoice>>("choice");
        QTest::newRow("today") << "today" << std::optional(DayChoice::Today);
        QTest::newRow("sunday") << "sunday" << std::optional(DayChoice::Sunday);
        QTest::newRow("display name") << "Sunday" << std::optional<DayChoice>();
        QTest::newRow("empty") << "" << std::optional<DayChoice>();
        QTest::newRow("someday") << "someday" << std::optional<DayChoice>();
    }

    void dayChoiceFromRaw()
    {
        QFETCH(QString, raw);
        QFETCH(std::optional<DayChoice>, choice);
        QCOMPARE(intents::dayChoiceFromRaw(raw), choice);
    }

    // Each row gives the items, "now", the day choice, the expected dialog, the snippet title and
    // the snippet ids in order.
    void daySchedule_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<DayChoice>("choice");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("ids");

        // The snippet puts the all-day Quiz first, then every item by time, with a task before a
        // class at the same time (g1 before c1, g2 before c2). The dialog counts only the two
        // classes as "things" and puts the tasks in their own sentence.
        QTest::newRow("monday asked on the Monday")
            << mondayItems() << at(monday, 8, 30) << DayChoice::Monday
            << "2 things on Monday: MUSC141 Lecture at 9:00 AM and BIOL110 Lab at 2:00 PM. "
               "You also have 3 tasks due on Monday."
            << "On Monday" << QStringList{"q1", "g1", "c1", "g2", "c2"};
        // A single item reads "One thing". The title is the capitalised phrase.
        QTest::newRow("tomorrow") << mondayItems() << at(monday, 8, 30) << DayChoice::Tomorrow
                                  << "One thing tomorrow: CHEM101 Lecture at 10:00 AM." << "Tomorrow" << QStringList{"c3"};
        // The items are given out of order and spoken by start. Three names are joined with commas
        // and a final "and".
        QTest::newRow("three classes")
            << QList{lesson("c", "C", at(monday, 14), at(monday, 15)), lesson("a", "A", at(monday, 9), at(monday, 10)),
                     lesson("b", "B", at(monday, 11), at(monday, 12))}
            << at(monday, 20) << DayChoice::Today << "3 things today: A at 9:00 AM, B at 11:00 AM, and C at 2:00 PM."
            << "Today" << QStringList{"a", "b", "c"};
        // The other calendar's all-day item and the Google Task both appear in the snippet,
        // all-day item first, but neither counts as a "thing". So the dialog opens with "Nothing
        // scheduled today."
        QTest::newRow("only an all-day event and a Google Task")
            << QList{googleTask("g", "Essay", monday, QTime(9, 0)), otherCalendarAllDay("h", "Open day", monday)}
            << at(monday, 8) << DayChoice::Today << "Nothing scheduled today. You also have 1 task due today." << "Today"
            << QStringList{"h", "g"};
        // An item that overlaps the day is included and spoken with its start from the evening
        // before (11:00 PM). An item ending exactly at midnight is left out, so the end is
        // exclusive.
        QTest::newRow("across midnight in; ending at the day start out")
            << QList{lesson("in", "Night", at(monday.addDays(-1), 23), at(monday, 1)),
                     lesson("out", "Evening", at(monday.addDays(-1), 22), at(monday, 0))}
            << at(monday, 12) << DayChoice::Today << "One thing today: Night at 11:00 PM." << "Today" << QStringList{"in"};
        // A completed task is missing from the dialog and from the snippet.
        QTest::newRow("a completed task is left out")
            << QList{completed(googleTask("g", "Essay", monday, QTime(9, 0)))} << at(monday, 8) << DayChoice::Today
            << "Nothing scheduled today." << "Today" << QStringList{};
        // Free coursework counts both as a scheduled thing and as a task due.
        QTest::newRow("free coursework is a class and a task due")
            << QList{coursework("w", "Essay draft", at(monday, 10), at(monday, 11))} << at(monday, 8) << DayChoice::Today
            << "One thing today: Essay draft at 10:00 AM. You also have 1 task due today." << "Today" << QStringList{"w"};
    }

    // Compares the dialog, the snippet title and the snippet ids in order.
    void daySchedule()
    {
        QFETCH(QList<CalendarEvent>, items);
        QFETCH(QDateTime, now);
        QFETCH(DayChoice, choice);
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(QStringList, ids);
        const DayScheduleAnswer answer = dayScheduleAnswer(items, now, choice);
        QCOMPARE(answer.dialog, dialog);
        QCOMPARE(answer.snippet.title, title);
        QCOMPARE(idsOf(answer.snippet.items), ids);
    }

    // The nine choices never reach it; a later day start does.
    void dayScheduleOutOfRange()
    {
        // Calls the overload that takes a day start and a phrase directly. The phrase is used as
        // given, and the title is that phrase capitalised.
        const QList<CalendarEvent> items = mondayItems();
        const QDateTime now = at(monday, 8);
        // Offset 123 from today is the last of the 124 loaded days (offsets 0 to 123), so it still
        // gets a normal answer.
        const DayScheduleAnswer last = dayScheduleAnswer(items, now, startOfLocalDay(now, 123), "on Friday");
        QCOMPARE(last.snippet.title, "On Friday");
        // Offset 124 is past the loaded range: the dialog states the limit, the title is "Out of
        // range" and the snippet holds no items.
        const DayScheduleAnswer beyond = dayScheduleAnswer(items, now, startOfLocalDay(now, 124), "on Saturday");
        QCOMPARE(beyond.dialog, "Vandrel only loads the next 124 days. Check Google Calendar for anything further ahead.");
        QCOMPARE(beyond.snippet.title, "Out of range");
        QVERIFY(beyond.snippet.items.isEmpty());
    }
};

// Supplies main without a GUI application; initMain runs first, so the zone is set before any
// test.
QTEST_GUILESS_MAIN(TestAnswers)
#include "test_answers.moc"
