// Renaming a course in its coming events: the new titles, and the requests
// against the loopback stand-in, through a series' master where it may.
#include "EditingTestSupport.h"

#include "common/NetTestSupport.h"
#include "common/TestEnvironment.h"

#include "Vandrel/data/google/CalendarService.h"
#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/changes/FutureEvents.h"
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/editing/CourseRenamer.h"
#include "Vandrel/data/changes/CalendarServiceSend.h"

#include <QTest>

using namespace vandrel;
using editingtest::object;
namespace renamer = vandrel::CourseRenamer;
using Status = renamer::Outcome::Status;

namespace {

// Builds a course with a null id and, unless one is given, an empty name, since these tests pass
// courses by code and name alone.
Course course(const QString &code, const QString &name = QString())
{
    return Course{QUuid(), code, name};
}

// The API path of the primary calendar's events; sent() cuts it and the slash after it from each
// request path, so ".../events/hist3" reads as "hist3", and the failing routes below are built
// from it.
const QByteArray eventsPath = "/calendar/v3/calendars/primary/events";

// A single timed event with id "hist<n>" titled "HIST200 Lecture", starting n days ahead at 10:00,
// so lecture(1) to lecture(5) fall on successive days and are found and listed in that order.
QJsonObject lecture(int n)
{
    return QJsonObject{{"id", QStringLiteral("hist%1").arg(n)},
                       {"summary", "HIST200 Lecture"},
                       {"start", QJsonObject{{"daysFromToday", n}, {"time", "10:00"}}}};
}

// A weekly series of count occurrences from fromDay days ahead at 15:00; series(..., 35, 4) falls
// 35, 42, 49 and 56 days ahead, and series(..., -30, 8) falls at -30, -23, -16, -9, -2, 5, 12 and
// 19, so only its last three are still to come.
QJsonObject series(const QString &id, const QString &title, int fromDay, int count)
{
    return QJsonObject{{"id", id},
                       {"summary", title},
                       {"start", QJsonObject{{"daysFromToday", fromDay}, {"time", "15:00"}}},
                       {"recurrence", QJsonArray{QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=%1").arg(count)}}};
}

} // namespace

// Checks how CourseRenamer retitles the events of a course whose code or name changed, which
// changes it offers, and which requests apply sends to a fake Google calendar server: a series'
// master where one request can cover all chosen occurrences, otherwise each occurrence alone,
// stopping at the first failure.
class TestCourseRename : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private:
    // Rebuilt in init and dropped in cleanup, so each test function starts with fresh events, a
    // fresh request log and a signed-in token.
    std::unique_ptr<editingtest::StandIn> m_google;

    // Runs findChanges to the end; a failure only warns and gives an empty list, so the caller's
    // size comparison is what reports it.
    QList<renamer::Change> changes(const Course &old, const Course &updated)
    {
        const auto found = nettest::run(renamer::findChanges(old, updated));
        if (!found.value)
            qWarning("findChanges failed");
        return found.value.value_or(QList<renamer::Change>());
    }

    // chosen is the ticked subset and all is the full list findChanges gave; the results come back
    // as a Report of per-change outcomes.
    renamer::Report apply(const QList<renamer::Change> &chosen, const QList<renamer::Change> &all,
                          const Course &old, const Course &updated)
    {
        // Clearing first keeps the setup's own requests, such as findChanges' reads or a test's
        // PATCH, out of what sent() reports.
        m_google->fake().clearRequests();
        // waitFor blocks the test until the coroutine ends, so every request apply makes is logged
        // before sent() is read.
        return QCoro::waitFor(renamer::apply(chosen, all, old, updated));
    }

    // Method and path of every API request since the last clear.
    QStringList sent() const
    {
        QStringList result;
        for (const auto &request : m_google->fake().requests()) {
            // Token requests come from signing in, not from the event API, so only event requests
            // are listed, as "PATCH hist3" or "GET seminar".
            if (request.rawPath != "/token")
                result.append(QString::fromLatin1(request.method + ' ' + request.rawPath.mid(eventsPath.size() + 1)));
        }
        return result;
    }

    // Reads the coming events back from the server after an apply, to check the titles that were
    // really stored rather than the requests; its own requests enter the log, so tests call sent()
    // before it.
    QStringList comingTitles()
    {
        // A fresh access token, as futureEvents takes one explicitly.
        const QString token = QCoro::waitFor(GoogleToken::accessToken());
        // Only events from now on are returned, matching what findChanges offers.
        const auto events = nettest::run(CalendarService::futureEvents(QDateTime::currentDateTimeUtc(), token));
        QStringList titles;
        for (const auto &event : events.value.value_or(QList<CalendarService::TitledEvent>()))
            titles.append(event.title);
        return titles;
    }

private Q_SLOTS:
    void init() { m_google = std::make_unique<editingtest::StandIn>(); }
    void cleanup() { m_google.reset(); }

    // Each row gives an event title, the course before and after, and the title retitle should
    // produce.
    void retitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("oldCode");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newCode");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("expected"); // empty: no change

        // The code in the title is written with a space, yet only the name changes, and the code
        // keeps the spacing the title gave it.
        QTest::newRow("a new name") << "Ethnomusicology (MUSC 141)" << "MUSC141" << "Ethnomusicology" << "MUSC141"
                                    << "World Music" << "World Music (MUSC 141)";
        // The code is unchanged and the old name is not in the title, so there is nothing to
        // rewrite.
        QTest::newRow("a new name, title without it") << "MUSC141 Lab" << "MUSC141" << "Ethnomusicology"
                                                      << "MUSC141" << "World Music" << "";
        // The code matches in any case, and with a space, hyphen or en dash between letters and
        // digits; the new code is written as the course gives it.
        QTest::newRow("lower case") << "musc141 Lecture" << "MUSC141" << "" << "MUSC142" << "" << "MUSC142 Lecture";
        QTest::newRow("hyphen") << "MUSC-141 Lecture" << "MUSC141" << "" << "MUSC142" << "" << "MUSC142 Lecture";
        QTest::newRow("space") << "MUSC 141 Lecture" << "MUSC141" << "" << "MUSC142" << "" << "MUSC142 Lecture";
        // Every occurrence of the code is replaced, each with its own separator.
        QTest::newRow("en dash, twice") << "MUSC\u2013141 and MUSC141" << "MUSC141" << "" << "MUSC142" << ""
                                        << "MUSC142 and MUSC142";
        // The code must not run on into another letter or digit on either side, so these two
        // titles keep their codes.
        QTest::newRow("a longer code") << "MUSC1410 Lecture" << "MUSC141" << "" << "MUSC142" << "" << "";
        QTest::newRow("a letter before") << "XMUSC141 Lecture" << "MUSC141" << "" << "MUSC142" << "" << "";
        // Code and name both change, and both are replaced where they appear.
        QTest::newRow("code and name") << "MUSC141 Ethnomusicology" << "MUSC141" << "Ethnomusicology" << "WMUS200"
                                       << "World Music" << "WMUS200 World Music";
        // Unlike the code, the name is matched only in its exact case.
        QTest::newRow("the name is case-sensitive") << "MUSC141 ethnomusicology" << "MUSC141" << "Ethnomusicology"
                                                    << "MUSC141" << "World Music" << "";
        // A code made of letters alone gives no change here.
        QTest::newRow("a code without digits") << "ORCH rehearsal" << "ORCH" << "" << "BAND" << "" << "";
    }

    void retitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, oldCode);
        QFETCH(QString, oldName);
        QFETCH(QString, newCode);
        QFETCH(QString, newName);
        QFETCH(QString, expected);
        // retitle gives no value when nothing changes; that is mapped to an empty string to meet
        // the rows' empty expectation.
        QCOMPARE(renamer::retitle(title, course(oldCode, oldName), course(newCode, newName)).value_or(QString()),
                 expected);
    }

    void codePattern()
    {
        // The code is split where letters give way to digits, with an optional space, hyphen or en
        // dash there; the lookbehind and lookahead bar a letter or digit on either side, which is
        // why "MUSC1410" and "XMUSC141" do not match.
        QCOMPARE(renamer::codePattern("MUSC141"), "(?<![A-Za-z0-9])MUSC[ \\-\u2013]?141(?![A-Za-z0-9])");
        // With no digits there is no split, so no separator is allowed inside the code.
        QCOMPARE(renamer::codePattern("ORCH"), "(?<![A-Za-z0-9])ORCH(?![A-Za-z0-9])");
    }

    // An event that began an hour ago and ends in an hour is not offered; only lecture(1),
    // tomorrow, is.
    void aRunningEventIsNotOffered()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Builds Google's timed-event form: a dateTime string with its time zone.
        const auto time = [](const QDateTime &at) {
            return QJsonObject{{"dateTime", formatInternetDateTime(at)}, {"timeZone", "Europe/Berlin"}};
        };
        QJsonObject running{{"id", "running"}, {"summary", "HIST200 Lecture"}, {"start", time(now.addSecs(-3600))},
                            {"end", time(now.addSecs(3600))}};
        QVERIFY(m_google->load({running, lecture(1)}));
        const auto found = changes(course("HIST200"), course("HIST210"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].id, "hist1");
        QCOMPARE(found[0].newTitle, "HIST210 Lecture");
    }

    void aComingSeriesThroughItsMaster()
    {
        // Four weekly occurrences, the first 35 days ahead, so the whole series is still to come.
        QVERIFY(m_google->load({series("seminar", "ART300 Seminar", 35, 4)}));
        auto found = changes(course("ART300"), course("ART301"));
        // One change is offered for each occurrence, not one for the series.
        QCOMPARE(found.size(), 4);
        // One occurrence has a title of its own, which the master does not reach.
        const QString token = QCoro::waitFor(GoogleToken::accessToken());
        // The third occurrence's own id; a PATCH to it gives that occurrence a title of its own.
        const QString guest = found[2].id;
        // Sent before apply, so the log clear in apply keeps it out of sent().
        QCoro::waitFor(CalendarService::send("PATCH", CalendarService::eventURL(guest),
                                             QJsonObject{{"summary", "ART300 Seminar (guest)"}}, token));
        // Found again so the guest occurrence's change carries its own new title, "ART301 Seminar
        // (guest)".
        found = changes(course("ART300"), course("ART301"));

        const renamer::Report report = apply(found, found, course("ART300"), course("ART301"));
        QVERIFY(report.succeeded());
        // Four occurrences count as renamed though only two PATCHes go out.
        QCOMPARE(report.count(Status::renamed), 4);
        // The master is read once, one PATCH to it renames the three occurrences that follow it,
        // and the guest occurrence, which it does not reach, gets its own PATCH.
        QCOMPARE(sent(), QStringList({"GET seminar", "PATCH seminar", "PATCH " + guest}));
        QCOMPARE(comingTitles(), QStringList({"ART301 Seminar", "ART301 Seminar", "ART301 Seminar (guest)",
                                              "ART301 Seminar"}));
    }

    // Leaving one occurrence out rules out the master, since patching it would rename that
    // occurrence too; each chosen occurrence is then patched by its own id, with no read of the
    // master.
    void oneOccurrenceLeftOutGoesOneByOne()
    {
        QVERIFY(m_google->load({series("seminar", "ART300 Seminar", 35, 4)}));
        const auto found = changes(course("ART300"), course("ART301"));
        const QList<renamer::Change> chosen{found[0], found[1], found[3]};
        const renamer::Report report = apply(chosen, found, course("ART300"), course("ART301"));
        QVERIFY(report.succeeded());
        QCOMPARE(sent(), QStringList({"PATCH " + found[0].id, "PATCH " + found[1].id, "PATCH " + found[3].id}));
        // The occurrence left out, third in order, keeps its old title.
        QCOMPARE(comingTitles(), QStringList({"ART301 Seminar", "ART301 Seminar", "ART300 Seminar", "ART301 Seminar"}));
    }

    // Eight weekly occurrences begun 30 days ago leave three to come; patching the master would
    // retitle the past ones too.
    void aSeriesBegunInThePastKeepsItsMaster()
    {
        QVERIFY(m_google->load({series("studio", "ART300 Studio", -30, 8)}));
        const auto found = changes(course("ART300"), course("ART301"));
        QCOMPARE(found.size(), 3);
        const renamer::Report report = apply(found, found, course("ART300"), course("ART301"));
        QVERIFY(report.succeeded());
        // The master is still read, but each coming occurrence is then patched on its own.
        QCOMPARE(sent(), QStringList({"GET studio", "PATCH " + found[0].id, "PATCH " + found[1].id,
                                      "PATCH " + found[2].id}));
        // The master, and with it the past occurrences, keeps the old title.
        QCOMPARE(m_google->event("studio").value("summary").toString(), "ART300 Studio");
    }

    // Changes are sent one by one in order, and the first failure stops the rest.
    void theThirdOfFiveFails()
    {
        QVERIFY(m_google->load({lecture(1), lecture(2), lecture(3), lecture(4), lecture(5)}));
        const auto found = changes(course("HIST200"), course("HIST210"));
        QCOMPARE(found.size(), 5);
        // The server answers the PATCH of hist3 with a 500 status and an empty JSON body.
        m_google->fake().failRoute("PATCH", QString::fromLatin1(eventsPath) + "/hist3", 500, "{}");
        const renamer::Report report = apply(found, found, course("HIST200"), course("HIST210"));

        QVERIFY(!report.succeeded());
        QList<Status> statuses;
        for (const auto &outcome : report.outcomes)
            statuses.append(outcome.status);
        // hist4 and hist5 follow the failure and are marked notSent, not failed.
        QCOMPARE(statuses,
                 QList<Status>({Status::renamed, Status::renamed, Status::failed, Status::notSent, Status::notSent}));
        // The server's HTTP status is kept in the failed outcome's error.
        QCOMPARE(nettest::errorAs<AuthError>(report.outcomes[2].error)->status(), 500);
        // No request for hist4 or hist5 was made.
        QCOMPARE(sent(), QStringList({"PATCH hist1", "PATCH hist2", "PATCH hist3"}));
        // The two renamed before the failure keep their new titles; nothing is rolled back.
        QCOMPARE(comingTitles(), QStringList({"HIST210 Lecture", "HIST210 Lecture", "HIST200 Lecture",
                                              "HIST200 Lecture", "HIST200 Lecture"}));
    }

    // One lecture and a two-occurrence series give three changes, the series' occurrences after
    // the lecture.
    void aFailedMasterReadStandsForItsGroup()
    {
        QVERIFY(m_google->load({lecture(1), series("seminar", "HIST200 Seminar", 35, 2)}));
        const auto found = changes(course("HIST200"), course("HIST210"));
        QCOMPARE(found.size(), 3);
        // Reading the series' master fails with a 500 status.
        m_google->fake().failRoute("GET", QString::fromLatin1(eventsPath) + "/seminar", 500, "{}");
        const renamer::Report report = apply(found, found, course("HIST200"), course("HIST210"));
        // Series go first; the single lecture waited behind and was not sent.
        QCOMPARE(report.outcomes[0].change.id, "hist1");
        QCOMPARE(report.outcomes[0].status, Status::notSent);
        // Both series occurrences fail together, as their group rests on the one master read.
        QCOMPARE(report.outcomes[1].status, Status::failed);
        QCOMPARE(report.outcomes[2].status, Status::failed);
        // Nothing follows the failed read: neither a PATCH nor the lecture.
        QCOMPARE(sent(), QStringList{"GET seminar"});
    }

    // Without a token apply stops before any request: the error is in the report's failure, not in
    // an outcome.
    void aMissingTokenSendsNothing()
    {
        QVERIFY(m_google->load({lecture(1)}));
        const auto found = changes(course("HIST200"), course("HIST210"));
        // Found while signed in, so there is a change to apply.
        m_google->signOut();
        const renamer::Report report = apply(found, found, course("HIST200"), course("HIST210"));
        QCOMPARE(nettest::errorAs<AuthError>(report.failure)->kind(), AuthError::Kind::NotSignedIn);
        // The one change is marked notSent.
        QCOMPARE(report.count(Status::notSent), 1);
        // The raw log is checked, not sent(), so no token request was made either.
        QVERIFY(m_google->fake().requests().isEmpty());
    }

    // An empty choice is a success with no outcomes and no requests.
    void nothingTickedSucceeds()
    {
        QVERIFY(m_google->load({lecture(1)}));
        const auto found = changes(course("HIST200"), course("HIST210"));
        const renamer::Report report = apply({}, found, course("HIST200"), course("HIST210"));
        QVERIFY(report.succeeded());
        QVERIFY(report.outcomes.isEmpty());
        QVERIFY(sent().isEmpty());
    }
};

// QTEST_GUILESS_MAIN calls initMain before it creates the application, so the time zone is set
// before anything reads it.
QTEST_GUILESS_MAIN(TestCourseRename)
#include "test_course_rename.moc"
