/*
 * Checks title parsing on CalendarEvent and the free functions beside it: cleaning the task word
 * and whitespace, finding and normalising course codes, labelling assessments, and deciding which
 * class a task appears inside. The attachment rows build small lists of classes and free tasks
 * around one start time. Each row compares both the per-item methods and a prebuilt TopicTaskIndex
 * with the expected host. The final test runs the index against the plain definitions on large
 * generated samples, so the two must agree item by item.
 */
#include "common/SampleItems.h"
#include "common/TestEnvironment.h"

#include "Vandrel/data/model/TitleParsing.h"

#include <QTest>

using namespace vandrel;
using testing_support::idsOf;
using testing_support::local;

namespace {

// Fixes the id and a 10:00–11:00 timed slot, so only the title varies.
CalendarEvent titled(const QString &title)
{
    return CalendarEvent(QStringLiteral("x"), title, std::nullopt, local(2026, 3, 9, 10), local(2026, 3, 9, 11), false);
}

// Builds a busy timed item ending minutes later; for example, 90 gives an end 5400 seconds after
// start.
CalendarEvent classAt(const QString &id, const QString &title, QDateTime start, int minutes = 60)
{
    return CalendarEvent(id, title, std::nullopt, start, start.addSecs(minutes * 60), false);
}

// Setting isFree makes the item a task; its length is always 30 minutes.
CalendarEvent taskAt(const QString &id, const QString &title, QDateTime start)
{
    CalendarEvent e(id, title, std::nullopt, start, start.addSecs(1800), false);
    e.isFree = true;
    return e;
}

} // namespace

