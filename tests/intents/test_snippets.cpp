// The snippets as printed lines; Europe/Berlin, en_US, local times.
#include "common/TestEnvironment.h"

#include "IntentItems.h"

#include "Vandrel/intents/Snippets.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>

using namespace vandrel;
using namespace vandrel::intents;
using namespace intent_items;

// Registers std::optional<CalendarEvent> with the meta-type system so that nextClass_data can use
// it as a column type and nextClass can QFETCH it.
Q_DECLARE_METATYPE(std::optional<vandrel::CalendarEvent>)

namespace {

// 8 September 2025 is a Monday and serves as the fixed "today" of every row, so the row one day
// later is expected to read "Tuesday, Sep 9".
const QDate monday(2025, 9, 8);

} // namespace

class TestSnippets : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private slots:
    // Every expected string uses the en_US formats, such as "9:00 AM" and "Tuesday, Sep 9", so the
    // default locale is pinned before any row runs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Each row pairs the optional next event and an extra sentence with the lines expected back. A
    // null extra, as in the "tomorrow" row, adds no line, and a given extra is always the last
    // line, word for word.
    void nextClass_data()
    {
        QTest::addColumn<std::optional<CalendarEvent>>("event");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QStringList>("lines");

        const QString tasks = QStringLiteral("You also have 1 task due today.");
        // Without an event the first line reads "Nothing scheduled", and no second line follows.
        QTest::newRow("nothing") << std::optional<CalendarEvent>() << QString() << QStringList{"Nothing scheduled"};
        QTest::newRow("nothing, with a tasks sentence")
            << std::optional<CalendarEvent>() << tasks << QStringList{"Nothing scheduled", tasks};
        // A class that starts today is expected to read "Today · start – end · place", with the
        // room appended only because the lesson was given one.
        QTest::newRow("a class today with its place")
            << std::optional(lesson("c", "MUSC141 Lecture", at(monday, 9), at(monday, 10), QStringLiteral("Room 4")))
            << tasks << QStringList{"MUSC141 Lecture", "Today · 9:00 AM – 10:00 AM · Room 4", tasks};
        // Tuesday's lab lacks a place, so its time line ends after the time range, and it names
        // the weekday and date where today's class reads "Today".
        QTest::newRow("tomorrow shows the date")
            << std::optional(lesson("c", "Lab", at(monday.addDays(1), 14), at(monday.addDays(1), 15))) << QString()
            << QStringList{"Lab", "Tuesday, Sep 9 · 2:00 PM – 3:00 PM"};
        // An all-day item's title carries its kind label in capitals, and its second line holds
        // the date alone, with no times.
        QTest::newRow("an all-day item shows the day alone")
            << std::optional(allDayItem("q", "Quiz", monday.addDays(1))) << QString()
            << QStringList{"QUIZ: Quiz", "Tuesday, Sep 9"};
        // A Google Task with a time has one due time on its second line in place of a start–end
        // range.
        QTest::newRow("a timed Google Task is due")
            << std::optional(googleTask("g", "Essay", monday, QTime(9, 0))) << QString()
            << QStringList{"TASK: Essay", "Today · Due 9:00 AM"};
        // The coursework title "CS101 Exam: Final" is expected back as "EXAM: CS101 Final": the
        // kind word goes up front in capitals and drops out of the title.
        QTest::newRow("free coursework: kind label and times")
            << std::optional(coursework("w", "CS101 Exam: Final", at(monday, 10), at(monday, 12))) << QString()
            << QStringList{"EXAM: CS101 Final", "Today · 10:00 AM – 12:00 PM"};
    }

    // The snippets are rendered at 08:00 on the Monday, so the 9:00 class on that Monday counts as
    // "Today".
    void nextClass()
    {
        QFETCH(std::optional<CalendarEvent>, event);
        QFETCH(QString, extra);
        QFETCH(QStringList, lines);
        QCOMPARE(snippetLines(NextClassSnippet{event, extra}, at(monday, 8)), lines);
    }

    void tasks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("none") << 0 << QStringList{"No tasks due today"};
        QTest::newRow("one") << 1 << QStringList{"1 task due today", "• Reading 1"};
        // Seven tasks give a header counting all seven, yet only six bullet rows, so the seventh
        // is counted but never shown.
        QTest::newRow("seven: all counted, six shown")
            << 7
            << QStringList{"7 tasks due today", "• Reading 1", "• Reading 2", "• Reading 3", "• Reading 4", "• Reading 5",
                           "• Reading 6"};
    }

    // Each row builds `count` all-day items for Monday, titled "Reading 1" onward, and the header
    // and bullets must follow that count.
    void tasks()
    {
        QFETCH(int, count);
        QFETCH(QStringList, lines);
        TasksSnippet snippet;
        for (int i = 1; i <= count; ++i)
            snippet.tasks << allDayItem(QString::number(i), QStringLiteral("Reading %1").arg(i), monday);
        QCOMPARE(snippetLines(snippet), lines);
    }

    // Task rows drop the kind label: "CS101 Quiz: Unit 3" becomes "CS101 Unit 3". Only the Google
    // Task that has a time gains "· Due 2:00 PM", while the untimed task and the coursework show
    // their titles alone.
    void taskRows()
    {
        const TasksSnippet snippet{{allDayItem("q", "CS101 Quiz: Unit 3", monday), googleTask("a", "Reading", monday),
                                    googleTask("g", "Essay", monday, QTime(14, 0)),
                                    coursework("w", "Draft", at(monday, 10), at(monday, 11))}};
        QCOMPARE(snippetLines(snippet),
                 (QStringList{"4 tasks due today", "• CS101 Unit 3", "• Reading", "• Essay · Due 2:00 PM", "• Draft"}));
    }

    // In a day snippet each item's detail line is indented two spaces under its bullet. Items with
    // nothing to add, like the all-day quiz, get no detail line.
    void day()
    {
        QList<CalendarEvent> items{allDayItem("q", "Quiz", monday),
                                   googleTask("g", "Essay", monday, QTime(9, 0)),
                                   lesson("c", "Lab", at(monday, 10), at(monday, 11), QStringLiteral("Room 4"))};
        QCOMPARE(snippetLines(DaySnippet{"Today", items}),
                 (QStringList{"Today", "• QUIZ: Quiz", "• TASK: Essay", "  Due 9:00 AM", "• Lab",
                              "  10:00 AM – 11:00 AM · Room 4"}));
        // Six more all-day items in a "Holidays" calendar raise the list to nine, one more than
        // the day snippet shows.
        for (int i = 0; i < 6; ++i)
            items << otherAllDay(QString::number(i));
        const QStringList nine = snippetLines(DaySnippet{"On Monday", items});
        // Only eight of the nine items get a bullet, and the last one added, "Day 5", is the one
        // left out.
        QCOMPARE(nine.filter(QRegularExpression("^• ")).size(), 8);
        QVERIFY(!nine.contains("• Day 5"));
        // An empty list still prints the heading, followed by "Nothing scheduled".
        QCOMPARE(snippetLines(DaySnippet{"Out of range", {}}), (QStringList{"Out of range", "Nothing scheduled"}));
    }

private:
    // Makes an all-day Monday item titled "Day <id>" whose calendar name is "Holidays".
    static CalendarEvent otherAllDay(const QString &id)
    {
        CalendarEvent item = allDayItem(id, "Day " + id, monday);
        item.calendarName = QStringLiteral("Holidays");
        return item;
    }
};

// Builds main() around a QCoreApplication, without a GUI application, and calls initMain before
// the application is created.
QTEST_GUILESS_MAIN(TestSnippets)
#include "test_snippets.moc"
