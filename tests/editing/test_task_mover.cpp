// A Google Task turned into coursework: the kind found in its title, the
// event it becomes, and the requests with their failures, against the
// loopback stand-in.
#include "EditingTestSupport.h"

#include "common/NetTestSupport.h"
#include "common/TestEnvironment.h"

#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/editing/TaskMover.h"

#include <QJsonDocument>
#include <QTest>

using namespace vandrel;
using editingtest::at;
using editingtest::object;

namespace {

// Tests TaskMover's pure body building and its requests made through move. conversionBody and kind
// are checked directly on task-shaped CalendarEvents: colour from the title's kind, the mark and
// colour for completed tasks, widened times, and trimmed notes. The move tests each load a task
// list into m_google, run move to completion with nettest::run, then read the recorded requests
// and the stored task. Failures come back as TaskMover::MoveError or AuthError, read with
// nettest::errorAs.
const QTimeZone berlin("Europe/Berlin");

// Builds a CalendarEvent flagged as a Google task in list "list1" with task id "t1", times kept in
// UTC. Those ids match the ones loadOneTask stores, so move's requests land on
// /tasks/v1/lists/list1/tasks/t1.
CalendarEvent task(const QString &title, const QDateTime &start, const QDateTime &end, bool allDay = false)
{
    CalendarEvent item(QStringLiteral("task-t1"), title, std::nullopt, start.toUTC(), end.toUTC(), allDay);
    item.googleTask = true;
    item.taskListID = QStringLiteral("list1");
    item.apiTaskID = QStringLiteral("t1");
    return item;
}

// A timed task from 9:00 to 9:30 Berlin time, when Berlin is at +01:00, which is why dates_data
// expects that offset in the body.
CalendarEvent dueTask(const QString &title)
{
    return task(title, at(berlin, 2025, 3, 20, 9), at(berlin, 2025, 3, 20, 9, 30));
}

QString colourOf(const QJsonObject &body)
{
    return body.contains(u"colorId") ? body.value(u"colorId").toString() : QStringLiteral("<none>");
}

} // namespace

class TestTaskMover : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private:
    // Recreated by init before each test function and destroyed by cleanup, so loaded tasks,
    // failing or stalled routes and recorded requests never carry over between tests.
    std::unique_ptr<editingtest::StandIn> m_google;

    // Stores one list "list1" holding task "t1" titled Essay, due one day after today. It returns
    // false when loading fails, which every caller checks with QVERIFY.
    bool loadOneTask()
    {
        return m_google->load({}, {object("{'id': 'list1', 'title': 'My Tasks', 'tasks': [{'id': 't1', 'title': "
                                          "'Essay', 'due': {'daysFromToday': 1}}]}")});
    }

    // Each recorded request becomes "METHOD path" in the order sent, so a test can compare the
    // whole sequence at once.
    QStringList sentRequests() const
    {
        QStringList sent;
        for (const auto &request : m_google->fake().requests())
            sent.append(QString::fromLatin1(request.method + ' ' + request.rawPath));
        return sent;
    }

    // True only when the fake still holds t1 and neither its "_deleted" nor its "deleted" field is
    // true. An empty object means the task is absent.
    bool taskStillThere() const
    {
        const QJsonObject stored = m_google->fake().task("list1", "t1");
        return !stored.isEmpty() && !stored.value(u"_deleted").toBool() && !stored.value(u"deleted").toBool();
    }

