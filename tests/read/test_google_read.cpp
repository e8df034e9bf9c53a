// Reading the window from the loopback stand-in: which calendars are read,
// paging and its cap, failures that stop one calendar or the task read but
// not the rest, the exact order of a whole-window fetch, and the background
// sync's outcomes on the cache file.
#include "common/SampleItems.h"
#include "common/NetTestSupport.h"
#include "common/TestEnvironment.h"

#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/GoogleRead.h"
#include "Vandrel/data/google/GoogleReadSupport.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "fakegoogle/FakeGoogle.h"
#include "platform/MemorySecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using namespace vandrel;
using testing_support::idsOf;
using namespace vandrel::CalendarService;
using nettest::errorAs;
using nettest::run;

namespace {

const QString account = QStringLiteral("student@example.com");
// Compared byte for byte with the raw request path. The "me" segment is the literal the reader
// sends, not an encoded id.
const QByteArray calendarListPath = "/calendar/v3/users/me/calendarList";
const QByteArray taskListsPath = "/tasks/v1/users/@me/lists";

// JSON written with single quotes, for readability.
QJsonObject json(const char *text)
{
    // Every single quote becomes a double quote. So test JSON cannot hold an apostrophe inside a
    // string; write such values with QJsonObject instead.
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(QByteArray(text).replace('\'', '"'), &error);
    // qFatal ends the whole test binary, not just the current test, so a typo in a scenario cannot
    // pass as an empty object.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s in %s", qPrintable(error.errorString()), text);
    // If the text is valid JSON but an array, object() returns an empty object.
    return document.object();
}

// Takes the id already percent-encoded, for example "b%40group", because the expected paths must
// match what the reader sends exactly.
QByteArray eventsPath(const QByteArray &encodedID)
{
    return "/calendar/v3/calendars/" + encodedID + "/events";
}

QByteArray tasksPath(const QByteArray &encodedID)
{
    return "/tasks/v1/lists/" + encodedID + "/tasks";
}

// `count` timed events a day apart from tomorrow on, ids "<prefix>0", "<prefix>1", …
QJsonArray events(const QString &prefix, int count)
{
    // Event i starts on day 1 + i % 60 at 09:00. For 22 events that is days 1 to 22, so start-time
    // order equals id order, e0 first and e21 last. Only from i = 60 do days repeat.
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject{{QStringLiteral("id"), prefix + QString::number(i)},
                                {QStringLiteral("summary"), QStringLiteral("Event %1").arg(i)},
                                {QStringLiteral("start"), QJsonObject{{QStringLiteral("daysFromToday"), 1 + i % 60},
                                                                      {QStringLiteral("time"), QStringLiteral("09:00")}}}});
    }
    return list;
}

// Same day pattern as events(), but each task has only a due day and no time. The reader gives
// task items the prefix "task-".
QJsonArray tasks(const QString &prefix, int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject{{QStringLiteral("id"), prefix + QString::number(i)},
                                {QStringLiteral("title"), QStringLiteral("Task %1").arg(i)},
                                {QStringLiteral("due"), QJsonObject{{QStringLiteral("daysFromToday"), 1 + i % 60}}}});
    }
    return list;
}

// The first instant of the window: local midnight on the first day of the previous month,
// converted to UTC. Berlin is one or two hours ahead of UTC, so the string names 22:00 or 23:00
// UTC on the last day of the month before that.
QString expectedTimeMin()
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1).addMonths(-1).startOfDay().toUTC().toString(Qt::ISODate);
}

} // namespace

