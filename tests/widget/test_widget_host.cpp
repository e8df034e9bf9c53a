// The host's scheduling: the cache at once, then the entry due at the clock's
// time, a timeline asked at the reload date, after a clock jump, on a reload
// and after the refresh action; overlapping requests that share one sync
// against a stalled stand-in; and the reload channel's protocol.
#include "common/TestEnvironment.h"

#include "Tessaly/core/WidgetHost.h"
#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "common/StandIn.h"
#include "platform/MemorySecretStore.h"
#include "platform/TimelineReload.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace tessaly;
using namespace std::chrono_literals;

namespace {

QDateTime at(const QString &hhmm)
{
    return QDateTime::fromString(QStringLiteral("2026-03-02T%1:00+01:00").arg(hhmm), Qt::ISODate);
}

// Google holds one class, tomorrow at ten.
QJsonObject scenario()
{
    const QJsonObject seminar{{"id", "g1"},
                              {"summary", "Seminar from Google"},
                              {"start", QJsonObject{{"daysFromToday", 1}, {"time", "10:00"}}},
                              {"durationMinutes", 90}};
    return QJsonObject{{"account", "student@example.com"},
                       {"clientId", QString::fromUtf8(vandrel::build::googleClientId)},
                       {"calendars", QJsonArray{QJsonObject{{"primary", true}, {"events", QJsonArray{seminar}}}}}};
}

// The most a test waits for what it expects: far beyond what a loaded or
// instrumented machine takes.
constexpr int eventWaitMs = 30'000;

QStringList titles(const CalendarEntry &entry)
{
    QStringList found;
    for (const CalendarEvent &item : entry.events)
        found << item.title;
    return found;
}

} // namespace