class TestTitles : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private slots:
    // Rows expect the leading task word to be dropped with the separators after it, and runs of
    // any Unicode whitespace to collapse to one space and be trimmed.
    void cleanTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("clean");
        QTest::newRow("task word and separators") << "  Task:  -  Read   chapter 2 " << "Read chapter 2";
        // A title that is only the task word, with or without a colon, is kept as written rather
        // than cleaned to nothing.
        QTest::newRow("task alone") << "TASK" << "TASK";
        QTest::newRow("task and colon alone") << "Task:" << "Task:";
        // The task word is removed only as a whole word, so Taskforce and Tasks stay intact.
        QTest::newRow("taskforce keeps its word") << "Taskforce meeting" << "Taskforce meeting";
        QTest::newRow("tasks keeps its word") << "Tasks for week 3" << "Tasks for week 3";
        QTest::newRow("task colon") << "Task: read ch. 2" << "read ch. 2";
        QTest::newRow("task hyphen") << "task-essay" << "essay";
        QTest::newRow("task then tab") << "Task\tessay" << "essay";
        QTest::newRow("Unicode spaces collapse") << "Lab\u00a0\u2003 2\n" << "Lab 2";
        QTest::newRow("plain") << "Lecture" << "Lecture";
    }

    void cleanTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, clean);
        QCOMPARE(titled(title).cleanTitle(), clean);
    }

    // An empty code means no match is expected. Otherwise code has its separators removed and rest
    // is the text after the code and its separator.
    void leadingCourseCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rest");
        // A code with nothing after it yields no match at all.
        QTest::newRow("code alone") << "CS101" << "" << "";
        QTest::newRow("colon") << "CS101: Lab 2" << "CS101" << "Lab 2";
        // Seven letters before the digits are too many for a code.
        QTest::newRow("seven letters") << "ABCDEFG 101 notes" << "" << "";
        // An en dash and a trailing letter are accepted; the dash is dropped from the code.
        QTest::newRow("en dash") << "MATH\u20132410A - Quiz" << "MATH2410A" << "Quiz";
        QTest::newRow("hyphen") << "MUSC-424 Reading: Ch. 1" << "MUSC424" << "Reading: Ch. 1";
        // Arabic-Indic digits count as digits and stay unconverted in the code.
        QTest::newRow("Arabic-Indic digits") << "CS\u0661\u0660\u0661 Lab" << "CS\u0661\u0660\u0661" << "Lab";
        QTest::newRow("not at the start") << "Lab CS101" << "" << "";
    }

    void leadingCourseCode()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QFETCH(QString, rest);
        const auto found = vandrel::leadingCourseCode(text);
        QCOMPARE(found.has_value(), !code.isEmpty());
        if (found) {
            QCOMPARE(found->code, code);
            QCOMPARE(found->rest, rest);
        }
    }

    // Rows expect every code anywhere in the text, in order, with duplicates kept, letters
    // upper-cased and inner spaces removed, for example MA 20 becoming MA20.
    void allCourseCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("two codes") << "Joint CS101/MA 20 review" << QStringList{"CS101", "MA20"};
        QTest::newRow("seven letters") << "ABCDEFG101" << QStringList{};
        QTest::newRow("twice") << "cs101 and CS101" << QStringList{"CS101", "CS101"};
        QTest::newRow("in parentheses") << "Ethnomusicology (MUSC-424)" << QStringList{"MUSC424"};
        QTest::newRow("empty") << "" << QStringList{};
        // A code glued to a preceding digit is not found.
        QTest::newRow("glued to a digit") << "2CS101" << QStringList{};
    }

    void allCourseCodes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        QCOMPARE(vandrel::allCourseCodes(text), codes);
    }

    // Rows expect upper-casing and removal of everything but letters and digits; accents stay, and
    // the full case mapping turns sharp s into SS.
    void normalizeCourseCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("name and code") << "Ethnomusicology (MUSC-424)" << "ETHNOMUSICOLOGYMUSC424";
        QTest::newRow("lower case") << "mus 101a" << "MUS101A";
        QTest::newRow("accents stay") << "caf\u00e9 1" << "CAF\u00c91";
        QTest::newRow("sharp s") << "stra\u00dfe" << "STRASSE";
    }

    void normalizeCourseCode()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(vandrel::normalizeCourseCode(text), code);
    }

    // kind and assessmentTitle describe the expected assessment() result, empty when none is
    // expected; label is always the expected taskLabel.
    void labels_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("assessmentTitle");
        QTest::addColumn<QString>("label");
        QTest::newRow("quiz") << "Quiz: Chapter 3" << "QUIZ" << "Chapter 3" << "QUIZ:";
        // The assessment title keeps the course code and drops only the keyword and its colon.
        QTest::newRow("code before quiz") << "MUSC-424 Quiz: Ch. 1" << "QUIZ" << "MUSC-424 Ch. 1" << "QUIZ:";
        // A space is inserted after the code's colon once the keyword between is removed.
        QTest::newRow("space added after the code") << "CS101:Quiz: Unit 3" << "QUIZ" << "CS101: Unit 3" << "QUIZ:";
        // Letters after the keyword are allowed, so Midterms counts as MIDTERM.
        QTest::newRow("letters after the keyword") << "Midterms: week 8" << "MIDTERM" << "week 8" << "MIDTERM:";
        // With two words before the colon there is no assessment, but the label still comes from
        // the keyword exam.
        QTest::newRow("word before the colon") << "Midterm exam: room 4" << "" << "" << "EXAM:";
        QTest::newRow("review") << "Performance review: notes" << "" << "" << "PERFORMANCE:";
        QTest::newRow("no assessment") << "MUSC-424 Reading: Ch. 1" << "" << "" << "TASK:";
        // A keyword with nothing after the colon gives no assessment but still gives its label.
        QTest::newRow("empty remainder") << "Quiz:" << "" << "" << "QUIZ:";
        QTest::newRow("lower case keyword") << "exam: final" << "EXAM" << "final" << "EXAM:";
        QTest::newRow("word search") << "Final exam review" << "" << "" << "EXAM:";
        QTest::newRow("plural") << "Tests due" << "" << "" << "TEST:";
        // A keyword inside a longer word, as in Pretest and Contest, does not count, though Tests
        // does.
        QTest::newRow("inside a word") << "Pretest" << "" << "" << "TASK:";
        QTest::newRow("contest") << "Contest" << "" << "" << "TASK:";
        QTest::newRow("exam wins over quiz") << "Quiz and exam" << "" << "" << "EXAM:";
        // The leading task word is stripped before the keyword is looked for.
        QTest::newRow("task word, then quiz") << "Task: Quiz: unit 2" << "QUIZ" << "unit 2" << "QUIZ:";
    }

    void labels()
    {
        QFETCH(QString, title);
        QFETCH(QString, kind);
        QFETCH(QString, assessmentTitle);
        QFETCH(QString, label);
        const CalendarEvent e = titled(title);
        const auto found = e.assessment();
        QCOMPARE(found.has_value(), !kind.isEmpty());
        if (found) {
            QCOMPARE(found->kind, kind);
            QCOMPARE(found->title, assessmentTitle);
        }
        QCOMPARE(e.taskLabel(), label);
    }

    // A title labels alike in its composed and decomposed forms: an
    // accent written as a combining mark is part of its word.
    void labelsUnderCanonicalEquivalence_data()
    {
        QTest::addColumn<QString>("composed");
        QTest::addColumn<QString>("decomposed");
        QTest::addColumn<QString>("label");
        // The accented E joins the following letters into one word, so exam no longer starts a
        // word and the label falls back to TASK:.
        QTest::newRow("accented letter before the keyword")
            << QStringLiteral("\u00c9exam review") << QStringLiteral("E\u0301exam review") << "TASK:";
        QTest::newRow("accented word before the keyword")
            << QStringLiteral("Caf\u00e9 exam") << QStringLiteral("Cafe\u0301 exam") << "EXAM:";
        QTest::newRow("two marks before the keyword")
            << QStringLiteral("\u1ec7quiz") << QStringLiteral("e\u0323\u0302quiz") << "TASK:";
        // The mark changes the keyword's last letter, so the keyword is gone.
        QTest::newRow("a mark on the keyword's last letter")
            << QStringLiteral("Exa\u1e3f review") << QStringLiteral("Exam\u0301 review") << "TASK:";
        QTest::newRow("a mark with no composed form")
            << QStringLiteral("x\u0301test") << QStringLiteral("x\u0301test") << "TASK:";
    }

    // The first two comparisons check that the row itself is right: composed is already NFC and
    // decomposed normalises to it. Any label difference then comes from the code, not the data.
    void labelsUnderCanonicalEquivalence()
    {
        QFETCH(QString, composed);
        QFETCH(QString, decomposed);
        QCOMPARE(composed.normalized(QString::NormalizationForm_C), composed);
        QCOMPARE(decomposed.normalized(QString::NormalizationForm_C), composed);
        QTEST(titled(composed).taskLabel(), "label");
        QTEST(titled(decomposed).taskLabel(), "label");
    }

    // Rows expect a task shown in a class of the same course to lose its leading code, an
    // assessment to show only its assessment title, and another course's task to stay as written.
    void titleInClass_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("shown");
        QTest::newRow("code dropped") << "MUSC-424 Reading: Ch. 1" << "Ethnomusicology (MUSC-424)" << "Reading: Ch. 1";
        QTest::newRow("assessment text") << "CS101 Quiz: Unit 3" << "CS101 Lecture" << "Unit 3";
        QTest::newRow("other course") << "CS102 Reading" << "CS101 Lecture" << "CS102 Reading";
    }

    void titleInClass()
    {
        QFETCH(QString, task);
        QFETCH(QString, cls);
        QFETCH(QString, shown);
        QCOMPARE(titled(task).titleInClass(titled(cls)), shown);
    }

    // Every item starts at 10:00 unless a row says otherwise; task names the task's id and host
    // the class expected to show it.
    void attachment_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("host"); // empty: shown inside no class

        const QDateTime ten = local(2026, 3, 9, 10);
        // lecture ends at 11:00, before lab at 11:30, so it comes first in the standard order and
        // hosts the task.
        QTest::newRow("first class in the standard order")
            << QList<CalendarEvent>{classAt("lab", "CS101 Lab", ten, 90), taskAt("t", "CS101 Quiz: Unit 3", ten),
                                    classAt("lecture", "CS101 Lecture", ten, 60)}
            << "t" << "lecture";
        // Both end at 11:00, so the titles decide and Lab sorts before Lecture.
        QTest::newRow("same end: title decides")
            << QList<CalendarEvent>{classAt("lecture", "CS101 Lecture", ten), classAt("lab", "CS101 Lab", ten),
                                    taskAt("t", "CS101 Quiz: Unit 3", ten)}
            << "t" << "lab";
        CalendarEvent localClass = classAt("local", "CS101 Lecture", ten);
        localClass.appleCalendar = true;
        localClass.calendarName = "Work";
        // A class with appleCalendar set and a calendar name hosts nothing.
        QTest::newRow("only a class of this computer")
            << QList<CalendarEvent>{localClass, taskAt("t", "CS101 Reading", ten)} << "t" << "";
        QTest::newRow("starts five minutes later")
            << QList<CalendarEvent>{classAt("c", "CS101 Lecture", ten.addSecs(300)), taskAt("t", "CS101 Reading", ten)}
            << "t" << "";
        CalendarEvent dayTask(QStringLiteral("t"), QStringLiteral("CS101 Reading"), std::nullopt, local(2026, 3, 9),
                              local(2026, 3, 10), true);
        QTest::newRow("all-day task")
            << QList<CalendarEvent>{classAt("c", "CS101 Lecture", local(2026, 3, 9)), dayTask} << "t" << "";
        CalendarEvent googleTask = classAt("g", "CS101 Lecture", ten);
        googleTask.googleTask = true;
        QTest::newRow("a Google Task hosts nothing")
            << QList<CalendarEvent>{googleTask, taskAt("t", "CS101 Reading", ten)} << "t" << "";
        QTest::newRow("match by any code of the class")
            << QList<CalendarEvent>{classAt("c", "Joint lecture CS101/MA 20", ten), taskAt("t", "Read MA20 notes", ten)}
            << "t" << "c";
        QTest::newRow("other course")
            << QList<CalendarEvent>{classAt("c", "CS101 Lecture", ten), taskAt("t", "HIST210 Essay", ten)} << "t" << "";
        // Both classes share a title, so the earlier end decides: short, which ends at 11:00.
        QTest::newRow("same title: the earlier in the standard order")
            << QList<CalendarEvent>{classAt("long", "CS101 Lecture", ten, 90), taskAt("t", "CS101 Reading", ten),
                                    classAt("short", "CS101 Lecture", ten, 60)}
            << "t" << "short";
        // The HIST210 class comes first in the order but belongs to another course, so it is
        // skipped.
        QTest::newRow("same title after another course's class")
            << QList<CalendarEvent>{classAt("a", "HIST210 Lecture", ten, 30), classAt("long", "CS101 Lecture", ten, 90),
                                    classAt("short", "CS101 Lecture", ten, 60), taskAt("t", "CS101 Reading", ten)}
            << "t" << "short";
    }

    // Checks every item, not only the task: only the task may be attached, and only the host may
    // list it. The plain methods and the index must both say so.
    void attachment()
    {
        QFETCH(QList<CalendarEvent>, items);
        QFETCH(QString, task);
        QFETCH(QString, host);
        const TopicTaskIndex index(items);
        for (const auto &item : items) {
            const bool isTheTask = item.id == task;
            QCOMPARE(item.isAttachedToClass(items), isTheTask && !host.isEmpty());
            QCOMPARE(index.isAttachedToClass(item), isTheTask && !host.isEmpty());
            const QStringList expected = item.id == host ? QStringList{task} : QStringList{};
            QCOMPARE(idsOf(item.topicTasks(items)), expected);
            QCOMPARE(idsOf(index.topicTasks(item)), expected);
        }
    }

    // A class never hosts a task of its own id, even when it comes first.
    void indexSkipsAClassOfTheTasksID_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::addColumn<QString>("host"); // empty: shown inside no class

        const QDateTime ten = local(2026, 3, 9, 10);
        // The class whose id equals the task's sorts first, as it ends at 10:30, but it is passed
        // over for c.
        QTest::newRow("same title: the next class")
            << QList<CalendarEvent>{classAt("t", "CS101 Lecture", ten, 30), classAt("c", "CS101 Lecture", ten, 60),
                                    taskAt("t", "CS101 Reading", ten)}
            << "c";
        QTest::newRow("other title: the next class")
            << QList<CalendarEvent>{classAt("t", "CS101 Lab", ten, 30), classAt("c", "CS101 Lecture", ten, 60),
                                    taskAt("t", "CS101 Reading", ten)}
            << "c";
        // The same two classes given in the other input order must still yield c.
        QTest::newRow("found after the next")
            << QList<CalendarEvent>{classAt("c", "CS101 Lecture", ten, 60), classAt("t", "CS101 Lecture", ten, 30),
                                    taskAt("t", "CS101 Reading", ten)}
            << "c";
        QTest::newRow("no other class")
            << QList<CalendarEvent>{classAt("t", "CS101 Lecture", ten), taskAt("t", "CS101 Reading", ten)} << "";
    }

    void indexSkipsAClassOfTheTasksID()
    {
        QFETCH(QList<CalendarEvent>, items);
        QFETCH(QString, host);
        const TopicTaskIndex index(items);
        // hostOf names the host's id; an absent host reads as the empty string the rows use for
        // none.
        QCOMPARE(index.hostOf(QStringLiteral("t")).value_or(QString()), host);
    }

    // The index must answer exactly as the plain definitions do.
    void indexEqualsDefinitions_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        // Generated items spread over months give the index ordinary, mostly separate time slots.
        QTest::newRow("spread over months") << testing_support::sampleItems(1500, 11);
        // Moving the items into one week crowds many of them onto shared times, which stresses
        // ties between candidate hosts.
        QTest::newRow("crowding one week")
            << testing_support::crowdedIntoWeek(testing_support::sampleItems(1000, 13), QDate(2026, 12, 1));
    }

    void indexEqualsDefinitions()
    {
        QFETCH(QList<CalendarEvent>, items);
        const TopicTaskIndex index(items);
        int attached = 0;
        for (const auto &item : items) {
            const bool plain = item.isAttachedToClass(items);
            QCOMPARE(index.isAttachedToClass(item), plain);
            attached += plain;
            QCOMPARE(index.topicTasks(item), item.topicTasks(items));
        }
        // Requires more than 50 attached tasks, since agreement on results that are all false
        // would prove little.
        QVERIFY2(attached > 50, "the sample should attach tasks");
    }
};

QTEST_GUILESS_MAIN(TestTitles)
#include "test_titles.moc"
