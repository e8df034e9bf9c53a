/*
 * Tests the spoken-phrase layer and the command-line parser against one application name.
 * shortcuts builds an ordered table of shortcuts, each with a title and phrases bound to an
 * Invocation. matchPhrase takes free text and returns the invocation of the first table phrase it
 * matches, ignoring case, curly apostrophes, spacing and one trailing mark. phraseListText renders
 * the same table as text. parseCommand turns an argument list into a Command carrying an action,
 * an invocation, the tasks flag, an optional time and a usage message; no test depends on
 * another's state.
 */
#include "Vandrel/intents/CommandLine.h"
#include "Vandrel/intents/Phrases.h"

#include <QTest>

using namespace vandrel::intents;

// These metatypes let the optional invocation and the action be QTest data columns.
Q_DECLARE_METATYPE(std::optional<vandrel::intents::Invocation>)
Q_DECLARE_METATYPE(vandrel::intents::Command::Action)

namespace {

// Every call takes this name, and every phrase and expected text embeds it.
const QString app = QStringLiteral("Vandrel");

// Wraps a day-schedule invocation for the given choice, as an optional so it can fill a data
// column directly.
std::optional<Invocation> day(DayChoice choice)
{
    return Invocation{IntentKind::DaySchedule, choice};
}

// The non-day intents still carry DayChoice::Today, and comparisons include that field.
const std::optional<Invocation> nextClass = Invocation{IntentKind::NextClass, DayChoice::Today};
const std::optional<Invocation> tasksToday = Invocation{IntentKind::TasksToday, DayChoice::Today};

} // namespace

class TestPhrases : public QObject
{
    Q_OBJECT

private slots:
    void table()
    {
        // The table's order is part of what is tested: the titles, phrase counts and indexed
        // entries below all depend on it.
        const QList<Shortcut> table = shortcuts(app);
        QStringList titles;
        QList<qsizetype> sizes;
        for (const Shortcut &shortcut : table) {
            titles << shortcut.shortTitle;
            sizes << shortcut.phrases.size();
        }
        QCOMPARE(titles, (QStringList{"Next Class", "Tasks Today", "Tomorrow", "Schedule for a Day", "Today"}));
        QCOMPARE(sizes, (QList<qsizetype>{4, 4, 4, 27, 4}));
        QCOMPARE(table[1].phrases[1].text, "What tasks do I have in Vandrel");
        QCOMPARE(table[3].phrases[9 + 6].text, "What do I have on Friday in Vandrel");
        QCOMPARE(table[3].phrases[9 + 6].invocation, *day(DayChoice::Friday));
    }

    // Every phrase of the table asks for its own shortcut, except where an
    // earlier shortcut says the same words (the day shortcut with "Today").
    void everyPhraseMatches()
    {
        for (const Shortcut &shortcut : shortcuts(app)) {
            for (const Phrase &phrase : shortcut.phrases) {
                const std::optional<Invocation> found = matchPhrase(phrase.text, app);
                QVERIFY2(found, qPrintable(phrase.text));
                QVERIFY2(*found == phrase.invocation, qPrintable(phrase.text));
            }
        }
    }