class TestGoogleRead : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private:
    // Recreated for each test in init(). Its scenario, injected faults and request log are those
    // of the current test only.
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    // Handed to GoogleToken as a raw pointer. cleanup() detaches it before destroying it.
    std::unique_ptr<platform::MemorySecretStore> m_store;
    std::unique_ptr<QTemporaryDir> m_home;
    // begin() and end() bracket one test. printed() reads the shared line list that the message
    // handler fills.
    nettest::LogCapture m_capture;
    // Index into the captured log where this test's output starts. Tests that run a first sync
    // before the case under test move it forward, so that sync's lines are not counted.
    qsizetype m_linesBefore = 0;

    void load(QJsonObject scenario)
    {
        scenario.insert(QStringLiteral("account"), account);
        scenario.insert(QStringLiteral("clientId"), QString::fromUtf8(build::googleClientId));
        QString error;
        QVERIFY2(m_fake->loadScenario(scenario, &error), qPrintable(error));
    }

    // "METHOD rawPath" of every request the stand-in saw.
    QStringList requestLines() const
    {
        // The expectations list paths with no query, so query parameters are checked through
        // queryNames() and queryValue() instead.
        QStringList lines;
        for (const auto &request : m_fake->requests())
            lines << QString::fromLatin1(request.method + ' ' + request.rawPath);
        return lines;
    }

    QList<fakegoogle::LoggedRequest> requestsTo(const QByteArray &path) const { return m_fake->requestsTo(path); }

    // Messages logged since this test began that start with `prefix`.
    QStringList printed(const QString &prefix) { return nettest::LogCapture::linesSince(m_linesBefore, prefix); }

    // A 124-day horizon, as in the other tests: timeMax is local midnight 124 days from today. A
    // failure is logged and turned into an empty list, so a test asserting ids fails on the
    // comparison and does not crash on the exception.
    QList<CalendarEvent> fetchCalendars()
    {
        const auto outcome = run(fetchCalendarEvents(m_fake->mintAccessToken(), 124));
        if (!outcome.value) {
            try {
                std::rethrow_exception(outcome.error);
            } catch (const std::exception &failure) {
                qWarning("unexpected failure: %s", qPrintable(describe(failure)));
            }
            return {};
        }
        return outcome.value->items;
    }

    // Empty when the cache file is missing or cannot be opened. Tests compare these bytes before
    // and after a sync to show the file was not rewritten.
    static QByteArray cacheBytes()
    {
        QFile file(*EventStore::fileURL());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Without this flag GoogleToken::isFreshInstall() holds even with a stored token, and
    // syncCache() fails before sending anything (see syncOnAFreshInstallSendsNothing).
    void markLaunchedBefore()
    {
        auto defaults = sharedDefaults();
        QVERIFY(defaults);
        QVERIFY(defaults->setValue(SharedKey::hasLaunchedBefore, true));
    }

    void storeRefreshToken()
    {
        QCOMPARE(GoogleToken::saveKeychain(m_fake->mintRefreshToken()), platform::SecretStore::Ok);
    }

private Q_SLOTS:
    // Installed once for the binary. All qDebug and qWarning output from then on lands in
    // LogCapture, which printed() filters.
    void initTestCase()
    {
        nettest::LogCapture::installMessageHandler();
    }

    void init()
    {
        // A new temporary home per test keeps the cache file and shared defaults of one test out
        // of the next.
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        testenv::useHome(m_home->path());
        m_capture.begin();
        m_linesBefore = nettest::LogCapture::lines().size();
        m_fake = std::make_unique<fakegoogle::FakeGoogle>();
        QVERIFY(m_fake->start());
        qputenv("VANDREL_GOOGLE_BASE", m_fake->baseUrl().toString().toUtf8());
        m_store = std::make_unique<platform::MemorySecretStore>();
        GoogleToken::setSecretStore(m_store.get());
    }

    void cleanup()
    {
        // Detached first, because GoogleToken keeps a raw pointer and the store is destroyed on
        // the next line.
        GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        m_fake.reset();
        qunsetenv("VANDREL_GOOGLE_BASE");
        m_capture.end();
        // Deleted last, after everything that could still write into the home directory.
        m_home.reset();
    }

    // --- which calendars are read ---

    void calendarSelection_data()
    {
        QTest::addColumn<QJsonObject>("scenario");
        // Events are read one calendar at a time, in calendar-list order. The primary calendar is
        // addressed by the account e-mail, not by "primary".
        QTest::addColumn<QStringList>("read");   // encoded calendar ids, in order
        QTest::addColumn<bool>("emailStored");

        // b is neither primary nor selected and is skipped. The primary sits third, so it is read
        // second, between a and c.
        QTest::newRow("primary and selected ones")
            << json("{'calendars':[{'id':'a@group','summary':'A','selected':true},"
                    "{'id':'b@group','summary':'B'},{'primary':true},{'id':'c@group','summary':'C','selected':true}]}")
            << QStringList{QStringLiteral("a%40group"), QStringLiteral("student%40example.com"),
                           QStringLiteral("c%40group")}
            << true;
        // With no primary and no selected entry, every calendar is read. There is also no primary
        // to give an e-mail, so none comes back.
        QTest::newRow("none primary or selected: all of them")
            << json("{'calendars':[{'id':'a@group','summary':'A'},{'id':'b@group','summary':'B'}]}")
            << QStringList{QStringLiteral("a%40group"), QStringLiteral("b%40group")} << false;
        // A selected flag of false inside listEntry leaves b out, so only the primary is read.
        QTest::newRow("selected false counts as not selected")
            << json("{'calendars':[{'primary':true},{'id':'b@group','summary':'B','listEntry':{'selected':false}}]}")
            << QStringList{QStringLiteral("student%40example.com")} << true;
        // An empty list sends only the list request and yields no e-mail.
        QTest::newRow("no calendars") << json("{'calendars':[]}") << QStringList{} << false;
    }

    void calendarSelection()
    {
        QFETCH(QJsonObject, scenario);
        QFETCH(QStringList, read);
        load(scenario);
        // These scenarios hold no events, so the test looks only at which requests went out and in
        // what order.
        const auto outcome = run(fetchCalendarEvents(m_fake->mintAccessToken(), 124));
        QVERIFY(outcome.value);
        QVERIFY(outcome.value->items.isEmpty());

        QStringList expected{QString::fromLatin1("GET " + calendarListPath)};
        for (const QString &id : read)
            expected << QStringLiteral("GET ") + QString::fromLatin1(eventsPath(id.toLatin1()));
        QCOMPARE(requestLines(), expected);
        // The e-mail is the account's only once the read is stored.
        QFETCH(bool, emailStored);
        QCOMPARE(outcome.value->accountEmail, emailStored ? std::optional<QString>(account) : std::nullopt);
        // Fetching alone does not store the e-mail. Only a saved sync does, as
        // syncReadsTheWindowInOrder checks.
        QVERIFY(!GoogleToken::accountEmail());
    }

    void calendarListRefusedReadsPrimaryAlone()
    {
        load(json("{'calendars':[{'primary':true,'events':[{'id':'p1','summary':'Lecture',"
                  "'start':{'daysFromToday':1,'time':'09:00'}}]},"
                  "{'id':'a@group','summary':'A','selected':true,'events':[{'id':'a1','summary':'Other',"
                  "'start':{'daysFromToday':1,'time':'10:00'}}]}]}"));
        // With the calendar list refused, the reader falls back to the path segment "primary" and
        // never learns of a@group.
        m_fake->failRoute("GET", QString::fromLatin1(calendarListPath), 403,
                          R"({"error":{"code":403,"message":"Request had insufficient authentication scopes."}})");

        const QList<CalendarEvent> items = fetchCalendars();
        QCOMPARE(idsOf(items), QStringList{QStringLiteral("p1")});
        // No list entry was read, so the primary event has neither a calendar name nor a colour.
        QVERIFY(!items[0].calendarName && !items[0].calendarColour);
        QCOMPARE(requestLines(), (QStringList{QString::fromLatin1("GET " + calendarListPath),
                                              QString::fromLatin1("GET " + eventsPath("primary"))}));
        const QStringList lines = printed(QStringLiteral("Calendar list failed: "));
        QCOMPARE(lines.size(), 1);
        // The log line names the failure kind and status first, in the form "http(403, ...".
        QVERIFY2(lines[0].startsWith(QStringLiteral("Calendar list failed: http(403, ")), qPrintable(lines[0]));
        QVERIFY(!GoogleToken::accountEmail());
    }

    void undecodableCalendarListReadsPrimaryAlone()
    {
        // The list entry's "primary" is a string where a boolean is decoded. The whole list then
        // fails to decode, with the same fallback as a refused list.
        load(json("{'calendars':[{'primary':true},{'id':'a@group','selected':true,'listEntry':{'primary':'yes'}}]}"));
        fetchCalendars();
        QCOMPARE(requestLines().last(), QString::fromLatin1("GET " + eventsPath("primary")));
        QCOMPARE(printed(QStringLiteral("Calendar list failed: decode(")).size(), 1);
    }

    // --- paging ---

    void eventPagingStopsAtTenPages()
    {
        // A page size of 2 with 22 events needs 11 pages. The reader stops after 10, so e20 and
        // e21 are never fetched.
        QJsonObject calendar = json("{'primary':true,'pageSize':2}");
        calendar.insert(QStringLiteral("events"), events(QStringLiteral("e"), 22));
        load(QJsonObject{{QStringLiteral("calendars"), QJsonArray{calendar}}});
        const qsizetype linesBefore = nettest::LogCapture::lines().size();

        const QList<CalendarEvent> items = fetchCalendars();
        QCOMPARE(items.size(), 20);
        QCOMPARE(items.first().id, QStringLiteral("e0"));
        QCOMPARE(items.last().id, QStringLiteral("e19"));

        // Queries go to the e-mail path, not "primary", because the calendar list was read.
        const auto pages = requestsTo(eventsPath("student%40example.com"));
        QCOMPARE(pages.size(), 10);
        // queryNames() is compared as an ordered list, so the order in which the reader builds the
        // query is part of the contract.
        const QStringList firstNames{QStringLiteral("timeMin"), QStringLiteral("timeMax"),
                                     QStringLiteral("singleEvents"), QStringLiteral("orderBy"),
                                     QStringLiteral("maxResults")};
        QCOMPARE(pages[0].queryNames(), firstNames);
        QCOMPARE(pages[0].queryValue(QStringLiteral("timeMin")), expectedTimeMin());
        QCOMPARE(pages[0].queryValue(QStringLiteral("timeMax")),
                 QDate::currentDate().addDays(124).startOfDay().toUTC().toString(Qt::ISODate));
        QCOMPARE(pages[0].queryValue(QStringLiteral("singleEvents")), QStringLiteral("true"));
        QCOMPARE(pages[0].queryValue(QStringLiteral("orderBy")), QStringLiteral("startTime"));
        QCOMPARE(pages[0].queryValue(QStringLiteral("maxResults")), QStringLiteral("250"));
        for (qsizetype i = 1; i < pages.size(); ++i) {
            // Every later page repeats the window parameters and adds pageToken last.
            QCOMPARE(pages[i].queryNames(), firstNames + QStringList{QStringLiteral("pageToken")});
            QCOMPARE(pages[i].status, 200);
        }
        // The token left after the tenth page is dropped without a word.
        QCOMPARE(nettest::LogCapture::lines().size(), linesBefore);
    }

    void taskPagingStopsAtTenPages()
    {
        // One task list with 2 tasks per page and 22 tasks: again 11 pages are needed and 10 are
        // read.
        QJsonObject list = json("{'id':'L1','pageSize':2}");
        list.insert(QStringLiteral("tasks"), tasks(QStringLiteral("t"), 22));
        load(QJsonObject{{QStringLiteral("calendars"), QJsonArray()}, {QStringLiteral("taskLists"), QJsonArray{list}}});

        const auto outcome = run(fetchTasks(m_fake->mintAccessToken(), 124));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->size(), 20);
        QCOMPARE(outcome.value->first().id, QStringLiteral("task-t0"));

        const auto pages = requestsTo(tasksPath("L1"));
        QCOMPARE(pages.size(), 10);
        const QStringList firstNames{QStringLiteral("dueMin"), QStringLiteral("dueMax"),
                                     QStringLiteral("showCompleted"), QStringLiteral("showHidden"),
                                     QStringLiteral("maxResults")};
        QCOMPARE(pages[0].queryNames(), firstNames);
        const QDate today = QDate::currentDate();
        // Unlike timeMin, dueMin is the date itself with "T00:00:00Z", not local midnight
        // converted to UTC.
        QCOMPARE(pages[0].queryValue(QStringLiteral("dueMin")),
                 QDate(today.year(), today.month(), 1).addMonths(-1).toString(Qt::ISODate) + QStringLiteral("T00:00:00Z"));
        // One day past the 124-day horizon used for events.
        QCOMPARE(pages[0].queryValue(QStringLiteral("dueMax")),
                 today.addDays(125).toString(Qt::ISODate) + QStringLiteral("T00:00:00Z"));
        QCOMPARE(pages[0].queryValue(QStringLiteral("showCompleted")), QStringLiteral("true"));
        QCOMPARE(pages[0].queryValue(QStringLiteral("showHidden")), QStringLiteral("true"));
        QCOMPARE(pages[0].queryValue(QStringLiteral("maxResults")), QStringLiteral("100"));
        QCOMPARE(pages[9].queryNames(), firstNames + QStringList{QStringLiteral("pageToken")});
        // One task-list request in total; the list of lists is not paged here.
        QCOMPARE(requestsTo(taskListsPath).size(), 1);
    }

    void queryValuesFullyEncoded()
    {
        // A page token with '+', space, '&', '=' and '/' must reach the server unchanged. A bare
        // '+' in a query is commonly read as a space, and '&' or '=' would split the parameter.
        const QUrl url = GoogleEndpoints::current().api(
            QStringLiteral("/x"), detail::encodedQuery({{QStringLiteral("pageToken"), QStringLiteral("a+b c&d=e/f")}}));
        QCOMPARE(url.query(QUrl::FullyEncoded), QStringLiteral("pageToken=a%2Bb%20c%26d%3De%2Ff"));
    }

    // --- failures of single calendars ---

    void failingCalendarLeavesTheOthers()
    {
        // Calendar c has no summary. Its second entry is raw and lacks an end, so it cannot be
        // decoded.
        load(json("{'calendars':["
                  "{'primary':true,'events':[{'id':'p1','summary':'P','start':{'daysFromToday':1}}]},"
                  "{'id':'b@group','summary':'Shared B','selected':true,'events':[{'id':'b1','summary':'B','start':{'daysFromToday':1}}]},"
                  "{'id':'c@group','selected':true,'events':[{'id':'c1','summary':'C','start':{'daysFromToday':1}},"
                  "  {'raw':true,'id':'broken','start':{'daysFromToday':2}}]},"
                  "{'id':'d@group','summary':'D','selected':true,'events':[{'id':'d1','summary':'D','start':{'daysFromToday':1}}]}]}"));
        // Fault::always makes every attempt at b's events fail, so no retry can bring b back.
        m_fake->failRoute("GET", QString::fromLatin1(eventsPath("b%40group")), 500, R"({"error":{"code":500}})",
                          fakegoogle::Fault::always);

        const QList<CalendarEvent> items = fetchCalendars();
        // b fails, and c is dropped as a whole, including its good event c1. Only the primary and
        // d remain, in list order.
        QCOMPARE(idsOf(items), (QStringList{QStringLiteral("p1"), QStringLiteral("d1")}));
        const QStringList lines = printed(QStringLiteral("Calendar "));
        QCOMPARE(lines.size(), 2);
        // A calendar with a summary is named by that summary in the failure line.
        QVERIFY2(lines[0].startsWith(QStringLiteral("Calendar Shared B failed: http(500, ")), qPrintable(lines[0]));
        // A bad event fails its whole calendar, which is then named by its id.
        QVERIFY2(lines[1].startsWith(QStringLiteral("Calendar c@group failed: decode(GList.items[1].end")),
                 qPrintable(lines[1]));
    }

    // The fetch throws only when every calendar fails, and then with the error of the last
    // calendar tried.
    void everyCalendarFailingThrowsTheLast_data()
    {
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<bool>("throws");
        QTest::newRow("both fail") << 404 << true;
        QTest::newRow("the second succeeds with no events") << 200 << false;
    }

    void everyCalendarFailingThrowsTheLast()
    {
        QFETCH(int, secondStatus);
        QFETCH(bool, throws);
        load(json("{'calendars':[{'primary':true},{'id':'b@group','summary':'B','selected':true}]}"));
        // The primary answers 500 and the second calendar answers 404, so a 404 in the thrown
        // error proves it is the last failure, not the first.
        m_fake->failRoute("GET", QString::fromLatin1(eventsPath("student%40example.com")), 500, "{}");
        if (secondStatus != 200)
            m_fake->failRoute("GET", QString::fromLatin1(eventsPath("b%40group")), secondStatus, "{}");

        const auto outcome = run(fetchAll(m_fake->mintAccessToken(), 124));
        QCOMPARE(bool(outcome.error), throws);
        if (throws) {
            // The HTTP failure arrives as an AuthError that carries its status.
            const auto error = errorAs<AuthError>(outcome.error);
            QVERIFY(error);
            QCOMPARE(error->status(), 404);
            // No task request after a failed calendar read.
            QVERIFY(requestsTo(taskListsPath).isEmpty());
        } else {
            // One calendar answering 200 with nothing is enough to avoid the throw, and the task
            // read then goes ahead.
            QVERIFY(outcome.value->items.isEmpty());
            QCOMPARE(requestsTo(taskListsPath).size(), 1);
        }
    }

    void duplicateAcrossCalendarsKeepsTheFirst()
    {
        // The same event id appears in two calendars. The copy from the calendar read first, the
        // primary, is the one kept.
        load(json("{'calendars':["
                  "{'primary':true,'events':[{'id':'same','summary':'Mine','start':{'daysFromToday':1}}]},"
                  "{'id':'b@group','summary':'B','selected':true,'events':["
                  "  {'id':'same','summary':'Shared copy','start':{'daysFromToday':1}},"
                  "  {'id':'b1','summary':'B only','start':{'daysFromToday':2}}]}]}"));
        const QList<CalendarEvent> items = fetchCalendars();
        QCOMPARE(idsOf(items), (QStringList{QStringLiteral("same"), QStringLiteral("b1")}));
        QCOMPARE(items[0].title, QStringLiteral("Mine"));
        // The surviving copy is the primary's, which has no calendar name, while b1 carries "B".
        QVERIFY(!items[0].calendarName);
        QCOMPARE(items[1].calendarName, std::optional<QString>(QStringLiteral("B")));
    }

    void cancelledAndDeletedItemsLeftOut()
    {
        load(json("{'calendars':[{'primary':true,'events':["
                  "  {'id':'kept','summary':'K','start':{'daysFromToday':1}},"
                  "  {'id':'gone','summary':'G','status':'cancelled','forceListed':true,'start':{'daysFromToday':1}}]}],"
                  "'taskLists':[{'id':'L1','tasks':["
                  "  {'id':'t1','title':'T','due':{'daysFromToday':1}},"
                  "  {'id':'t2','title':'D','deleted':true,'forceListed':true,'due':{'daysFromToday':1}}]}]}"));
        const auto outcome = run(fetchAll(m_fake->mintAccessToken(), 124));
        QVERIFY(outcome.value);
        QCOMPARE(idsOf(outcome.value->items), (QStringList{QStringLiteral("kept"), QStringLiteral("task-t1")}));
    }

    // --- identifiers in paths ---

    void identifiersSentAsOneSegment()
    {
        // '/', '#', '?' and '@' in an id would otherwise start a new segment, a fragment or a
        // query. ".." would climb a path level.
        load(json("{'calendars':[{'primary':true},"
                  "{'id':'team/a#b?c@group','summary':'Team','selected':true,'events':[{'id':'x1','summary':'X','start':{'daysFromToday':1}}]},"
                  "{'id':'..','summary':'Dots','selected':true}],"
                  "'taskLists':[{'id':'a/b','tasks':[{'id':'t1','title':'T','due':{'daysFromToday':1}}]}]}"));
        const auto outcome = run(fetchAll(m_fake->mintAccessToken(), 124));
        QVERIFY(outcome.value);
        QCOMPARE(idsOf(outcome.value->items), (QStringList{QStringLiteral("x1"), QStringLiteral("task-t1")}));
        // The task list id is kept unencoded on the item, while the path carries "a%2Fb".
        QCOMPARE(outcome.value->items.at(1).taskListID, std::optional<QString>(QStringLiteral("a/b")));
        const QStringList expected{
            QString::fromLatin1("GET " + calendarListPath),
            QString::fromLatin1("GET " + eventsPath("student%40example.com")),
            QString::fromLatin1("GET " + eventsPath("team%2Fa%23b%3Fc%40group")),
            QString::fromLatin1("GET " + taskListsPath),
            QString::fromLatin1("GET " + tasksPath("a%2Fb")),
        };
        // ".." is refused before anything is sent, and only that calendar fails.
        QCOMPARE(requestLines(), expected);
        QCOMPARE(printed(QStringLiteral("Calendar Dots failed: invalidIdentifier")).size(), 1);
    }

    // --- tasks ---

    void taskReadFailureKeepsCalendarItems_data()
    {
        QTest::addColumn<QString>("failingPath");
        // A wildcard that matches the task-lists request whatever the user segment is.
        QTest::newRow("task lists") << QStringLiteral("/tasks/v1/users/*/lists");
        // L1 is read successfully before L2 fails.
        QTest::newRow("the second list") << QString::fromLatin1(tasksPath("L2"));
    }

    void taskReadFailureKeepsCalendarItems()
    {
        QFETCH(QString, failingPath);
        load(json("{'calendars':[{'primary':true,'events':[{'id':'p1','summary':'P','start':{'daysFromToday':1}}]}],"
                  "'taskLists':[{'id':'L1','tasks':[{'id':'t1','title':'T1','due':{'daysFromToday':1}}]},"
                  "{'id':'L2','tasks':[{'id':'t2','title':'T2','due':{'daysFromToday':1}}]}]}"));
        m_fake->failRoute("GET", failingPath, 500, R"({"error":{"code":500,"message":"Backend Error"}})");

        // A failed task read does not fail the fetch. The calendar items come back with
        // tasksFailed set.
        const auto outcome = run(fetchAll(m_fake->mintAccessToken(), 124));
        QVERIFY(outcome.value);
        // Tasks of a list read before the failure go with it.
        QCOMPARE(idsOf(outcome.value->items), QStringList{QStringLiteral("p1")});
        QVERIFY(outcome.value->tasksFailed);
        const QStringList lines = printed(QStringLiteral("Tasks fetch failed: "));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QStringLiteral("Tasks fetch failed: http(500, ")), qPrintable(lines[0]));
    }

    // --- the whole window, through the background sync ---

    void syncReadsTheWindowInOrder()
    {
        // The hidden calendar is neither selected nor primary, and a primary exists, so it is not
        // read. p2's description links to task web-t1. t2 is completed, and t4 has no due date.
        QJsonObject scenario = json(
            "{'calendars':["
            "{'primary':true,'pageSize':2,'events':["
            "  {'id':'p1','summary':'Lecture','start':{'daysFromToday':1,'time':'09:00'}},"
            "  {'id':'p2','summary':'Problem set 4','description':'https://tasks.google.com/task/web-t1?sa=6',"
            "   'start':{'daysFromToday':1},'end':{'daysFromToday':2}},"
            "  {'id':'p3','summary':'Seminar','start':{'daysFromToday':2,'time':'11:00'}}]},"
            "{'id':'hidden@group','summary':'Hidden','events':[{'id':'h1','summary':'H','start':{'daysFromToday':1}}]},"
            "{'id':'math@group','summary':'MATH 101','selected':true,'backgroundColor':'#ffad46',"
            "  'events':[{'id':'m1','summary':'MATH 101 Lecture','start':{'daysFromToday':3,'time':'11:00'}}]}],"
            "'taskLists':["
            "{'id':'L1','pageSize':1,'tasks':["
            "  {'id':'t1','webId':'web-t1','title':'Problem set 4','notes':'Q 1-5','due':{'daysFromToday':1}},"
            "  {'id':'t2','title':'Return books','status':'completed','due':{'daysFromToday':3}}]},"
            "{'id':'L2','tasks':[{'id':'t3','title':'Read','due':{'daysFromToday':4}},{'id':'t4','title':'No due'}]}]}");
        load(scenario);
        markLaunchedBefore();
        storeRefreshToken();

        QCOMPARE(QCoro::waitFor(CalendarSync::syncCache()), CalendarSync::Outcome::Saved);

        // A token exchange, then the calendar list, the primary in two pages (3 events at page
        // size 2), math, the task lists, L1 in two pages (page size 1) and L2 once.
        const QStringList expected{
            QStringLiteral("POST /token"),
            QString::fromLatin1("GET " + calendarListPath),
            QString::fromLatin1("GET " + eventsPath("student%40example.com")),
            QString::fromLatin1("GET " + eventsPath("student%40example.com")),
            QString::fromLatin1("GET " + eventsPath("math%40group")),
            QString::fromLatin1("GET " + taskListsPath),
            QString::fromLatin1("GET " + tasksPath("L1")),
            QString::fromLatin1("GET " + tasksPath("L1")),
            QString::fromLatin1("GET " + tasksPath("L2")),
        };
        QCOMPARE(requestLines(), expected);
        // One access token for the whole fetch.
        const auto requests = m_fake->requests();
        // Starting at index 2 compares every API request with the first one after the token
        // exchange.
        for (qsizetype i = 2; i < requests.size(); ++i)
            QCOMPARE(requests[i].authorization, requests[1].authorization);

        const QList<CalendarEvent> cached = EventStore::load();
        // Google's order within a calendar (the all-day item starts at midnight).
        QCOMPARE(idsOf(cached), (QStringList{QStringLiteral("p2"), QStringLiteral("p1"), QStringLiteral("p3"),
                                           QStringLiteral("m1"), QStringLiteral("task-t2"), QStringLiteral("task-t3")}));
        const CalendarEvent &linked = cached[0];
        QVERIFY(linked.isAllDay);
        // An all-day item starts and ends at local midnight, so p2 sorts before p1 at 09:00 on the
        // same day.
        QCOMPARE(linked.start, QDate::currentDate().addDays(1).startOfDay());
        QCOMPARE(linked.end, QDate::currentDate().addDays(2).startOfDay());
        QCOMPARE(linked.taskID, std::optional<QString>(QStringLiteral("web-t1")));
        QCOMPARE(linked.notes, std::optional<QString>(QStringLiteral("Q 1-5")));
        QCOMPARE(linked.taskListID, std::optional<QString>(QStringLiteral("L1")));
        QCOMPARE(linked.apiTaskID, std::optional<QString>(QStringLiteral("t1")));
        // The task's fields move onto the linked event: web id, notes, list id, API id and
        // completion.
        QCOMPARE(linked.completed, std::optional<bool>(false));
        // Index 3 is m1, which takes the calendar's background colour.
        QCOMPARE(cached[3].calendarColour, std::optional<QString>(QStringLiteral("#ffad46")));
        QCOMPARE(GoogleToken::accountEmail(), std::optional<QString>(account));
        QVERIFY(printed(QStringLiteral("CalendarSync failed")).isEmpty());
    }

    void syncOnAFreshInstallSendsNothing()
    {
        load(json("{'calendars':[{'primary':true}]}"));
        storeRefreshToken();
        // A stored token alone does not make a sync possible; hasLaunchedBefore is missing.
        QVERIFY(GoogleToken::isFreshInstall());
        QCOMPARE(QCoro::waitFor(CalendarSync::syncCache()), CalendarSync::Outcome::Failed);
        QVERIFY(m_fake->requests().isEmpty());
        QVERIFY(!EventStore::exists());
        // Nothing is logged either, so a fresh install is refused quietly rather than reported.
        QVERIFY(printed(QStringLiteral("CalendarSync")).isEmpty());
    }

    void syncFailureKeepsTheCache_data()
    {
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<QString>("line");
        // No refresh token, so the sync fails before any request and says so.
        QTest::newRow("not signed in") << false << QStringLiteral("CalendarSync failed: notSignedIn");
        QTest::newRow("every calendar fails") << true << QStringLiteral("CalendarSync failed: http(503, ");
    }

    void syncFailureKeepsTheCache()
    {
        QFETCH(bool, tokenStored);
        QFETCH(QString, line);
        load(json("{'calendars':[{'primary':true,'events':[{'id':'p1','summary':'P','start':{'daysFromToday':1}}]}]}"));
        markLaunchedBefore();
        if (tokenStored)
            storeRefreshToken();
        // "**" matches the events path of any calendar, and Fault::always keeps each attempt
        // failing, so every calendar fails.
        m_fake->failRoute("GET", QString::fromLatin1(eventsPath("**")), 503, "{}", fakegoogle::Fault::always);
        CalendarEvent old(QStringLiteral("old"), QStringLiteral("Old"), std::nullopt,
                          QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc().addSecs(60), false);
        QVERIFY(EventStore::save({old}));
        // The modification time must still match after the failed sync. The 20 ms wait gives a
        // rewrite the chance to produce a different time.
        const QDateTime savedAt = QFileInfo(*EventStore::fileURL()).lastModified();
        QTest::qWait(20);

        QCOMPARE(QCoro::waitFor(CalendarSync::syncCache()), CalendarSync::Outcome::Failed);
        QCOMPARE(idsOf(EventStore::load()), QStringList{QStringLiteral("old")});
        QCOMPARE(QFileInfo(*EventStore::fileURL()).lastModified(), savedAt);
        const QStringList lines = printed(QStringLiteral("CalendarSync failed: "));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(line), qPrintable(lines[0]));
    }

    // --- what the cache keeps of a source that could not be read ---

    void syncKeepsWhatAFailedReadCouldNotBring_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status"); // 0: the connection drops
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("twinKeepsItsTask");
        QTest::addColumn<QString>("line");

        // The first sync's ids, sorted. Because p2 is linked to t2, there is no "task-t2".
        const QStringList everything{QStringLiteral("b1"), QStringLiteral("p1"), QStringLiteral("p2"),
                                     QStringLiteral("task-t1")};
        // Failing rows keep the cached items of the unreadable source. The last two rows answer
        // successfully with nothing, and there the source's items go.
        const QString lists = QStringLiteral("/tasks/v1/users/*/lists");
        const QString tasks = QString::fromLatin1(tasksPath("L1"));
        const QString second = QString::fromLatin1(eventsPath("b%40group"));
        const QByteArray error = R"({"error":{"code":500,"message":"Backend Error"}})";
        QTest::newRow("task lists answer 500") << lists << 500 << error << everything << true
                                               << QStringLiteral("Tasks fetch failed: http(500, ");
        QTest::newRow("a list's tasks answer 401") << tasks << 401 << error << everything << true
                                                   << QStringLiteral("Tasks fetch failed: http(401, ");
        QTest::newRow("a list's tasks answer 503") << tasks << 503 << error << everything << true
                                                   << QStringLiteral("Tasks fetch failed: http(503, ");
        QTest::newRow("a list's tasks drop") << tasks << 0 << QByteArray() << everything << true
                                             << QStringLiteral("Tasks fetch failed: network(");
        QTest::newRow("the second calendar answers 500") << second << 500 << error << everything << true
                                                         << QStringLiteral("Calendar B failed: http(500, ");
        // The list failing means only the primary is read, so b1 survives from the cache even
        // though b was never asked for.
        QTest::newRow("the calendar list answers 500")
            << QString::fromLatin1(calendarListPath) << 500 << error << everything << true
            << QStringLiteral("Calendar list failed: http(500, ");
        // A task list answering with no items really is empty: task-t1 goes, and p2 loses its link
        // to t2.
        QTest::newRow("a list answers with no tasks")
            << tasks << 200 << QByteArray("{\"kind\":\"tasks#tasks\"}")
            << QStringList{QStringLiteral("b1"), QStringLiteral("p1"), QStringLiteral("p2")} << false << QString();
        // An empty answer from B removes b1. The tasks are unaffected, so p2 stays linked.
        QTest::newRow("the second calendar answers with no events")
            << second << 200 << QByteArray("{\"kind\":\"calendar#events\",\"items\":[]}")
            << QStringList{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("task-t1")} << true << QString();
    }

    void syncKeepsWhatAFailedReadCouldNotBring()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, kept);
        QFETCH(bool, twinKeepsItsTask);
        QFETCH(QString, line);
        load(json("{'calendars':[{'primary':true,'events':["
                  "  {'id':'p1','summary':'P','start':{'daysFromToday':1,'time':'09:00'}},"
                  "  {'id':'p2','summary':'Essay','description':'https://tasks.google.com/task/web-t2?sa=6',"
                  "   'start':{'daysFromToday':2}}]},"
                  "{'id':'b@group','summary':'B','selected':true,'events':["
                  "  {'id':'b1','summary':'B1','start':{'daysFromToday':3,'time':'10:00'}}]}],"
                  "'taskLists':[{'id':'L1','tasks':[{'id':'t1','title':'T1','due':{'daysFromToday':1}},"
                  "  {'id':'t2','webId':'web-t2','title':'Essay','due':{'daysFromToday':2}}]}]}"));
        markLaunchedBefore();
        storeRefreshToken();
        QCOMPARE(QCoro::waitFor(CalendarSync::syncCache()), CalendarSync::Outcome::Saved);
        QList<CalendarEvent> cached = EventStore::load();
        QStringList ids = idsOf(cached);
        ids.sort();
        QCOMPARE(ids, (QStringList{QStringLiteral("b1"), QStringLiteral("p1"), QStringLiteral("p2"),
                                   QStringLiteral("task-t1")}));

        // What the cache held of the same sources before the new window began.
        const QDateTime longAgo = QDateTime::currentDateTimeUtc().addDays(-100);
        // Both old items lie 100 days back, before the window that starts at most two months back.
        // They belong to L1 and to calendar B, the sources that fail below.
        CalendarEvent oldTask(QStringLiteral("task-t9"), QStringLiteral("Old"), std::nullopt, longAgo,
                              longAgo.addSecs(1800), false);
        oldTask.googleTask = true;
        oldTask.apiTaskID = QStringLiteral("t9");
        oldTask.taskListID = QStringLiteral("L1");
        CalendarEvent oldEvent(QStringLiteral("b9"), QStringLiteral("Old B"), std::nullopt, longAgo,
                               longAgo.addSecs(3600), false);
        oldEvent.calendarName = QStringLiteral("B");
        // In no row do b9 or task-t9 reach the kept list. Carrying items over for a failed source
        // takes only those inside the new window.
        QVERIFY(EventStore::save(cached << oldTask << oldEvent));

        if (status == 0)
            m_fake->dropRoute("GET", path);
        else
            m_fake->failRoute("GET", path, status, body);
        // Moved forward so only the second sync's lines are counted.
        m_linesBefore = nettest::LogCapture::lines().size();
        QCOMPARE(QCoro::waitFor(CalendarSync::syncCache()), CalendarSync::Outcome::Saved);

        const QList<CalendarEvent> stored = EventStore::load();
        ids = idsOf(stored);
        ids.sort();
        QCOMPARE(ids, kept);
        const auto twin = std::find_if(stored.cbegin(), stored.cend(),
                                       [](const CalendarEvent &item) { return item.id == QLatin1String("p2"); });
        QVERIFY(twin != stored.cend());
        // The link fields survive when tasks could not be read, and also when only a calendar
        // failed.
        QCOMPARE(twin->apiTaskID, twinKeepsItsTask ? std::optional<QString>(QStringLiteral("t2")) : std::nullopt);
        QCOMPARE(twin->taskListID, twinKeepsItsTask ? std::optional<QString>(QStringLiteral("L1")) : std::nullopt);
        // The "Ta" prefix catches "Tasks fetch failed". "Calendar " catches both "Calendar list
        // failed" and "Calendar B failed".
        const QStringList failures = printed(QStringLiteral("Ta")) + printed(QStringLiteral("Calendar "));
        QCOMPARE(failures.size(), line.isEmpty() ? 0 : 1);
        if (!line.isEmpty())
            QVERIFY2(failures[0].startsWith(line), qPrintable(failures[0]));
    }

    // --- two syncs over one cache ---

    void aSyncThatBeganEarlierNeverReplacesANewerCache_data()
    {
        // True: a later full sync saves first. False: the change is applied to the cache directly,
        // as the window does.
        QTest::addColumn<bool>("laterSync"); // else only the change request
        QTest::newRow("a later sync saved meanwhile") << true;
        QTest::newRow("a change completed meanwhile") << false;
    }

    void aSyncThatBeganEarlierNeverReplacesANewerCache()
    {
        QFETCH(bool, laterSync);
        load(json("{'calendars':[{'primary':true,'events':["
                  "  {'id':'p1','summary':'P1','start':{'daysFromToday':1,'time':'09:00'}},"
                  "  {'id':'p2','summary':'P2','start':{'daysFromToday':2,'time':'09:00'}}]}],"
                  "'taskLists':[{'id':'L1','tasks':[{'id':'t1','title':'T1','due':{'daysFromToday':1}}]}]}"));
        markLaunchedBefore();
        storeRefreshToken();
        QCOMPARE(QCoro::waitFor(CalendarSync::syncCache()), CalendarSync::Outcome::Saved);

        // The older sync has read the calendar and waits for the tasks.
        m_fake->stallRoute("GET", QString::fromLatin1(tasksPath("L1")), 1, 1000);
        m_fake->clearRequests();
        QCoro::Task<CalendarSync::Outcome> older = CalendarSync::syncCache();
        // Polls until the stalled request has actually arrived, so the older sync has surely begun
        // before the delete.
        QTRY_VERIFY(!requestsTo(tasksPath("L1")).isEmpty());

        // Counts cache-change notices from here on.
        std::atomic<int> widgetReloads = 0;
        EventStore::setStoredItemsListener([&widgetReloads] { ++widgetReloads; });
        const QString token = m_fake->mintAccessToken();
        QVERIFY(!run(CalendarService::deleteEvent(QStringLiteral("p2"), token)).error);
        if (laterSync) {
            QCOMPARE(QCoro::waitFor(CalendarSync::syncCache()), CalendarSync::Outcome::Saved);
        } else {
            // The cache as the window leaves it once it has shown the change.
            QList<CalendarEvent> shown = EventStore::load();
            shown.removeIf([](const CalendarEvent &item) { return item.id == QLatin1String("p2"); });
            QVERIFY(EventStore::save(shown));
        }
        // Whatever the cache holds now must survive the older sync untouched.
        const QByteArray before = cacheBytes();
        m_linesBefore = nettest::LogCapture::lines().size();

        // The older sync finishes with Superseded and saves nothing, so p2, which it still holds,
        // does not come back.
        QCOMPARE(QCoro::waitFor(std::move(older)), CalendarSync::Outcome::Superseded);
        // Cleared before the counter goes out of scope; the listener captures it by reference.
        EventStore::setStoredItemsListener({});
        QCOMPARE(cacheBytes(), before);
        QVERIFY(!idsOf(EventStore::load()).contains(QStringLiteral("p2")));
        QVERIFY(printed(QStringLiteral("CalendarSync failed")).isEmpty());
        // The widget heard once, as the delete took the item out of the
        // cache; nothing of the older sync.
        QCOMPARE(widgetReloads.load(), 1);
    }

    // A sign-out while a sync waits on Google: the sync began before it, so
    // nothing it read of the account comes back (cache, e-mail, scopes).
    void aSignOutDuringASyncLeavesNothingOfTheAccount_data()
    {
        // Each row stalls the sync at a different request: token exchange, calendar list, events
        // or tasks.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("the token exchange") << QByteArray("POST") << QByteArray("/token");
        QTest::newRow("the calendar list") << QByteArray("GET") << calendarListPath;
        QTest::newRow("the calendar read") << QByteArray("GET") << eventsPath("student%40example.com");
        QTest::newRow("the tasks read") << QByteArray("GET") << tasksPath("L1");
    }

    void aSignOutDuringASyncLeavesNothingOfTheAccount()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        load(json("{'calendars':[{'primary':true,'events':["
                  "  {'id':'p1','summary':'P1','start':{'daysFromToday':1,'time':'09:00'}}]}],"
                  "'taskLists':[{'id':'L1','tasks':[{'id':'t1','title':'T1','due':{'daysFromToday':1}}]}]}"));
        markLaunchedBefore();
        storeRefreshToken();
        QCOMPARE(QCoro::waitFor(CalendarSync::syncCache()), CalendarSync::Outcome::Saved);
        QCOMPARE(GoogleToken::accountEmail(), std::optional<QString>(account));

        // Stalls the chosen request, and clearRequests() leaves only the second sync's requests to
        // wait for.
        m_fake->stallRoute(method, QString::fromLatin1(path), 1, 500);
        m_fake->clearRequests();
        QCoro::Task<CalendarSync::Outcome> running = CalendarSync::syncCache();
        QTRY_VERIFY(!requestsTo(path).isEmpty());

        // The sign-out as Settings makes it: the token, the account's
        // settings, then the cache.
        QCOMPARE(GoogleToken::deleteKeychain(), platform::SecretStore::Ok);
        QVERIFY(sharedDefaults()->remove(SharedKey::grantedScopes));
        QVERIFY(sharedDefaults()->remove(SharedKey::googleAccountEmail));
        // clearAfterSignOut() is awaited synchronously through result() before the stalled sync is
        // let go.
        QVERIFY(EventStore::clearAfterSignOut().result());

        QCOMPARE(QCoro::waitFor(std::move(running)), CalendarSync::Outcome::Superseded);
        // The cleared cache is written as an empty JSON array, and the superseded sync does not
        // overwrite it.
        QCOMPARE(cacheBytes(), QByteArray("[]"));
        QVERIFY(!GoogleToken::accountEmail());
        // The sync writes back neither the e-mail nor the granted scopes after the sign-out.
        QVERIFY(!sharedDefaults()->stringValue(SharedKey::grantedScopes));
    }

    // A readable but empty window still writes a cache file, so an empty list is not mistaken for
    // a missing cache.
    void syncWithNothingInTheWindowSavesAnEmptyList()
    {
        load(json("{'calendars':[{'primary':true}]}"));
        markLaunchedBefore();
        storeRefreshToken();
        QCOMPARE(QCoro::waitFor(CalendarSync::syncCache()), CalendarSync::Outcome::Saved);
        QVERIFY(EventStore::exists());
        QVERIFY(EventStore::load().isEmpty());
    }

    void syncReportsAFailedSave()
    {
        load(json("{'calendars':[{'primary':true,'events':[{'id':'p1','summary':'P','start':{'daysFromToday':1}}]}]}"));
        markLaunchedBefore();
        storeRefreshToken();
        // A folder where the cache file should be: the save cannot replace it.
        QVERIFY(QDir().mkpath(*EventStore::fileURL()));
        QCOMPARE(QCoro::waitFor(CalendarSync::syncCache()), CalendarSync::Outcome::Failed);
        // The save failure is logged by EventStore. The sync returns Failed without adding a
        // CalendarSync line of its own.
        QCOMPARE(printed(QStringLiteral("EventStore save failed: ")).size(), 1);
        QVERIFY(printed(QStringLiteral("CalendarSync failed")).isEmpty());
    }
};

// Runs without a GUI application. QTest calls initMain() first, so the time zone is set before any
// test runs.
QTEST_GUILESS_MAIN(TestGoogleRead)
#include "test_google_read.moc"
