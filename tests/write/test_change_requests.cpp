// The change requests against the loopback stand-in: closing and reopening
// events and tasks, deletions, identifiers in paths, and the primary
// calendar's coming events.
#include "common/JsonText.h"
#include "common/NetTestSupport.h"
#include "common/TestEnvironment.h"

#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/changes/FutureEvents.h"
#include "Vandrel/data/changes/TaskRequests.h"
#include "Vandrel/data/google/CalendarService.h"
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/PathSegment.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "fakegoogle/FakeGoogle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace vandrel;
using namespace vandrel::CalendarService;
using nettest::errorAs;
using nettest::run;

namespace {

using testjson::object;

// A body that is not a JSON object comes back as an empty object, which then differs from any
// expected patch.
QJsonObject bodyOf(const fakegoogle::LoggedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// A timed event tomorrow, with `fields` on top.
QJsonObject tomorrowEvent(const QString &id, QJsonObject fields = {})
{
    // Inserting replaces any id, start or end already in fields, so the event always falls
    // tomorrow from 09:00 to 10:00.
    fields.insert(QStringLiteral("id"), id);
    fields.insert(QStringLiteral("start"), object("{'daysFromToday': 1, 'time': '09:00'}"));
    fields.insert(QStringLiteral("end"), object("{'daysFromToday': 1, 'time': '10:00'}"));
    return fields;
}

QJsonObject scenario(const QJsonArray &events, const QJsonArray &taskLists = {})
{
    // One primary calendar holding the given events, optional task lists, and Berlin as the zone,
    // with the client id the build was made with.
    return QJsonObject{
        {QStringLiteral("clientId"), QString::fromUtf8(build::googleClientId)},
        {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")},
        {QStringLiteral("calendars"),
         QJsonArray{QJsonObject{{QStringLiteral("primary"), true}, {QStringLiteral("events"), events}}}},
        {QStringLiteral("taskLists"), taskLists},
    };
}

// The failure's printed form; empty on success.
template<typename T>
QString failureText(const nettest::Outcome<T> &outcome)
{
    // The stored exception is thrown again so that it can be caught by type: an Error gives its
    // described form, which the tests compare as text, and anything else gives a fixed text.
    try {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    } catch (const Error &error) {
        return error.describe();
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return QString();
}

std::optional<int> httpStatus(const std::exception_ptr &error)
{
    // Only an AuthError of kind Http has a status; decode errors, refused identifiers and any
    // other failure give no value.
    if (const auto auth = errorAs<AuthError>(error); auth && auth->kind() == AuthError::Kind::Http)
        return auth->status();
    return std::nullopt;
}

// Runs a task that returns nothing; an empty text is success.
QString outcomeOf(QCoro::Task<> task)
{
    struct Done {};
    // run reports success by a value, so the task without a result is wrapped in one that returns
    // the empty Done marker.
    const auto outcome = run([](QCoro::Task<> t) -> QCoro::Task<Done> {
        co_await std::move(t);
        co_return Done{};
    }(std::move(task)));
    // No value means a failure, whose printed form is returned.
    return outcome.value ? QString() : failureText(outcome);
}

} // namespace

class TestChangeRequests : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private:
    // Home for the event cache, kept for the whole test case.
    QTemporaryDir m_home;
    // A new server is made before every test function, so its data and its request log start
    // empty.
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    // Access token minted after the current scenario has been loaded.
    QString m_token;

    void load(const QJsonObject &data)
    {
        QString error;
        // On failure QVERIFY2 returns only from this helper: the test is marked failed, but the
        // caller goes on.
        QVERIFY2(m_fake->loadScenario(data, &error), qPrintable(error));
        m_token = m_fake->mintAccessToken();
    }

    QList<fakegoogle::LoggedRequest> requests(const QByteArray &method) const
    {
        // Keeps the logged requests of one method in the order they were made.
        QList<fakegoogle::LoggedRequest> found;
        for (const auto &request : m_fake->requests()) {
            if (request.method == method)
                found.append(request);
        }
        return found;
    }

    QJsonObject stored(const QString &eventId) const
    {
        // The server's current copy of an event of the primary calendar, after any changes the
        // test made.
        return m_fake->event(QStringLiteral("primary"), eventId);
    }

    static QString prevColorIdOf(const QJsonObject &event)
    {
        const QJsonValue value = event.value(u"extendedProperties").toObject().value(u"private").toObject().value(
            u"prevColorId");
        return value.isString() ? value.toString() : QStringLiteral("<none>");
    }

private Q_SLOTS:
    // The cache a change touches lives in a home of the test's own.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // EventStore reads and writes its cache under this home, so test runs do not touch the
        // user's own cache.
        testenv::useHome(m_home.path());
    }

    void init()
    {
        m_fake = std::make_unique<fakegoogle::FakeGoogle>();
        QVERIFY(m_fake->start());
        // The client reads its base URL from this variable, which sends every request to this
        // test's server.
        qputenv("VANDREL_GOOGLE_BASE", m_fake->baseUrl().toString().toUtf8());
    }

    void cleanup()
    {
        // The server is dropped and the variable cleared, so no test inherits another's server or
        // requests.
        m_fake.reset();
        qunsetenv("VANDREL_GOOGLE_BASE");
    }

    // --- closing and reopening an event ---

    void setEventDoneSendsTheChange_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QJsonObject>("patch"); // empty: nothing is sent

        // Closing prefixes the mark and a space, sets colour 8 and keeps the earlier colour in a
        // private extended property.
        QTest::newRow("close, with a colour")
            << object("{'summary': 'Lecture', 'colorId': '5'}") << true
            << object("{'summary': '\u2713 Lecture', 'colorId': '8', "
                      "'extendedProperties': {'private': {'prevColorId': '5'}}}");
        // Without a colour the kept value is the empty string, not a missing key.
        QTest::newRow("close, without a colour")
            << object("{'summary': 'Lecture'}") << true
            << object("{'summary': '\u2713 Lecture', 'colorId': '8', "
                      "'extendedProperties': {'private': {'prevColorId': ''}}}");
        // The JSON escape gives a real newline, which is trimmed with the spaces.
        QTest::newRow("close, outer white space trimmed")
            << object("{'summary': '  Lecture 3 \\n', 'colorId': '2'}") << true
            << object("{'summary': '\u2713 Lecture 3', 'colorId': '8', "
                      "'extendedProperties': {'private': {'prevColorId': '2'}}}");
        // With no summary the title becomes the mark and one space.
        QTest::newRow("close, no summary")
            << QJsonObject() << true
            << object("{'summary': '\u2713 ', 'colorId': '8', 'extendedProperties': {'private': {'prevColorId': ''}}}");
        // A mark that does not lead the title does not count as closed, so another is prefixed.
        QTest::newRow("close, a mark later in the title")
            << object("{'summary': 'Lecture \u2713'}") << true
            << object("{'summary': '\u2713 Lecture \u2713', 'colorId': '8', "
                      "'extendedProperties': {'private': {'prevColorId': ''}}}");
        QTest::newRow("reopen, earlier colour restored")
            << object("{'summary': '\u2713 Lecture', 'colorId': '8', "
                      "'extendedProperties': {'private': {'prevColorId': '5'}}}")
            << false << object("{'summary': 'Lecture', 'colorId': '5'}");
        // An empty kept colour reopens with colorId null, which removes the colour rather than
        // leaving colour 8.
        QTest::newRow("reopen, no earlier colour")
            << object("{'summary': '\u2713 Lecture', 'colorId': '8', "
                      "'extendedProperties': {'private': {'prevColorId': ''}}}")
            << false << object("{'summary': 'Lecture', 'colorId': null}");
        QTest::newRow("reopen, no extended properties")
            << object("{'summary': '\u2713 Lecture', 'colorId': '8'}") << false
            << object("{'summary': 'Lecture', 'colorId': null}");
        // Without prevColorId in the private map the colour is removed as well.
        QTest::newRow("reopen, private map without the key")
            << object("{'summary': '\u2713 Lecture', 'extendedProperties': {'private': {'other': 'x'}}}") << false
            << object("{'summary': 'Lecture', 'colorId': null}");
        // The heavy mark also counts, and all the spaces after it are removed.
        QTest::newRow("reopen, heavy mark and two spaces")
            << object("{'summary': '\u2714  Essay'}") << false << object("{'summary': 'Essay', 'colorId': null}");
        // Only spaces after the mark are removed; the tab stays at the start of the title.
        QTest::newRow("reopen, a tab after the mark stays")
            << object("{'summary': '\u2714\\tEssay'}") << false << object("{'summary': '\\tEssay', 'colorId': null}");
        // A variation selector right after the mark is removed together with it.
        QTest::newRow("reopen, mark with a variation selector")
            << object("{'summary': '\u2714\ufe0f Essay'}") << false << object("{'summary': 'Essay', 'colorId': null}");
        QTest::newRow("reopen, only the mark")
            << object("{'summary': '\u2713'}") << false << object("{'summary': '', 'colorId': null}");
        // These rows ask for the state the event is already in, so the read happens but no change
        // is sent.
        QTest::newRow("close an already closed event")
            << object("{'summary': '\u2713 Lecture', 'colorId': '8'}") << true << QJsonObject();
        // Leading spaces are ignored when looking for the mark.
        QTest::newRow("close, spaces before the mark still count as closed")
            << object("{'summary': '   \u2714 Lecture'}") << true << QJsonObject();
        QTest::newRow("reopen an open event") << object("{'summary': 'Lecture', 'colorId': '5'}") << false
                                              << QJsonObject();
    }