    void match_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Invocation>>("invocation");
        QTest::newRow("name then tomorrow") << "Vandrel tomorrow" << day(DayChoice::Tomorrow);
        QTest::newRow("name then today") << "Vandrel today" << day(DayChoice::Today);
        QTest::newRow("a weekday") << "What's on Friday in Vandrel" << day(DayChoice::Friday);
        // Upper case, a curly apostrophe and a question mark together must still match the
        // next-class phrase.
        QTest::newRow("upper case, curly apostrophe, question mark") << "WHAT’S NEXT IN VANDREL?" << nextClass;
        QTest::newRow("lower case, curly apostrophe") << "what’s on friday in vandrel?" << day(DayChoice::Friday);
        QTest::newRow("extra spaces") << "  What's   due today in\tVandrel  !" << tasksToday;
        QTest::newRow("space before the mark") << "Vandrel tasks ?" << tasksToday;
        QTest::newRow("the open phrase") << "what tasks do I have in Vandrel." << tasksToday;
        // This text could match both the day shortcut and the later "Today" shortcut. The day
        // shortcut comes first, so its invocation is expected.
        QTest::newRow("first match wins: today through the day shortcut")
            << "What's on today in Vandrel" << day(DayChoice::Today);
        // Phrases only match with the application name present.
        QTest::newRow("no application name") << "What's next" << std::optional<Invocation>();
        QTest::newRow("hello") << "hello" << std::optional<Invocation>();
        // Only one trailing mark is dropped, and extra words or an unknown day name give no match.
        QTest::newRow("two marks") << "Vandrel today??" << std::optional<Invocation>();
        QTest::newRow("more words") << "Vandrel today please" << std::optional<Invocation>();
        QTest::newRow("a day that is no choice") << "What's on someday in Vandrel" << std::optional<Invocation>();
    }

    void match()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<Invocation>, invocation);
        QCOMPARE(matchPhrase(text, app), invocation);
    }

    void listText()
    {
        // Each title sits on its own line, with its phrases below it indented by two spaces.
        const QStringList lines = phraseListText(app).split('\n');
        QCOMPARE(lines.mid(0, 6), (QStringList{"Next Class", "  What's my next class in Vandrel", "  Next class in Vandrel",
                                               "  What's next in Vandrel", "  Vandrel next class", "Tasks Today"}));
        QVERIFY(lines.contains("  What's on Sunday in Vandrel"));
        // "Today" appears exactly once as an unindented line, the title of the last shortcut; its
        // phrases are all indented.
        QCOMPARE(lines.count(QStringLiteral("Today")), 1);
    }

    // includeTasks is true unless --no-tasks comes before the intent name. Placed after the name,
    // it is a usage error, and "ask" does not accept it at all. "ask" allows options on both sides
    // of the question, and "--" ends options, so "--list" becomes question text and fails to
    // match. A blank question is a usage error, not a failed match.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Command::Action>("action");
        QTest::addColumn<std::optional<Invocation>>("invocation");
        QTest::addColumn<bool>("includeTasks");
        using A = Command::Action;
        const std::optional<Invocation> none;
        QTest::newRow("tasks-today") << QStringList{"intent", "tasks-today"} << A::Run << tasksToday << true;
        QTest::newRow("next-class") << QStringList{"intent", "next-class"} << A::Run << nextClass << true;
        QTest::newRow("next-class --no-tasks") << QStringList{"intent", "--no-tasks", "next-class"} << A::Run << nextClass
                                               << false;
        QTest::newRow("day-schedule defaults to today")
            << QStringList{"intent", "day-schedule"} << A::Run << day(DayChoice::Today) << true;
        QTest::newRow("day-schedule sunday") << QStringList{"intent", "day-schedule", "sunday"} << A::Run
                                             << day(DayChoice::Sunday) << true;
        QTest::newRow("day-schedule someday") << QStringList{"intent", "day-schedule", "someday"} << A::Usage << none
                                              << true;
        QTest::newRow("bogus") << QStringList{"intent", "bogus"} << A::Usage << none << true;
        QTest::newRow("no intent") << QStringList{"intent"} << A::Usage << none << true;
        QTest::newRow("unknown option") << QStringList{"intent", "tasks-today", "--loud"} << A::Usage << none << true;
        QTest::newRow("--no-tasks elsewhere") << QStringList{"intent", "tasks-today", "--no-tasks"} << A::Usage << none
                                              << true;
        QTest::newRow("bad --now") << QStringList{"intent", "tasks-today", "--now", "monday"} << A::Usage << none << true;
        QTest::newRow("--now without a value") << QStringList{"intent", "tasks-today", "--now"} << A::Usage << none
                                               << true;
        QTest::newRow("--help") << QStringList{"intent", "--help"} << A::Help << none << true;
        QTest::newRow("ask") << QStringList{"ask", "Vandrel", "tomorrow"} << A::Run << day(DayChoice::Tomorrow) << true;
        QTest::newRow("ask, options around") << QStringList{"ask", "--speak", "What's next in Vandrel", "--now",
                                                            "2025-09-08T08:30:00Z"}
                                             << A::Run << nextClass << true;
        QTest::newRow("ask --list") << QStringList{"ask", "--list"} << A::ListPhrases << none << true;
        QTest::newRow("ask hello") << QStringList{"ask", "hello"} << A::NoMatch << none << true;
        QTest::newRow("ask nothing") << QStringList{"ask"} << A::Usage << none << true;
        QTest::newRow("ask white space") << QStringList{"ask", " \t "} << A::Usage << none << true;
        QTest::newRow("ask --no-tasks") << QStringList{"ask", "--no-tasks", "Vandrel today"} << A::Usage << none << true;
        QTest::newRow("a question after --") << QStringList{"ask", "--", "--list"} << A::NoMatch << none << true;
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Command::Action, action);
        QFETCH(std::optional<Invocation>, invocation);
        QFETCH(bool, includeTasks);
        const Command command = parseCommand(arguments, app);
        QCOMPARE(command.action, action);
        // Rows that expect no invocation leave command.invocation unchecked.
        if (invocation)
            QCOMPARE(command.invocation, *invocation);
        QCOMPARE(command.includeTasks, includeTasks);
        // Usage messages must be a single line starting with the program prefix.
        if (action == Command::Action::Usage) {
            QVERIFY(command.message.startsWith("vandrel: "));
            QVERIFY(!command.message.contains('\n'));
        }
    }

    void now_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QDateTime>("now");
        // The Z form and the +02:00 form name the same instant: 10:30 at +02:00 is 08:30 UTC. A
        // value without a zone stays in local time.
        QTest::newRow("UTC") << "2025-09-08T08:30:00Z" << QDateTime(QDate(2025, 9, 8), QTime(8, 30), Qt::UTC);
        QTest::newRow("offset") << "2025-09-08T10:30:00+02:00" << QDateTime(QDate(2025, 9, 8), QTime(8, 30), Qt::UTC);
        QTest::newRow("local") << "2025-09-08T08:30" << QDateTime(QDate(2025, 9, 8), QTime(8, 30), Qt::LocalTime);
    }

    void now()
    {
        QFETCH(QString, value);
        QFETCH(QDateTime, now);
        // Uses the "--now=value" form, while parse_data passes the value as a separate argument.
        const Command command = parseCommand({"intent", "tasks-today", "--now=" + value}, app);
        QVERIFY(command.now);
        QCOMPARE(*command.now, now);
    }

    void dayScheduleUsageNamesTheNineValues()
    {
        const Command command = parseCommand({"intent", "day-schedule", "someday"}, app);
        // A bad day choice must list all nine accepted values, in this order.
        QVERIFY(command.message.contains("today|tomorrow|monday|tuesday|wednesday|thursday|friday|saturday|sunday"));
    }
};

QTEST_GUILESS_MAIN(TestPhrases)
#include "test_phrases.moc"
