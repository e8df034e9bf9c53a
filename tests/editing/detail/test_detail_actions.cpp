// The detail sheet's delete, close/reopen and convert against the loopback
// stand-in: what each sends, the sentence a failure leaves, what is printed,
// and whether the sheet refreshes the window and closes.
#include "../EditingTestSupport.h"

#include "common/LoggedMessages.h"
#include "common/NetTestSupport.h"
#include "common/TestEnvironment.h"

#include "Vandrel/editing/ui/detail/DetailActionRunner.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace vandrel;
using namespace vandrel::detail;
using editingtest::object;

namespace {

CalendarEvent lecture()
{
    // Tomorrow, one hour long and free, matching ev1 as init loads it ('transparent').
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(1);
    CalendarEvent item(QStringLiteral("ev1"), QStringLiteral("COMP2310 Lecture"), std::nullopt, start,
                       start.addSecs(3600), false);
    item.isFree = true;
    return item;
}

CalendarEvent googleTask()
{
    // Matches task t1 in list1. apiTaskID and taskListID make up the Tasks path
    // /tasks/v1/lists/list1/tasks/t1.
    const QDateTime due = QDateTime::currentDateTimeUtc().addDays(1);
    CalendarEvent item(QStringLiteral("task-t1"), QStringLiteral("Essay"), std::nullopt, due, due.addSecs(1800),
                       false);
    item.googleTask = true;
    item.taskListID = QStringLiteral("list1");
    item.apiTaskID = QStringLiteral("t1");
    return item;
}

// captured wraps the task so an exception lands in Outcome::error; waitFor runs the event loop
// until the task ends.
nettest::Outcome<std::monostate> runTask(QCoro::Task<> task)
{
    return QCoro::waitFor(nettest::captured(std::move(task)));
}

// How a row breaks the fake before the action runs.
enum class Fault { none, forbidden, serverError, signedOut, taskNotDeleted };

} // namespace

// Lets these enums serve as columns in QTest data rows.
Q_DECLARE_METATYPE(ItemChangeKind)
Q_DECLARE_METATYPE(Fault)

class TestDetailActions : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private:
    std::unique_ptr<editingtest::StandIn> m_google;