    void setEventDoneSendsTheChange()
    {
        QFETCH(QJsonObject, event);
        QFETCH(bool, done);
        QFETCH(QJsonObject, patch);
        load(scenario({tomorrowEvent(QStringLiteral("e1"), event)}));

        QCOMPARE(outcomeOf(setEventDone(done, QStringLiteral("e1"), m_token)), QString());

        const auto gets = requests("GET");
        // Exactly one read precedes any change, including in the rows where nothing is sent
        // afterwards.
        QCOMPARE(gets.size(), 1);
        QCOMPARE(gets[0].rawTarget, QByteArray("/calendar/v3/calendars/primary/events/e1"));
        const auto patches = requests("PATCH");
        if (patch.isEmpty()) {
            QCOMPARE(patches.size(), 0);
            return;
        }
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches[0].rawTarget, QByteArray("/calendar/v3/calendars/primary/events/e1"));
        QCOMPARE(patches[0].contentType, QByteArray("application/json"));
        // The change carries the token minted for this scenario as a bearer token.
        QCOMPARE(patches[0].authorization, ("Bearer " + m_token).toUtf8());
        // Compared as objects: a null colour and a missing one differ.
        QCOMPARE(bodyOf(patches[0]), patch);
        QCOMPARE(patches[0].status, 200);
    }

    void closeThenReopenRestoresTheEvent_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QString>("closedPrev");
        QTest::addColumn<QJsonValue>("reopenedColour");

        QTest::newRow("with a colour") << object("{'summary': 'Lecture', 'colorId': '5'}") << QStringLiteral("5")
                                       << QJsonValue(QStringLiteral("5"));
        QTest::newRow("without a colour") << object("{'summary': 'Lecture'}") << QString()
                                          << QJsonValue(QJsonValue::Undefined);
    }

    void closeThenReopenRestoresTheEvent()
    {
        QFETCH(QJsonObject, event);
        QFETCH(QString, closedPrev);
        QFETCH(QJsonValue, reopenedColour);
        load(scenario({tomorrowEvent(QStringLiteral("ev1"), event)}));

        // The first change closes the event and the second reopens it, each read back from the
        // server in between.
        QCOMPARE(outcomeOf(setEventDone(true, QStringLiteral("ev1"), m_token)), QString());
        QJsonObject now = stored(QStringLiteral("ev1"));
        QCOMPARE(now.value(u"summary").toString(), QStringLiteral("\u2713 Lecture"));
        QCOMPARE(now.value(u"colorId").toString(), QStringLiteral("8"));
        QCOMPARE(prevColorIdOf(now), closedPrev);

        QCOMPARE(outcomeOf(setEventDone(false, QStringLiteral("ev1"), m_token)), QString());
        now = stored(QStringLiteral("ev1"));
        QCOMPARE(now.value(u"summary").toString(), QStringLiteral("Lecture"));
        // Without an earlier colour, the null sent on reopening removes colorId, so the value read
        // is undefined.
        QCOMPARE(now.value(u"colorId"), reopenedColour);
        // The kept colour stays at Google.
        QCOMPARE(prevColorIdOf(now), closedPrev);
        // Two changes in all: one to close, one to reopen.
        QCOMPARE(requests("PATCH").size(), 2);
    }

    void setEventDoneAcceptsOnly200_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("patches"); // PATCH requests sent

        // A failed read stops the operation before any change is sent.
        QTest::newRow("read 404") << QByteArray("GET") << 404 << 0;
        QTest::newRow("read 204") << QByteArray("GET") << 204 << 0;
        // Any change answer other than 200 fails, including other success codes such as 201 and
        // 204.
        QTest::newRow("change 201") << QByteArray("PATCH") << 201 << 1;
        QTest::newRow("change 204") << QByteArray("PATCH") << 204 << 1;
        QTest::newRow("change 403") << QByteArray("PATCH") << 403 << 1;
        QTest::newRow("change 410") << QByteArray("PATCH") << 410 << 1;
    }

    void setEventDoneAcceptsOnly200()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(int, patches);
        load(scenario({tomorrowEvent(QStringLiteral("e1"), object("{'summary': 'Lecture', 'colorId': '5'}"))}));
        // The chosen method on this event's path answers with the given status and an error body
        // holding that status.
        m_fake->failRoute(method, QStringLiteral("/calendar/v3/calendars/primary/events/e1"), status,
                          QByteArray("{\"error\":{\"code\":%1}}").replace("%1", QByteArray::number(status)));

        // Wrapped in a task with a value so that run can carry the failure.
        const auto outcome = run([](QString token) -> QCoro::Task<int> {
            co_await setEventDone(true, QStringLiteral("e1"), token);
            co_return 0;
        }(m_token));
        QCOMPARE(httpStatus(outcome.error), std::optional<int>(status));
        QCOMPARE(requests("PATCH").size(), patches);
        if (status != 204) // a 204 carries no body
            QVERIFY(failureText(outcome).startsWith(QStringLiteral("http(%1, {\"error\"").arg(status)));
    }

    void setEventDoneRejectsAnUnreadableEvent()
    {
        load(scenario({}));
        // The read succeeds with a body whose summary is a number.
        m_fake->failRoute("GET", QStringLiteral("/calendar/v3/calendars/primary/events/e1"), 200,
                          "{\"summary\": 7}");
        // The decode failure names the field it could not read, and the change is never sent.
        QVERIFY(outcomeOf(setEventDone(true, QStringLiteral("e1"), m_token)).startsWith(u"decode(event.summary"));
        QCOMPARE(requests("PATCH").size(), 0);
    }

    // --- creating and deleting events ---

    void createEventReturnsTheNewIdentifier()
    {
        load(scenario({}));
        const QDateTime start(QDate(2031, 5, 6), QTime(9, 0), Qt::UTC);
        QJsonObject body = eventBody(QStringLiteral("Seminar"), QStringLiteral("Room 2"), std::nullopt, false,
                                     start, start.addSecs(3600), false, ColourState::set(QStringLiteral("7")));
        // On success the value is the identifier from the server's answer.
        const auto created = run(createEvent(body, m_token));
        QVERIFY2(created.value, qPrintable(failureText(created)));
        const QJsonObject now = stored(*created.value);
        QCOMPARE(now.value(u"summary").toString(), QStringLiteral("Seminar"));
        QCOMPARE(now.value(u"colorId").toString(), QStringLiteral("7"));
        const auto posts = requests("POST");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts[0].rawTarget, QByteArray("/calendar/v3/calendars/primary/events"));
        // The request body is exactly the object eventBody built, sent unchanged.
        QCOMPARE(bodyOf(posts[0]), body);
    }

    void createEventWithoutAnIdentifierInTheAnswerFails()
    {
        load(scenario({}));
        fakegoogle::Options options = m_fake->options();
        // Makes the server answer an insert without an id.
        options.insertOmitId = true;
        m_fake->setOptions(options);
        const QDateTime start(QDate(2031, 5, 6), QTime(0, 0), Qt::UTC);
        const auto created = run(createEvent(eventBody(QStringLiteral("Essay"), std::nullopt, std::nullopt, true, start,
                                                       start.addDays(1), true, ColourState::leaveOut()),
                                             m_token));
        QVERIFY(!created.value);
        // The event was still sent once; only reading the answer failed.
        QCOMPARE(failureText(created), QStringLiteral("decode(created event.id: expected a string, found missing)"));
        QCOMPARE(requests("POST").size(), 1);
    }

    void deletingAnEventTwiceSucceedsBothTimes()
    {
        load(scenario({tomorrowEvent(QStringLiteral("e1"))}));
        QCOMPARE(outcomeOf(deleteEvent(QStringLiteral("e1"), m_token)), QString());
        // The second delete meets an event that is already gone and still reports success.
        QCOMPARE(outcomeOf(deleteEvent(QStringLiteral("e1"), m_token)), QString());
        const auto deletes = requests("DELETE");
        QCOMPARE(deletes.size(), 2);
        QCOMPARE(deletes[0].status, 204);
        QCOMPARE(deletes[1].status, 410); // already gone counts as done
    }

    void deletingAnUnknownEventFails()
    {
        load(scenario({}));
        // For events only 410 counts as already gone; a 404 is a failure whose text starts with
        // the status.
        QVERIFY(outcomeOf(deleteEvent(QStringLiteral("nope"), m_token)).startsWith(u"http(404, "));
    }

    // --- tasks ---

    void setTaskDoneSendsTheStatus_data()
    {
        QTest::addColumn<bool>("startsClosed");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QByteArray>("rawBody");
        QTest::addColumn<QString>("statusAfter");
        QTest::addColumn<bool>("completedAfter");

        // Closing sends only the status, the same body whether or not the task was already closed.
        QTest::newRow("close an open task") << false << true << QByteArray("{\"status\":\"completed\"}")
                                            << QStringLiteral("completed") << true;
        QTest::newRow("close a closed task again") << true << true << QByteArray("{\"status\":\"completed\"}")
                                                   << QStringLiteral("completed") << true;
        // Reopening clears completed with an explicit null; the raw bytes are compared, so the key
        // order and the null both matter.
        QTest::newRow("reopen") << true << false
                                << QByteArray("{\"completed\":null,\"status\":\"needsAction\"}")
                                << QStringLiteral("needsAction") << false;
    }

    void setTaskDoneSendsTheStatus()
    {
        QFETCH(bool, startsClosed);
        QFETCH(bool, done);
        QFETCH(QByteArray, rawBody);
        QFETCH(QString, statusAfter);
        QFETCH(bool, completedAfter);
        QJsonObject task = object("{'id': 't1', 'title': 'Read'}");
        if (startsClosed)
            task.insert(QStringLiteral("status"), QStringLiteral("completed"));
        load(scenario({}, {QJsonObject{{QStringLiteral("id"), QStringLiteral("list1")},
                                       {QStringLiteral("tasks"), QJsonArray{task}}}}));

        QCOMPARE(outcomeOf(setTaskDone(done, QStringLiteral("list1"), QStringLiteral("t1"), m_token)), QString());
        const auto patches = requests("PATCH");
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches[0].rawTarget, QByteArray("/tasks/v1/lists/list1/tasks/t1"));
        QCOMPARE(patches[0].contentType, QByteArray("application/json"));
        QCOMPARE(patches[0].body, rawBody);
        QCOMPARE(m_fake->requests().size(), 1); // no read first
        const QJsonObject now = m_fake->task(QStringLiteral("list1"), QStringLiteral("t1"));
        QCOMPARE(now.value(u"status").toString(), statusAfter);
        // The completed field exists on the server only after a close.
        QCOMPARE(now.contains(u"completed"), completedAfter);
    }

    void setTaskDoneAcceptsOnly200_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("204") << 204;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }

    void setTaskDoneAcceptsOnly200()
    {
        QFETCH(int, status);
        load(scenario({}));
        // The wildcard pattern makes a change of any task in any list answer with the given
        // status.
        m_fake->failRoute("PATCH", QStringLiteral("/tasks/v1/lists/*/tasks/*"), status, "{}");
        const QString outcome = outcomeOf(setTaskDone(true, QStringLiteral("l"), QStringLiteral("t"), m_token));
        // For 204 the body is empty, so the text ends right after the comma: "http(204, )".
        QCOMPARE(outcome, QStringLiteral("http(%1, %2)").arg(status).arg(status == 204 ? "" : "{}"));
    }

    void deleteTaskCountsGoneAsDone_data()
    {
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<QString>("secondOutcome");
        QTest::newRow("gone answers 410") << 410 << QString();
        QTest::newRow("gone answers 404") << 404 << QString();
    }

    void deleteTaskCountsGoneAsDone()
    {
        QFETCH(int, secondStatus);
        QFETCH(QString, secondOutcome);
        load(scenario({}, {object("{'id': 'list1', 'tasks': [{'id': 't1', 'title': 'Read'}]}")}));
        fakegoogle::Options options = m_fake->options();
        // Sets the status the server answers when a deleted task is deleted again.
        options.deletedTaskStatus = secondStatus;
        m_fake->setOptions(options);

        QCOMPARE(outcomeOf(deleteTask(QStringLiteral("list1"), QStringLiteral("t1"), m_token)), QString());
        const QString second = outcomeOf(deleteTask(QStringLiteral("list1"), QStringLiteral("t1"), m_token));
        // Both 410 and 404 on the second delete must give success.
        QVERIFY2(secondOutcome.isEmpty() ? second.isEmpty() : second.startsWith(secondOutcome), qPrintable(second));
        const auto deletes = requests("DELETE");
        QCOMPARE(deletes.size(), 2);
        QCOMPARE(deletes[0].status, 204);
        QCOMPARE(deletes[1].status, secondStatus);
    }

    // What a delete removed at Google leaves the cache with it, so that a
    // later read that fails cannot bring it back from there.
    void aDeleteTakesItsItemsOutOfTheCache_data()
    {
        QTest::addColumn<QString>("removal");
        // Empty lists of left items mean nothing was removed; all five stay after a failed delete.
        QTest::addColumn<int>("status"); // 0: as the stand-in answers
        QTest::addColumn<QStringList>("left");

        // Five cached items: two with id e1 in different calendars, two tied to task t1 and one
        // tied to task t2.
        const QStringList all{"e1", "e1@Shared", "task-t1", "twin", "task-t2"};
        // Only the e1 without a calendar name goes; the one in Shared stays.
        QTest::newRow("an event of the primary calendar")
            << "event" << 0 << QStringList{"e1@Shared", "task-t1", "twin", "task-t2"};
        // Both items tied to task t1 go, whatever their id or calendar.
        QTest::newRow("a task and the item it was folded into") << "task" << 0
                                                                 << QStringList{"e1", "e1@Shared", "task-t2"};
        // The server no longer knows t1, yet the delete counts as done and the cache is still
        // cleaned.
        QTest::newRow("a task already gone") << "gone task" << 0 << QStringList{"e1", "e1@Shared", "task-t2"};
        QTest::newRow("a failed event delete") << "event" << 500 << all;
        QTest::newRow("a failed task delete") << "task" << 500 << all;
    }

    void aDeleteTakesItsItemsOutOfTheCache()
    {
        QFETCH(QString, removal);
        QFETCH(int, status);
        QFETCH(QStringList, left);
        QJsonArray tasks;
        // In the "gone task" row the list is left empty, so the delete meets an unknown task.
        if (removal != u"gone task")
            tasks.append(object("{'id': 't1', 'title': 'Read'}"));
        load(scenario({tomorrowEvent(QStringLiteral("e1"))},
                      {QJsonObject{{QStringLiteral("id"), QStringLiteral("list1")}, {QStringLiteral("tasks"), tasks}}}));
        if (status)
            m_fake->failRoute("DELETE", QStringLiteral("/**"), status, "{}");

        // The items fall a day after now, so they lie ahead of any moment the cache is used for.
        const QDateTime due = QDateTime::currentDateTimeUtc().addDays(1);
        // Builds a cached item; only items given a task get the list and the task id.
        const auto item = [&](const QString &id, std::optional<QString> calendar, std::optional<QString> task) {
            CalendarEvent made(id, id, std::nullopt, due, due.addSecs(1800), false);
            made.calendarName = std::move(calendar);
            if (task) {
                made.taskListID = QStringLiteral("list1");
                made.apiTaskID = task;
            }
            return made;
        };
        QVERIFY(EventStore::save({item("e1", std::nullopt, std::nullopt), item("e1", QStringLiteral("Shared"), std::nullopt),
                                  item("task-t1", std::nullopt, QStringLiteral("t1")),
                                  item("twin", QStringLiteral("Tasks"), QStringLiteral("t1")),
                                  item("task-t2", std::nullopt, QStringLiteral("t2"))}));

        // The "event" row deletes e1; both task rows delete t1 of list1.
        const QString outcome = removal == u"event"
                                    ? outcomeOf(deleteEvent(QStringLiteral("e1"), m_token))
                                    : outcomeOf(deleteTask(QStringLiteral("list1"), QStringLiteral("t1"), m_token));
        QCOMPARE(outcome.isEmpty(), status == 0);
        QStringList ids;
        for (const CalendarEvent &cached : EventStore::load())
            ids.append(cached.id + (cached.calendarName && cached.id == u"e1" ? u'@' + *cached.calendarName : QString()));
        QCOMPARE(ids, left);
    }

    // --- identifiers in paths ---

    void identifiersAreSentAsOneSegment_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QByteArray>("rawPath");

        const QByteArray events = "/calendar/v3/calendars/primary/events/";
        // The slash becomes %2F, so the dots stay inside one path segment and cannot climb out of
        // the events path.
        QTest::newRow("close event, slash and dots") << "close" << "x/../../other" << QString()
                                                     << events + "x%2F..%2F..%2Fother";
        // The question mark, equals sign and hash are encoded, so nothing turns into a query or
        // fragment.
        QTest::newRow("delete event, query and fragment") << "delete" << "a?b=1#c" << QString()
                                                          << events + "a%3Fb%3D1%23c";
        // The percent sign becomes %25 and the space %20.
        QTest::newRow("read event, percent and space") << "get" << "50% off" << QString() << events + "50%25%20off";
        QTest::newRow("task, slash in the list") << "task" << "a/b" << "t1" << QByteArray("/tasks/v1/lists/a%2Fb/tasks/t1");
        QTest::newRow("task, query in the task") << "task" << "list1" << "t?x#y"
                                                 << QByteArray("/tasks/v1/lists/list1/tasks/t%3Fx%23y");
        // The at sign is encoded too, as %40.
        QTest::newRow("delete task, both") << "delete task" << "@me/x" << "../t"
                                           << QByteArray("/tasks/v1/lists/%40me%2Fx/tasks/..%2Ft");
    }

    void identifiersAreSentAsOneSegment()
    {
        QFETCH(QString, operation);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QByteArray, rawPath);
        load(scenario({}));

        // Outcomes are ignored; only the target of the single request is checked.
        if (operation == u"close")
            outcomeOf(setEventDone(true, first, m_token));
        else if (operation == u"delete")
            outcomeOf(deleteEvent(first, m_token));
        else if (operation == u"get")
            run(getTitledEvent(first, m_token));
        else if (operation == u"task")
            outcomeOf(setTaskDone(true, first, second, m_token));
        else
            outcomeOf(deleteTask(first, second, m_token));

        const auto logged = m_fake->requests();
        // Exactly one request: operations whose first request fails send nothing more.
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0].rawTarget, rawPath);
    }

    void unusableIdentifiersAreRefusedLocally_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }

    void unusableIdentifiersAreRefusedLocally()
    {
        QFETCH(QString, id);
        load(scenario({}));
        const QString ok = QStringLiteral("ok");
        // Each of the seven ways an identifier enters a path, in each position it can take.
        const QList<std::function<QString()>> operations{
            [&] { return outcomeOf(setEventDone(true, id, m_token)); },
            [&] { return outcomeOf(deleteEvent(id, m_token)); },
            [&] { return outcomeOf(setTaskDone(false, id, ok, m_token)); },
            [&] { return outcomeOf(setTaskDone(false, ok, id, m_token)); },
            [&] { return outcomeOf(deleteTask(id, ok, m_token)); },
            [&] { return outcomeOf(deleteTask(ok, id, m_token)); },
            [&] { return failureText(run(getTitledEvent(id, m_token))); },
        };
        // Every operation fails with the identifier quoted in the text.
        for (const auto &operation : operations)
            QCOMPARE(operation(), QStringLiteral("invalidIdentifier(\"%1\")").arg(id));
        // The refusal happens before any request is made.
        QVERIFY(m_fake->requests().isEmpty());
    }

    // --- coming events ---

    void futureEventsFollowsThePages()
    {
        QJsonArray events;
        for (int day = 1; day <= 5; ++day) {
            QJsonObject event = tomorrowEvent(QStringLiteral("e%1").arg(day),
                                              QJsonObject{{QStringLiteral("summary"), QStringLiteral("Day %1").arg(day)}});
            event.insert(QStringLiteral("start"), QJsonObject{{QStringLiteral("daysFromToday"), day},
                                                              {QStringLiteral("time"), QStringLiteral("09:00")}});
            event.insert(QStringLiteral("end"), QJsonObject{{QStringLiteral("daysFromToday"), day},
                                                            {QStringLiteral("time"), QStringLiteral("10:00")}});
            // Day 3 is cancelled but still listed by the server, and it must be left out of the
            // result.
            if (day == 3) {
                event.insert(QStringLiteral("status"), QStringLiteral("cancelled"));
                event.insert(QStringLiteral("forceListed"), true);
            }
            // Day 4 has no summary, which must give an empty title rather than a failure.
            if (day == 4)
                event.remove(QStringLiteral("summary"));
            events.append(event);
        }
        // An all-day event the day after tomorrow, and one whose start has
        // fractional seconds, which is not read.
        events.append(object("{'id': 'allday', 'summary': 'Essay', 'start': {'daysFromToday': 2}}"));
        events.append(object("{'raw': true, 'id': 'frac', 'start': {'dateTime': '2030-01-01T10:00:00.500Z'}}"));
        QJsonObject data = scenario(events);
        // Two items a page: the seven listed items take four pages.
        data.insert(QStringLiteral("pageSize"), 2);
        load(data);

        const QDateTime from = QDateTime::currentDateTimeUtc();
        const auto outcome = run(futureEvents(from, m_token));
        QVERIFY2(outcome.value, qPrintable(failureText(outcome)));
        QStringList ids, titles;
        for (const TitledEvent &event : *outcome.value) {
            ids << event.id;
            titles << event.title;
        }
        // The all-day event on day 2 starts at that day's midnight, so it comes before e2 at
        // 09:00; the cancelled e3 and the unread frac are absent.
        QCOMPARE(ids, QStringList({"e1", "allday", "e2", "e4", "e5"}));
        QCOMPARE(titles, QStringList({"Day 1", "Essay", "Day 2", "", "Day 5"}));
        const TitledEvent allDay = outcome.value->at(1);
        // An all-day start is the local start of that day, turned into UTC.
        QCOMPARE(allDay.start, QDate::currentDate().addDays(2).startOfDay().toUTC());
        QVERIFY(!allDay.recurringID);

        const auto gets = requests("GET");
        QCOMPARE(gets.size(), 4); // 7 listed items, 2 a page
        const QStringList names{"timeMin", "timeMax", "singleEvents", "orderBy", "maxResults"};
        QCOMPARE(gets[0].queryNames(), names);
        // Later pages repeat every query item and add the page token.
        QCOMPARE(gets[1].queryNames(), names + QStringList{"pageToken"});
        QCOMPARE(gets[0].queryValue(QStringLiteral("timeMin")), from.toString(Qt::ISODate));
        // The end of the window is one year on the local calendar, turned into UTC.
        QCOMPARE(gets[0].queryValue(QStringLiteral("timeMax")), from.toLocalTime().addYears(1).toUTC().toString(Qt::ISODate));
        QCOMPARE(gets[0].queryValue(QStringLiteral("singleEvents")), QStringLiteral("true"));
        QCOMPARE(gets[0].queryValue(QStringLiteral("orderBy")), QStringLiteral("startTime"));
        QCOMPARE(gets[0].queryValue(QStringLiteral("maxResults")), QStringLiteral("250"));
        QCOMPARE(gets[0].rawPath, QByteArray("/calendar/v3/calendars/primary/events"));
    }

    void futureEventsKeepsTheSeries()
    {
        // A weekly series with three occurrences.
        load(scenario({object("{'id': 'series', 'summary': 'MATH 101', 'start': {'daysFromToday': 1, 'time': '11:00'},"
                              " 'recurrence': ['RRULE:FREQ=WEEKLY;COUNT=3']}")}));
        const auto outcome = run(futureEvents(QDateTime::currentDateTimeUtc(), m_token));
        QVERIFY2(outcome.value, qPrintable(failureText(outcome)));
        // With singleEvents asked for, the server expands the series into its three occurrences.
        QCOMPARE(outcome.value->size(), 3);
        for (const TitledEvent &event : *outcome.value) {
            // Each occurrence names the series as its recurring id and has an id of its own that
            // starts with the series id.
            QCOMPARE(event.recurringID, std::optional<QString>(QStringLiteral("series")));
            QVERIFY(event.id.startsWith(u"series_"));
            QCOMPARE(event.title, QStringLiteral("MATH 101"));
        }
    }

    // A "+" in a page token must not reach Google as a space.
    void futureEventsEncodesThePageToken()
    {
        QJsonArray events;
        for (int day = 1; day <= 3; ++day) {
            events.append(QJsonObject{
                {QStringLiteral("id"), QStringLiteral("e%1").arg(day)},
                {QStringLiteral("start"), QJsonObject{{QStringLiteral("daysFromToday"), day}}},
            });
        }
        QJsonObject data = scenario(events);
        // One item a page gives three pages for the three events.
        data.insert(QStringLiteral("pageSize"), 1);
        // Makes the server's page tokens start with a plus sign.
        data.insert(QStringLiteral("options"), QJsonObject{{QStringLiteral("plusInPageTokens"), true}});
        load(data);

        const auto outcome = run(futureEvents(QDateTime::currentDateTimeUtc(), m_token));
        QVERIFY2(outcome.value, qPrintable(failureText(outcome)));
        QCOMPARE(outcome.value->size(), 3);
        const auto gets = requests("GET");
        QCOMPARE(gets.size(), 3);
        QVERIFY(gets[1].queryValue(QStringLiteral("pageToken")).startsWith(u'+'));
        // The decoded value still starts with the plus, and the raw target shows it was sent as
        // %2B.
        QVERIFY(gets[1].rawTarget.contains("pageToken=%2B"));
    }

    void futureEventsReadsAtMostTenPages()
    {
        QJsonArray events;
        for (int day = 1; day <= 12; ++day) {
            events.append(QJsonObject{
                {QStringLiteral("id"), QStringLiteral("e%1").arg(day)},
                {QStringLiteral("start"), QJsonObject{{QStringLiteral("daysFromToday"), day}}},
            });
        }
        QJsonObject data = scenario(events);
        // One item a page: twelve events would take twelve pages.
        data.insert(QStringLiteral("pageSize"), 1);
        load(data);

        const auto outcome = run(futureEvents(QDateTime::currentDateTimeUtc(), m_token));
        QVERIFY2(outcome.value, qPrintable(failureText(outcome)));
        // The read stops after ten pages without failing, keeping the first ten events, e1 to e10.
        QCOMPARE(outcome.value->size(), 10);
        QCOMPARE(outcome.value->last().id, QStringLiteral("e10"));
        QCOMPARE(requests("GET").size(), 10);
    }

    void futureEventsFailsOnABadPage()
    {
        // The second item is passed as given and has no start.
        load(scenario({tomorrowEvent(QStringLiteral("e1")), object("{'raw': true, 'id': 'broken'}")}));
        const auto outcome = run(futureEvents(QDateTime::currentDateTimeUtc(), m_token));
        QVERIFY(!outcome.value);
        // One unreadable item fails the whole read, and the text names its index in the page.
        QCOMPARE(failureText(outcome), QStringLiteral("decode(events.items[1].start: expected an object, found missing)"));
    }

    void readingOneEventKeepsACancelledOne()
    {
        load(scenario({tomorrowEvent(QStringLiteral("e1"), object("{'summary': 'Gone', 'status': 'cancelled', "
                                                                  "'forceListed': true}"))}));
        const auto outcome = run(getTitledEvent(QStringLiteral("e1"), m_token));
        QVERIFY2(outcome.value, qPrintable(failureText(outcome)));
        // The inner optional is present: a single read returns a cancelled event instead of
        // dropping it.
        QVERIFY(*outcome.value);
        QCOMPARE((*outcome.value)->title, QStringLiteral("Gone"));

        const auto missing = run(getTitledEvent(QStringLiteral("nope"), m_token));
        // An unknown id fails with HTTP 404 instead of giving an empty result.
        QCOMPARE(httpStatus(missing.error), std::optional<int>(404));
    }
};

QTEST_GUILESS_MAIN(TestChangeRequests)
#include "test_change_requests.moc"