private Q_SLOTS:
    void init() { m_google = std::make_unique<editingtest::StandIn>(); }
    void cleanup() { m_google.reset(); }

    // Kinds match at a word start: "Example" counts as exam, and a hyphen starts a word as in
    // "pre-test". "Contest" finds nothing because a letter comes before "test". "Quiz 3 and
    // reading" takes the quiz colour, since reading on its own gives none.
    void colourFromTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("colour");
        QTest::newRow("quiz before reading") << "Quiz 3 and reading" << "11";
        QTest::newRow("exam begins a word") << "Example questions" << "11";
        QTest::newRow("a hyphen is a boundary") << "pre-test" << "11";
        QTest::newRow("no boundary before test") << "Contest" << "<none>";
        QTest::newRow("reading has no colour") << "Reading ch. 4" << "<none>";
        QTest::newRow("nothing found") << "Practice" << "<none>";
        QTest::newRow("assignment") << "assignment 2" << "9";
        QTest::newRow("jury") << "Jury prep" << "2";
        QTest::newRow("performance") << "Performances" << "6";
        QTest::newRow("presentation") << "group presentation" << "7";
    }

    void colourFromTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, colour);
        QCOMPARE(colourOf(TaskMover::conversionBody(dueTask(title))), colour);
    }

    // When a title names several kinds, quiz wins over reading and exam over test. A title naming
    // none gives nullopt.
    void kindSearchOrder()
    {
        QCOMPARE(TaskMover::kind("Quiz 3 and reading"), CourseworkKind::quiz);
        QCOMPARE(TaskMover::kind("Exam and test"), CourseworkKind::exam);
        QCOMPARE(TaskMover::kind("Reading ch. 4"), CourseworkKind::reading);
        QCOMPARE(TaskMover::kind("None of these"), std::nullopt);
    }

    // A check mark is put in front once. A title that already starts with the heavy mark U+2714
    // keeps it, and a title naming a kind is still marked.
    void completedTasks_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("summary");
        QTest::newRow("mark added") << "Essay" << "\u2713 Essay";
        QTest::newRow("heavy mark kept") << "\u2714 Essay" << "\u2714 Essay";
        QTest::newRow("a kind does not win over closed") << "Quiz 2" << "\u2713 Quiz 2";
    }

    // Every completed item gets colorId 8 and transparency "transparent", whatever kind its title
    // names.
    void completedTasks()
    {
        QFETCH(QString, title);
        QFETCH(QString, summary);
        CalendarEvent item = dueTask(title);
        item.completed = true;
        const QJsonObject body = TaskMover::conversionBody(item);
        QCOMPARE(body.value(u"summary").toString(), summary);
        QCOMPARE(colourOf(body), "8");
        QCOMPARE(body.value(u"transparency").toString(), "transparent");
    }

    // A timed task shorter than thirty minutes, or one ending before it starts, ends thirty
    // minutes after its start; two hours stay two hours. An all-day span from the 20th to the 23rd
    // becomes the single day 20th to 21st.
    void dates_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");

        QTest::newRow("a due task keeps its half hour")
            << dueTask("Essay") << "2025-03-20T09:00:00+01:00" << "2025-03-20T09:30:00+01:00";
        QTest::newRow("ten minutes become thirty")
            << task("Essay", at(berlin, 2025, 3, 20, 9), at(berlin, 2025, 3, 20, 9, 10)) << "2025-03-20T09:00:00+01:00"
            << "2025-03-20T09:30:00+01:00";
        QTest::newRow("an end before the start too")
            << task("Essay", at(berlin, 2025, 3, 20, 9), at(berlin, 2025, 3, 20, 8)) << "2025-03-20T09:00:00+01:00"
            << "2025-03-20T09:30:00+01:00";
        QTest::newRow("two hours are kept")
            << task("Essay", at(berlin, 2025, 3, 20, 9), at(berlin, 2025, 3, 20, 11)) << "2025-03-20T09:00:00+01:00"
            << "2025-03-20T11:00:00+01:00";
        QTest::newRow("three all-day days become the first")
            << task("Essay", at(berlin, 2025, 3, 20), at(berlin, 2025, 3, 23), true) << "2025-03-20" << "2025-03-21";
    }

    // The body keeps all-day times under "date" and timed ones under "dateTime", so text picks the
    // key by item.isAllDay.
    void dates()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(QString, start);
        QFETCH(QString, end);
        const QJsonObject body = TaskMover::conversionBody(item);
        const auto text = [&](const char *key) {
            const QJsonObject time = body.value(QLatin1String(key)).toObject();
            return item.isAllDay ? time.value(u"date").toString() : time.value(u"dateTime").toString();
        };
        QCOMPARE(text("start"), start);
        QCOMPARE(text("end"), end);
    }

    // Notes made only of whitespace leave out description entirely. Other notes are trimmed at
    // both ends with their HTML kept, while location is passed on untrimmed and dropped when
    // unset.
    void notesAndPlace()
    {
        CalendarEvent item = dueTask("Essay");
        item.notes = QStringLiteral(" \n\t ");
        item.location = QStringLiteral(" Library ");
        QJsonObject body = TaskMover::conversionBody(item);
        QVERIFY(!body.contains(u"description"));
        QCOMPARE(body.value(u"location").toString(), " Library ");

        item.notes = QStringLiteral("\n <b>Outline</b> first \n");
        item.location.reset();
        body = TaskMover::conversionBody(item);
        QCOMPARE(body.value(u"description").toString(), "<b>Outline</b> first");
        QVERIFY(!body.contains(u"location"));
    }

    // --- against the stand-in ---

    void moves()
    {
        QVERIFY(loadOneTask());
        const auto outcome = nettest::run(TaskMover::move(dueTask("Quiz 3 and reading")));
        QVERIFY(outcome.value);
        // The event is found by the id move returned. It is transparent even though the task was
        // not completed.
        const QJsonObject created = m_google->event(*outcome.value);
        QCOMPARE(created.value(u"summary").toString(), "Quiz 3 and reading");
        QCOMPARE(created.value(u"colorId").toString(), "11");
        QCOMPARE(created.value(u"transparency").toString(), "transparent");
        // After a successful move the task is gone from the fake: it was converted, not copied.
        QVERIFY(!taskStillThere());

        // One token serves every request; they go one after the other, the
        // task read before anything is made.
        QCOMPARE(sentRequests(), QStringList({"POST /token", "GET /tasks/v1/lists/list1/tasks/t1",
                                              "POST /calendar/v3/calendars/primary/events",
                                              "DELETE /tasks/v1/lists/list1/tasks/t1"}));
    }

    // A task no longer at Google (converted from another window or device,
    // or deleted) makes nothing.
    void aTaskGoneMakesNothing_data()
    {
        QTest::addColumn<int>("gone"); // how Google answers for it: 404, 410, or 200 marked deleted
        QTest::newRow("not found") << 404;
        QTest::newRow("gone") << 410;
        QTest::newRow("marked deleted") << 200;
    }

    // For 404 and 410 a first move converts and deletes the task, and the fake then answers reads
    // of it with that status. clearRequests empties the log so the final checks see only the
    // second move. For 200 the task is loaded already flagged deleted.
    void aTaskGoneMakesNothing()
    {
        QFETCH(int, gone);
        if (gone == 200) {
            QVERIFY(m_google->load({}, {object("{'id': 'list1', 'title': 'My Tasks', 'tasks': [{'id': 't1', "
                                               "'title': 'Essay', 'deleted': true}]}")}));
        } else {
            QVERIFY(loadOneTask());
            fakegoogle::Options options = m_google->fake().options();
            options.deletedTaskStatus = gone;
            m_google->fake().setOptions(options);
            QVERIFY(nettest::run(TaskMover::move(dueTask("Essay"))).value);
            m_google->fake().clearRequests();
        }
        const auto outcome = nettest::run(TaskMover::move(dueTask("Essay")));
        const auto error = nettest::errorAs<TaskMover::MoveError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->kind(), TaskMover::MoveError::Kind::taskGone);
        // With no POST and no DELETE logged, the move stopped after reading the task and created
        // and deleted nothing.
        QVERIFY(m_google->requests("POST").isEmpty());
        QVERIFY(m_google->requests("DELETE").isEmpty());
    }

    // The task cannot be read (the tasks scope refused): nothing is made,
    // and the error is Google's.
    void anUnreadableTaskMakesNothing()
    {
        QVERIFY(loadOneTask());
        // The read of the task answers 403 with an empty JSON body. That status comes back inside
        // an AuthError and the task is left in place.
        m_google->fake().failRoute("GET", "/tasks/v1/lists/list1/tasks/t1", 403, "{}");
        const auto outcome = nettest::run(TaskMover::move(dueTask("Essay")));
        const auto error = nettest::errorAs<AuthError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->status(), 403);
        QVERIFY(m_google->requests("POST").isEmpty());
        QVERIFY(taskStillThere());
    }

    // Two conversions of one task started side by side in one process: the
    // second waits for the first, then finds the task gone.
    void twoConversionsSideBySideMakeOneEvent()
    {
        QVERIFY(loadOneTask());
        // The events insert is held back so the first move is still in flight when the second
        // starts. Both tasks are made before either is awaited.
        m_google->fake().stallRoute("POST", "/calendar/v3/calendars/primary/events", 1, 300);
        QCoro::Task<nettest::Outcome<QString>> first = nettest::captured(TaskMover::move(dueTask("Essay")));
        QCoro::Task<nettest::Outcome<QString>> second = nettest::captured(TaskMover::move(dueTask("Essay")));
        const nettest::Outcome<QString> made = QCoro::waitFor(std::move(first));
        const nettest::Outcome<QString> again = QCoro::waitFor(std::move(second));
        QVERIFY(made.value);
        const auto error = nettest::errorAs<TaskMover::MoveError>(again.error);
        QVERIFY(error);
        QCOMPARE(error->kind(), TaskMover::MoveError::Kind::taskGone);
        // Only one insert reached the fake, so the second move found the task gone without
        // posting.
        QCOMPARE(m_google->requests("POST").size(), 1);
    }

    void notATaskBeforeAnyRequest_data()
    {
        QTest::addColumn<bool>("withList");
        QTest::addColumn<bool>("withTask");
        QTest::newRow("no list") << false << true;
        QTest::newRow("no task identifier") << true << false;
    }

    // With either id reset, move fails with notATask and the request log stays empty, so not even
    // a token is fetched.
    void notATaskBeforeAnyRequest()
    {
        QFETCH(bool, withList);
        QFETCH(bool, withTask);
        QVERIFY(loadOneTask());
        CalendarEvent item = dueTask("Essay");
        if (!withList)
            item.taskListID.reset();
        if (!withTask)
            item.apiTaskID.reset();
        const auto outcome = nettest::run(TaskMover::move(item));
        const auto error = nettest::errorAs<TaskMover::MoveError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->kind(), TaskMover::MoveError::Kind::notATask);
        QVERIFY(m_google->fake().requests().isEmpty());
    }

    void aFailedInsertKeepsTheTask()
    {
        QVERIFY(loadOneTask());
        // A server error on the insert also arrives as an AuthError with its status. The task is
        // not deleted, so nothing is lost.
        m_google->fake().failRoute("POST", "/calendar/v3/calendars/primary/events", 500, "{}");
        const auto outcome = nettest::run(TaskMover::move(dueTask("Essay")));
        const auto error = nettest::errorAs<AuthError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->status(), 500);
        QVERIFY(m_google->requests("DELETE").isEmpty());
        QVERIFY(taskStillThere());
    }

    // When the deletion fails after the insert, taskNotDeleted carries newId, an event that
    // exists. Both the event and the task then remain.
    void aFailedDeletionNamesTheNewEvent()
    {
        QVERIFY(loadOneTask());
        m_google->fake().failRoute("DELETE", "/tasks/v1/lists/list1/tasks/t1", 500, "{}");
        const auto outcome = nettest::run(TaskMover::move(dueTask("Essay")));
        const auto error = nettest::errorAs<TaskMover::MoveError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->kind(), TaskMover::MoveError::Kind::taskNotDeleted);
        QVERIFY(!m_google->event(error->newId()).isEmpty());
        QVERIFY(taskStillThere());
    }

    // After signOut, move fails with NotSignedIn before sending any request, the token request
    // included.
    void aMissingSignInSendsNothing()
    {
        QVERIFY(loadOneTask());
        m_google->signOut();
        const auto outcome = nettest::run(TaskMover::move(dueTask("Essay")));
        const auto error = nettest::errorAs<AuthError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->kind(), AuthError::Kind::NotSignedIn);
        QVERIFY(m_google->fake().requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTaskMover)
#include "test_task_mover.moc"