private Q_SLOTS:
    // Keeps every logged message in testlog::messages, where rows look for a "failed: " line.
    void initTestCase() { qInstallMessageHandler(testlog::remember); }

    void init()
    {
        m_google = std::make_unique<editingtest::StandIn>();
        // ev1 is a transparent lecture tomorrow at 10:00. list1 holds task t1, due tomorrow.
        QVERIFY(m_google->load(
            QJsonArray{object("{'id': 'ev1', 'summary': 'COMP2310 Lecture', 'transparency': 'transparent', "
                              "'start': {'daysFromToday': 1, 'time': '10:00'}, 'durationMinutes': 60}")},
            QJsonArray{object("{'id': 'list1', 'title': 'My Tasks', 'tasks': [{'id': 't1', 'title': 'Essay', "
                              "'due': {'daysFromToday': 1}}]}")}));
        // Forgets what loading logged, so only the action's messages count.
        testlog::messages.clear();
    }

    void cleanup() { m_google.reset(); }

    void actions_data()
    {
        QTest::addColumn<ItemChangeKind>("action");
        QTest::addColumn<bool>("onTask");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("printedPrefix");
        QTest::addColumn<bool>("refreshed");

        const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
        // Columns: the request that must appear in the log, the start of the error sentence, the
        // start of the single printed "failed: " line, and whether the window was refreshed.
        row("delete") << ItemChangeKind::remove << false << Fault::none
                      << "DELETE /calendar/v3/calendars/primary/events/ev1" << "" << "" << true;
        row("delete refused") << ItemChangeKind::remove << false << Fault::forbidden << ""
                              << "The app needs permission to change your calendar. Sign out and sign in again, then "
                                 "try once more."
                              << "" << false;
        // Signed out gives a sentence but prints no "failed: " line.
        row("delete signed out") << ItemChangeKind::remove << false << Fault::signedOut << ""
                                 << "Not signed in to Google." << "" << false;
        // A server error's sentence is only the start; more text follows it, and the failure is
        // also printed.
        row("delete fails") << ItemChangeKind::remove << false << Fault::serverError << ""
                            << "Couldn't delete it from Google Calendar. " << "Delete failed: " << false;
        row("close an event") << ItemChangeKind::toggleDone << false << Fault::none
                              << "PATCH /calendar/v3/calendars/primary/events/ev1" << "" << "" << true;
        row("close a google task") << ItemChangeKind::toggleDone << true << Fault::none
                                   << "PATCH /tasks/v1/lists/list1/tasks/t1" << "" << "" << true;
        row("close refused") << ItemChangeKind::toggleDone << true << Fault::forbidden << ""
                             << "The app needs permission to change your calendar and tasks. Sign out and sign in "
                                "again, then try once more."
                             << "" << false;
        row("close fails") << ItemChangeKind::toggleDone << true << Fault::serverError << ""
                           << "Couldn't update Google Calendar. " << "Close/reopen failed: " << false;
        row("convert") << ItemChangeKind::convert << true << Fault::none << "DELETE /tasks/v1/lists/list1/tasks/t1"
                       << "" << "" << true;
        // The task's DELETE fails after the calendar insert succeeded. The window refreshes, but
        // the error sentence keeps the sheet open.
        row("convert leaves the task")
            << ItemChangeKind::convert << true << Fault::taskNotDeleted << ""
            << "Added to your calendar, but the Google Task couldn't be deleted. Delete it in Google Tasks." << ""
            << true;
        row("convert refused") << ItemChangeKind::convert << true << Fault::forbidden << ""
                               << "Couldn't convert it to coursework. " << "Move failed: " << false;
        // A signed-out convert reads the same as a refused one.
        row("convert signed out") << ItemChangeKind::convert << true << Fault::signedOut << ""
                                  << "Couldn't convert it to coursework. " << "Move failed: " << false;
    }

    void actions()
    {
        QFETCH(ItemChangeKind, action);
        QFETCH(bool, onTask);
        QFETCH(Fault, fault);
        QFETCH(QString, request);
        QFETCH(QString, sentence);
        QFETCH(QString, printedPrefix);
        QFETCH(bool, refreshed);

        // The route the action's change goes to, failed in every method it may use.
        const QString target = action == ItemChangeKind::convert ? QStringLiteral("/calendar/v3/calendars/primary/events")
            : onTask ? QStringLiteral("/tasks/v1/lists/list1/tasks/t1")
                     : QStringLiteral("/calendar/v3/calendars/primary/events/ev1");
        const auto failTarget = [&](int status) {
            // Every method is failed, so whichever request the action makes gets the status.
            for (const QByteArray method : {"DELETE", "PATCH", "POST", "GET"})
                m_google->fake().failRoute(method, target, status, "{}");
        };
        switch (fault) {
        case Fault::forbidden:
            failTarget(403);
            break;
        case Fault::serverError:
            failTarget(500);
            break;
        case Fault::signedOut:
            m_google->signOut();
            break;
        case Fault::taskNotDeleted:
            // Only the task's DELETE fails, so the calendar side of a convert still succeeds.
            m_google->fake().failRoute("DELETE", QStringLiteral("/tasks/v1/lists/list1/tasks/t1"), 500, "{}");
            break;
        case Fault::none:
            break;
        }

        int refreshes = 0;
        // The refresh callback counts how often the runner asks for the window to be refreshed.
        DetailActionRunner runner(onTask ? googleTask() : lecture(), [&refreshes]() -> QCoro::Task<> {
            ++refreshes;
            co_return;
        });
        QSignalSpy closed(&runner, &DetailActionRunner::closeRequested);
        QList<bool> workingSeen;
        // Records working() at every state change. The first record must be true, and the runner
        // must be idle at the end.
        connect(&runner, &DetailActionRunner::stateChanged, this,
                [&] { workingSeen.append(runner.working()); });

        QCoro::Task<> task = action == ItemChangeKind::remove ? runner.deleteItem()
            : action == ItemChangeKind::toggleDone            ? runner.toggleDone()
                                                            : runner.convertTask();
        const auto outcome = runTask(std::move(task));
        // Even failed actions finish without throwing; failures show only through actionError().
        QVERIFY(!outcome.error);

        QVERIFY(!workingSeen.isEmpty() && workingSeen.first());
        QVERIFY(!runner.working());
        QCOMPARE(refreshes, refreshed ? 1 : 0);
        // A row succeeds exactly when it expects no sentence, and then the runner asks once to
        // close.
        const bool succeeded = sentence.isEmpty();
        QCOMPARE(closed.count(), succeeded ? 1 : 0);
        QVERIFY2(sentence.isEmpty() || runner.actionError().value_or(QString()).startsWith(sentence),
                 qPrintable(runner.actionError().value_or(QStringLiteral("<none>"))));
        QCOMPARE(runner.actionError().has_value(), !succeeded);
        const QStringList lines = testlog::messages.filter(QRegularExpression(QStringLiteral("failed: ")));
        if (printedPrefix.isEmpty())
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
        else
            QVERIFY(lines.size() == 1 && lines.first().startsWith(printedPrefix));

        if (!request.isEmpty()) {
            QStringList sent;
            // Rebuilds each logged request as "METHOD path" to find the expected one.
            for (const auto &logged : m_google->fake().requests())
                sent.append(QString::fromLatin1(logged.method + ' ' + logged.rawPath));
            QVERIFY2(sent.contains(request), qPrintable(sent.join('\n')));
        }
    }

    // A closed item is reopened: the mark goes and its old colour comes back.
    void reopenClosedCoursework()
    {
        // A closed quiz: the title has a check mark, colorId is 8, and the colour it had before
        // (5) is kept in a private property.
        QVERIFY(m_google->load(QJsonArray{object(
            "{'id': 'ev1', 'summary': '✓ COMP2310 Quiz', 'transparency': 'transparent', 'colorId': '8', "
            "'extendedProperties': {'private': {'prevColorId': '5'}}, "
            "'start': {'daysFromToday': 1, 'time': '10:00'}, 'durationMinutes': 30}")}));
        CalendarEvent closed = lecture();
        closed.title = QStringLiteral("COMP2310 Quiz");
        closed.completed = true;
        // An empty refresh callback is passed.
        DetailActionRunner runner(closed, {});
        QSignalSpy closedSheet(&runner, &DetailActionRunner::closeRequested);
        QVERIFY(!runTask(runner.toggleDone()).error);
        QCOMPARE(closedSheet.count(), 1);
        const QJsonObject stored = m_google->event(QStringLiteral("ev1"));
        // Reopening strips the mark from the title and restores colorId 5 from prevColorId.
        QCOMPARE(stored.value("summary").toString(), QStringLiteral("COMP2310 Quiz"));
        QCOMPARE(stored.value("colorId").toString(), QStringLiteral("5"));
    }

    void anErrorClearsWhenTheNextActionStarts()
    {
        // The first delete fails and leaves an error. The second is expected to succeed, close the
        // sheet and clear that error.
        m_google->fake().failRoute("DELETE", QStringLiteral("/calendar/v3/calendars/primary/events/ev1"), 500, "{}");
        DetailActionRunner runner(lecture(), {});
        QVERIFY(!runTask(runner.deleteItem()).error);
        QVERIFY(runner.actionError());
        QSignalSpy closed(&runner, &DetailActionRunner::closeRequested);
        QVERIFY(!runTask(runner.deleteItem()).error);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!runner.actionError());
    }
};

QTEST_GUILESS_MAIN(TestDetailActions)
#include "test_detail_actions.moc"