class TestWidgetHost : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<platform::MemorySecretStore> m_store;
    QDateTime m_now;

    // Signed in with a cache of one class, saved long enough ago to be stale.
    std::unique_ptr<fakegoogle::FakeGoogle> signInWithAStaleCache()
    {
        QString error;
        auto fake = standin::start(scenario(), &error);
        if (!fake)
            qFatal("%s", qPrintable(error));
        vandrel::GoogleToken::saveKeychain(fake->mintRefreshToken());
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(3 * 3600);
        vandrel::EventStore::save({CalendarEvent(QStringLiteral("c"), QStringLiteral("Cached class"), std::nullopt,
                                                 start, start.addSecs(3600), false)});
        QFile file(*vandrel::EventStore::fileURL());
        file.open(QIODevice::ReadWrite);
        file.setFileTime(QDateTime::currentDateTime().addSecs(-2000), QFileDevice::FileModificationTime);
        return fake;
    }

    std::unique_ptr<WidgetHost> makeHost()
    {
        return std::make_unique<WidgetHost>(Provider(Provider::defaultRaceLimit, [this] { return m_now; },
                                                     QTimeZone("Europe/Berlin")));
    }

    // A host showing `families`, each with its first timeline.
    std::unique_ptr<WidgetHost> hostShowing(const QList<WidgetFamily> &families)
    {
        auto host = makeHost();
        QSignalSpy delivered(host.get(), &WidgetHost::timelineDelivered);
        for (const WidgetFamily family : families)
            host->addFamily(family);
        if (!QTest::qWaitFor([&] { return delivered.size() == families.size(); }, eventWaitMs))
            qFatal("no timeline came");
        return host;
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_home->filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_home->path().toUtf8());
        m_store = std::make_unique<platform::MemorySecretStore>();
        vandrel::GoogleToken::setSecretStore(m_store.get());
        // Signed out: a timeline request never waits for the network.
        vandrel::sharedDefaults()->setValue(vandrel::SharedKey::hasLaunchedBefore, true);
        CalendarEvent lecture(QStringLiteral("c"), QStringLiteral("Lecture"), std::nullopt, at("10:00").toUTC(),
                              at("11:00").toUTC(), false);
        QVERIFY(vandrel::EventStore::save({lecture}));
        m_now = at("08:30");
    }

    void cleanup()
    {
        qunsetenv("VANDREL_GOOGLE_BASE");
        vandrel::GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        m_home.reset();
    }

    void entryShownAtTheClocksTime_data()
    {
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("shown");
        QTest::newRow("at an entry's date") << "08:35" << "08:35";
        QTest::newRow("between two") << "08:37" << "08:35";
        QTest::newRow("before the first") << "08:00" << "08:30";
        QTest::newRow("after the last") << "23:59" << "11:00";
    }

    void entryShownAtTheClocksTime()
    {
        QFETCH(QString, clock);
        QFETCH(QString, shown);
        const Timeline timeline = makeTimeline(WidgetFamily::Small, vandrel::EventStore::load(), true, at("08:30"),
                                               QTimeZone("Europe/Berlin"));
        const std::optional<qsizetype> index = entryIndexAt(timeline, at(clock));
        QVERIFY(index);
        QCOMPARE(timeline.entries[*index].date, at(shown));
        QVERIFY(!entryIndexAt(Timeline{}, at(clock)));
    }

    void theCacheFirstThenTheTimeline()
    {
        auto host = makeHost();
        QList<CalendarEntry> shown;
        connect(host.get(), &WidgetHost::entryChanged, host.get(),
                [&](WidgetFamily family) { shown << *host->shownEntry(family); });
        host->addFamily(WidgetFamily::Medium);
        // The snapshot (the whole cache, signed out) at once, then the first entry of the timeline.
        QCOMPARE(shown.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, eventWaitMs);
        QCOMPARE(titles(shown[0]), QStringList{QStringLiteral("Lecture")});
        QVERIFY(!shown[0].signedIn);
        QCOMPARE(shown[1].events.first().id, QStringLiteral("c"));
        QCOMPARE(shown[1].date, at("08:30"));
        QCOMPARE(host->nextWakeUp(), std::optional<QDateTime>(at("08:35")));
    }

    // The calendars on this computer are read on a worker, never while a
    // family is added: the first family shows the cache at once and gets
    // them when they are read; a family added later has them at once.
    void theCalendarsOnThisComputerJoinWhenRead()
    {
        vandrel::GoogleToken::saveKeychain(QStringLiteral("rt"));
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/calendars/choir");
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/rehearsal.ics"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:r@test\r\n"
                   "DTSTAMP:20260101T000000Z\r\nSUMMARY:Choir\r\nDTSTART:20260302T110000Z\r\n"
                   "DTEND:20260302T120000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        file.close();
        vandrel::AppleCalendarService::saveSelectedIDs({QStringLiteral("choir")});
        vandrel::AppleCalendarService::saveAccess(vandrel::AppleCalendarService::Access::Granted);

        auto host = makeHost();
        host->addFamily(WidgetFamily::Medium);
        QCOMPARE(titles(*host->shownEntry(WidgetFamily::Medium)), QStringList{QStringLiteral("Lecture")});
        const QStringList both{QStringLiteral("Lecture"), QStringLiteral("Choir")};
        QTRY_COMPARE_WITH_TIMEOUT(titles(*host->shownEntry(WidgetFamily::Medium)), both, eventWaitMs);
        QVERIFY(host->shownEntry(WidgetFamily::Medium)->signedIn);
        host->addFamily(WidgetFamily::Small);
        QCOMPARE(titles(*host->shownEntry(WidgetFamily::Small)), both);
    }

    // Google does not answer: every family shows the cache at once and again
    // when the one sync they share is given up; never a sample item. The
    // limit is far beyond the time three families take to be added, however
    // loaded the machine, so that all three join the one sync.
    void aStalledSyncKeepsEveryFamilyOnTheCache()
    {
        const auto fake = signInWithAStaleCache();
        fake->stallRoute("POST", QStringLiteral("/token"), fakegoogle::Fault::always);
        const Provider provider(2s, {}, QTimeZone("Europe/Berlin"));
        QSignalSpy syncs(provider.syncRace(), &SyncRace::ended);
        WidgetHost host(provider);
        QStringList seen;
        connect(&host, &WidgetHost::entryChanged, &host,
                [&](WidgetFamily family) { seen += titles(*host.shownEntry(family)); });
        QSignalSpy delivered(&host, &WidgetHost::timelineDelivered);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^CalendarSync failed: ")));
        for (const WidgetFamily family : allFamilies) {
            host.addFamily(family);
            QCOMPARE(titles(*host.shownEntry(family)), QStringList{QStringLiteral("Cached class")});
            QVERIFY(host.shownEntry(family)->signedIn);
            QVERIFY(host.isRequesting(family));
        }
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 3, eventWaitMs);
        // One sync served the three requests.
        QCOMPARE(syncs.size(), 1);
        QCOMPARE(fake->requestsTo("/token").size(), 1);
        for (const WidgetFamily family : allFamilies)
            QCOMPARE(titles(*host.shownEntry(family)), QStringList{QStringLiteral("Cached class")});
        QVERIFY2(!seen.contains(QStringLiteral("Student Jazz Jam")) && !seen.contains(QStringLiteral("Ethnomusicology (MUSC-424)")),
                 qPrintable(seen.join(QStringLiteral(", "))));
    }

    // The families' sync fails; a later one of another family saves: every
    // family takes the new cache. Each sync asks for one token, and no
    // request asks without one. The limit only bounds the wait: every sync
    // here ends on its own, however slow the machine.
    void aSyncThatSavesReachesEveryFamily()
    {
        const auto fake = signInWithAStaleCache();
        fake->failRoute("POST", QStringLiteral("/token"), 500, R"({"error":"server_error"})");
        const Provider provider(std::chrono::milliseconds(eventWaitMs), {}, QTimeZone("Europe/Berlin"));
        QSignalSpy syncs(provider.syncRace(), &SyncRace::ended);
        WidgetHost host(provider);
        QSignalSpy delivered(&host, &WidgetHost::timelineDelivered);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^CalendarSync failed: ")));
        for (const WidgetFamily family : allFamilies)
            host.addFamily(family);
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 3, eventWaitMs);
        host.requestTimeline(WidgetFamily::Medium);
        for (const WidgetFamily family : allFamilies)
            QTRY_COMPARE_WITH_TIMEOUT(titles(*host.shownEntry(family)), QStringList{QStringLiteral("Seminar from Google")},
                                      eventWaitMs);
        QCOMPARE(syncs.size(), 2);
        QCOMPARE(fake->requestsTo("/token").size(), syncs.size());
    }

    void entriesSwitchOnTime()
    {
        auto host = hostShowing({WidgetFamily::Small});
        QSignalSpy requested(host.get(), &WidgetHost::timelineRequested);
        QSignalSpy delivered(host.get(), &WidgetHost::timelineDelivered);
        m_now = at("09:00");
        host->clockTick();
        QCOMPARE(host->shownEntry(WidgetFamily::Small)->date, at("09:00"));
        // The new timeline, asked at 09:00, steps every five minutes.
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, eventWaitMs);
        QCOMPARE(host->nextWakeUp(), std::optional<QDateTime>(at("09:05")));
        // The reload date (08:30 + 30 min) has passed: one new request, not one per tick.
        QCOMPARE(requested.size(), 1);
        host->clockTick();
        QCOMPARE(requested.size(), 1);
    }

    void aClockJumpAsksAgain()
    {
        auto host = hostShowing({WidgetFamily::Small, WidgetFamily::Large});
        QSignalSpy requested(host.get(), &WidgetHost::timelineRequested);
        host->checkClockJump();
        QCOMPARE(requested.size(), 0);
        m_now = m_now.addSecs(-3600);
        host->checkClockJump();
        QCOMPARE(requested.size(), 2);
        // After the jump the first entry of the new timeline shows.
        QTRY_COMPARE_WITH_TIMEOUT(host->shownEntry(WidgetFamily::Small)->date, at("07:30"), eventWaitMs);
    }

    void reloadAsksOncePerFamilyInFamilyOrder()
    {
        auto host = hostShowing({WidgetFamily::Large, WidgetFamily::Small});
        QSignalSpy requested(host.get(), &WidgetHost::timelineRequested);
        host->reloadAll();
        QCOMPARE(requested.size(), 2);
        QCOMPARE(requested[0][0].value<WidgetFamily>(), WidgetFamily::Small);
        QCOMPARE(requested[1][0].value<WidgetFamily>(), WidgetFamily::Large);
    }

    void theRefreshRunsTheSyncThenEveryFamilyAsks()
    {
        auto host = hostShowing({WidgetFamily::Medium, WidgetFamily::Large});
        QSignalSpy requested(host.get(), &WidgetHost::timelineRequested);
        QTest::ignoreMessage(QtWarningMsg, "CalendarSync failed: notSignedIn");
        QCoro::waitFor(host->refresh());
        QCOMPARE(requested.size(), 2);
    }

    void reloadChannel_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("reloads");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("reload") << QByteArray("reload\n") << 1 << QStringList();
        QTest::newRow("two lines") << QByteArray("reload\nshow large\n") << 1 << QStringList{"large"};
        QTest::newRow("an unknown family") << QByteArray("show huge\nreload\n") << 0 << QStringList();
        QTest::newRow("junk ends the connection") << QByteArray("rm -rf\nreload\n") << 0 << QStringList();
        QTest::newRow("no line end") << QByteArray("reload") << 0 << QStringList();
        QTest::newRow("over 64 bytes") << QByteArray("reload\n").repeated(10) << 9 << QStringList();
    }

    void reloadChannel()
    {
        QFETCH(QByteArray, sent);
        QFETCH(int, reloads);
        QFETCH(QStringList, shown);
        platform::TimelineReloadServer server({"small", "medium", "large"});
        const QString path = m_home->filePath(QStringLiteral("test.timelines"));
        QVERIFY(server.listen(path));
        QSignalSpy reloadSpy(&server, &platform::TimelineReloadServer::reloadRequested);
        QSignalSpy showSpy(&server, &platform::TimelineReloadServer::showRequested);
        QLocalSocket socket;
        socket.connectToServer(path);
        QVERIFY(socket.waitForConnected(1000));
        socket.write(sent);
        socket.flush();
        // The server drops a connection that stays open for a second.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, eventWaitMs);
        QCOMPARE(reloadSpy.size(), reloads);
        QStringList names;
        for (const auto &args : showSpy)
            names << args[0].toString();
        QCOMPARE(names, shown);
    }

    void theSenderReachesTheServerAndASecondServerIsRefused()
    {
        platform::TimelineReloadServer server({"small"});
        const QString path = m_home->filePath(QStringLiteral("test.timelines"));
        QVERIFY(server.listen(path));
        QSignalSpy reloadSpy(&server, &platform::TimelineReloadServer::reloadRequested);
        QVERIFY(platform::sendTimelineReload(path));
        QTRY_COMPARE_WITH_TIMEOUT(reloadSpy.size(), 1, eventWaitMs);
        platform::TimelineReloadServer second({"small"});
        QVERIFY(!second.listen(path));
    }

    // A listener run by another user (the check told another user id) is
    // sent nothing and does not keep a widget of ours from listening.
    void aWidgetOfAnotherUserIsNoWidgetOfOurs()
    {
        platform::TimelineReloadServer theirs({"small"});
        const QString path = m_home->filePath(QStringLiteral("test.timelines"));
        QVERIFY(theirs.listen(path));
        QSignalSpy theirReloads(&theirs, &platform::TimelineReloadServer::reloadRequested);
        const uid_t someoneElse = ::geteuid() + 1;
        QVERIFY(!platform::sendTimelineReload(path, someoneElse));
        QVERIFY(!platform::sendTimelineShow(path, {"small"}, someoneElse));
        QTest::qWait(100);
        QCOMPARE(theirReloads.size(), 0);

        platform::TimelineReloadServer ours({"small"});
        QVERIFY(ours.listen(path, someoneElse));
    }

    void anythingButASocketAtTheChannelIsReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("an empty folder") << "folder";
        QTest::newRow("a folder with a file") << "full folder";
        QTest::newRow("a file") << "file";
    }

    void anythingButASocketAtTheChannelIsReplaced()
    {
        QFETCH(QString, kind);
        const QString path = m_home->filePath(QStringLiteral("test.timelines"));
        if (kind == QLatin1String("file")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkdir(path));
            if (kind == QLatin1String("full folder"))
                QVERIFY(QFile(path + QStringLiteral("/kept")).open(QIODevice::WriteOnly));
        }
        QVERIFY(!platform::sendTimelineReload(path));
        platform::TimelineReloadServer server({"small"});
        QVERIFY(server.listen(path));
        QSignalSpy reloadSpy(&server, &platform::TimelineReloadServer::reloadRequested);
        QVERIFY(platform::sendTimelineReload(path));
        QTRY_COMPARE_WITH_TIMEOUT(reloadSpy.size(), 1, eventWaitMs);
        if (kind == QLatin1String("full folder")) {
            // What was in the folder is moved aside, not deleted.
            const QStringList aside = QDir(m_home->path()).entryList({QStringLiteral("test.timelines.moved-*")});
            QCOMPARE(aside.size(), 1);
            QVERIFY(QFile::exists(m_home->filePath(aside.first() + QStringLiteral("/kept"))));
        }
    }

    void deepLinkRoundTrips_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("link");
        QTest::newRow("plain") << "abc" << "quorlet://event?id=abc";
        QTest::newRow("a local item's colons") << "cal:uid:1" << "quorlet://event?id=cal:uid:1";
        QTest::newRow("space and ampersand") << "a:b c&d" << "quorlet://event?id=a:b%20c%26d";
        QTest::newRow("plus and hash") << "x+y#z=" << "quorlet://event?id=x%2By%23z%3D";
    }

    void deepLinkRoundTrips()
    {
        QFETCH(QString, id);
        QFETCH(QString, link);
        QCOMPARE(vandrel::eventDeepLink(id), link);
        QCOMPARE(vandrel::eventIDFromDeepLink(vandrel::eventDeepLink(id)), std::optional<QString>(id));
    }
};

QTEST_GUILESS_MAIN(TestWidgetHost)
#include "test_widget_host.moc"
