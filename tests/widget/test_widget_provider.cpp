// The provider against the loopback stand-in: when a timeline request syncs,
// that a sync which loses the race is given up alone and saves nothing, and
// what the entries say about the sign-in afterwards.
#include "common/NetTestSupport.h"

#include "Tessaly/core/Provider.h"
#include "Tessaly/core/RefreshIntent.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "common/StandIn.h"
#include "common/TestEnvironment.h"
#include "platform/MemorySecretStore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <vector>

#include <atomic>
#include <memory>

using namespace tessaly;
using namespace std::chrono_literals;

namespace {

const QString account = QStringLiteral("student@example.com");

// Three events, g0 to g2, start today at 23:10, 23:11 and 23:12 and last 30 minutes each, on the
// primary calendar. The clientId comes from the build config.
QJsonObject scenario()
{
    QJsonArray events;
    for (int i = 0; i < 3; ++i)
        events.append(QJsonObject{{"id", QStringLiteral("g%1").arg(i)},
                                  {"summary", QStringLiteral("Lecture %1").arg(i)},
                                  {"start", QJsonObject{{"daysFromToday", 0}, {"time", QStringLiteral("23:%1").arg(10 + i)}}},
                                  {"durationMinutes", 30}});
    return QJsonObject{{"account", account},
                       {"clientId", QString::fromUtf8(vandrel::build::googleClientId)},
                       {"calendars", QJsonArray{QJsonObject{{"primary", true}, {"events", events}}}}};
}

// An item one hour from now, one minute long, with id "old". Its presence shows that the cache,
// not a sync, supplied the timeline.
CalendarEvent oldItem()
{
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(3600);
    return CalendarEvent(QStringLiteral("old"), QStringLiteral("Old"), std::nullopt, start, start.addSecs(60), false);
}

} // namespace

class TestWidgetProvider : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private:
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    std::unique_ptr<platform::MemorySecretStore> m_store;
    std::unique_ptr<QTemporaryDir> m_home;
    nettest::LogCapture m_capture;
    // The captured log's length when the test began, so printed() sees only this test's lines.
    qsizetype m_linesBefore = 0;

    QStringList printed(const QString &prefix) const
    {
        return nettest::LogCapture::linesSince(m_linesBefore, prefix);
    }

    // Both steps are needed. The signed-out rows set only one of the launch flag and the stored
    // token, and neither alone counts as signed in.
    void signIn()
    {
        QVERIFY(vandrel::sharedDefaults()->setValue(vandrel::SharedKey::hasLaunchedBefore, true));
        QCOMPARE(vandrel::GoogleToken::saveKeychain(m_fake->mintRefreshToken()), platform::SecretStore::Ok);
    }

    // The old cache, saved `age` seconds ago.
    void saveOldCache(qint64 age)
    {
        QVERIFY(vandrel::EventStore::save({oldItem()}));
        QFile file(*vandrel::EventStore::fileURL());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
    }

    // An empty array when the cache file is missing.
    QByteArray cacheBytes() const
    {
        QFile file(*vandrel::EventStore::fileURL());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs the task to its end and dereferences its value, so a test fails if the refresh yields
    // none.
    static Timeline timelineOf(const Provider &provider, WidgetFamily family = WidgetFamily::Medium)
    {
        return *nettest::run(provider.refreshAndBuildTimeline(family)).value;
    }

private Q_SLOTS:
    void initTestCase()
    {
        nettest::LogCapture::installMessageHandler();
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        testenv::useHome(m_home->path());
        m_capture.begin();
        m_linesBefore = nettest::LogCapture::lines().size();
        QString error;
        m_fake = standin::start(scenario(), &error);
        QVERIFY2(m_fake, qPrintable(error));
        m_store = std::make_unique<platform::MemorySecretStore>();
        vandrel::GoogleToken::setSecretStore(m_store.get());
    }

    // Steps run in the reverse of init(). The secret store is detached before it is freed, and the
    // home goes last, after capturing ends.
    void cleanup()
    {
        vandrel::GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        m_fake.reset();
        qunsetenv("VANDREL_GOOGLE_BASE");
        m_capture.end();
        m_home.reset();
    }

    // 899 s keeps the cache and 901 s syncs, so the staleness limit lies between them. shownID is
    // empty when the first entry holds no items.
    void syncsOnlyAStaleCache_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<qint64>("clockShift"); // a command's --now, from the real clock
        QTest::addColumn<bool>("syncs");
        QTest::addColumn<QString>("shownID"); // the first item of the first entry, if any
        QTest::newRow("899 s") << qint64(899) << qint64(0) << false << QStringLiteral("old");
        QTest::newRow("901 s") << qint64(901) << qint64(0) << true << QStringLiteral("g0");
        // The real clock decides: a fresh cache is no cache from the future
        // for a --now a day back (whose day ends before the cached item).
        QTest::newRow("899 s, --now a day back") << qint64(899) << qint64(-86400) << false << QString();
    }

    void syncsOnlyAStaleCache()
    {
        QFETCH(qint64, age);
        QFETCH(qint64, clockShift);
        QFETCH(bool, syncs);
        QFETCH(QString, shownID);
        signIn();
        saveOldCache(age);
        // The clock stays empty unless a row shifts it away from the real time.
        Provider::Clock clock;
        if (clockShift != 0)
            clock = [clockShift] { return QDateTime::currentDateTimeUtc().addSecs(clockShift); };
        const Timeline timeline = timelineOf(Provider(Provider::defaultRaceLimit, clock));
        QCOMPARE(m_fake->requestsTo("/token").size(), syncs ? 1 : 0);
        QVERIFY(timeline.entries.first().signedIn);
        // The timeline shows what the cache holds after the sync.
        const QList<CalendarEvent> &shown = timeline.entries.first().events;
        QCOMPARE(shown.isEmpty() ? QString() : shown.first().id, shownID);
        // The old item stays in the cache only when no sync has replaced it.
        QCOMPARE(cacheBytes().contains("\"old\""), !syncs);
        QVERIFY(printed(QStringLiteral("CalendarSync failed")).isEmpty());
    }

    void signedOutSendsNothingAndSaysSo_data()
    {
        // "no token" sets the launch flag without a token; "fresh install" stores a token without
        // the flag.
        QTest::addColumn<bool>("tokenStored");
        QTest::newRow("no token") << false;
        QTest::newRow("fresh install") << true;
    }

    void signedOutSendsNothingAndSaysSo()
    {
        QFETCH(bool, tokenStored);
        if (tokenStored)
            QCOMPARE(vandrel::GoogleToken::saveKeychain(QStringLiteral("rt")), platform::SecretStore::Ok);
        else
            QVERIFY(vandrel::sharedDefaults()->setValue(vandrel::SharedKey::hasLaunchedBefore, true));
        const Provider provider;
        QSignalSpy races(provider.syncRace(), &SyncRace::ended);
        // QCoro::waitFor is used directly, since no sync should run.
        const Timeline timeline = QCoro::waitFor(provider.refreshAndBuildTimeline(WidgetFamily::Small));
        // Nothing to wait for: no race ran.
        QCOMPARE(races.size(), 0);
        QVERIFY(m_fake->requests().isEmpty());
        QVERIFY(!timeline.entries.first().signedIn);
        // No cache file: the samples.
        QCOMPARE(timeline.entries.first().events.size(), 3);
    }

    // The token request never gets an answer, so the 300 ms race limit ends the sync. One failure
    // line is logged, naming a cancelled network call, and the old cache is left byte for byte.
    void aStalledSyncIsGivenUpAndSavesNothing()
    {
        signIn();
        saveOldCache(2000);
        const QByteArray before = cacheBytes();
        m_fake->stallRoute("POST", QStringLiteral("/token"));
        const Timeline timeline = timelineOf(Provider(300ms));
        QCOMPARE(printed(QStringLiteral("CalendarSync failed: ")).size(), 1);
        QVERIFY(printed(QStringLiteral("CalendarSync failed: network(cancelled")).size() == 1);
        QCOMPARE(cacheBytes(), before);
        QCOMPARE(timeline.entries.first().events.first().id, QStringLiteral("old"));
    }

    // The events read stalls after the earlier requests succeed. The 300 ms limit cancels it, and
    // the cache stays as it was.
    void aCancelDuringTheReadSavesNothing()
    {
        signIn();
        saveOldCache(2000);
        const QByteArray before = cacheBytes();
        // Past the token and the calendar list, stuck on the events.
        m_fake->stallRoute("GET", QStringLiteral("/calendar/v3/calendars/*/events"));
        timelineOf(Provider(300ms));
        QCOMPARE(printed(QStringLiteral("CalendarSync failed: ")).size(), 1);
        QCOMPARE(cacheBytes(), before);
        // Nothing more went out after the cancel: no task lists were read.
        QVERIFY(m_fake->requestsTo("/tasks/v1/users/@me/lists").isEmpty());
    }

    void aRefusedTokenSignsTheWidgetOut()
    {
        signIn();
        saveOldCache(2000);
        m_fake->revokeToken(vandrel::GoogleToken::readKeychain().token);
        const Timeline timeline = timelineOf(Provider());
        QCOMPARE(printed(QStringLiteral("CalendarSync failed: notSignedIn")).size(), 1);
        QVERIFY(!timeline.entries.first().signedIn);
    }

    void aRefreshBesideACancelledRaceStillSaves()
    {
        signIn();
        saveOldCache(2000);
        // Only the first token request (the race's) stalls.
        m_fake->stallRoute("POST", QStringLiteral("/token"), 1);
        QCoro::Task<Timeline> raced = Provider(500ms).refreshAndBuildTimeline(WidgetFamily::Medium);
        QCoro::Task<> refresh = RefreshCalendarIntent::perform();
        QCoro::waitFor(std::move(refresh));
        const Timeline timeline = QCoro::waitFor(std::move(raced));
        QCOMPARE(printed(QStringLiteral("CalendarSync failed: ")).size(), 1);
        QCOMPARE(vandrel::EventStore::load().first().id, QStringLiteral("g0"));
        QCOMPARE(timeline.entries.first().events.first().id, QStringLiteral("g0"));
    }

    // The placeholder is signed in with three items. The snapshot reads the one cached item and is
    // signed out. Neither sends a request.
    void placeholderAndSnapshot()
    {
        QVERIFY(vandrel::EventStore::save({oldItem()}));
        const Provider provider;
        const CalendarEntry placeholder = provider.placeholder();
        QVERIFY(placeholder.signedIn);
        QCOMPARE(placeholder.events.size(), 3);
        const CalendarEntry snapshot = provider.snapshot();
        QVERIFY(!snapshot.signedIn);
        QCOMPARE(snapshot.events.size(), 1);
        QVERIFY(m_fake->requests().isEmpty());
    }

    void requestsOfOneTurnShareOneLoad_data()
    {
        // together is the number of requests made in one turn. oneLater adds one more after the
        // event loop has run.
        QTest::addColumn<int>("together");
        QTest::addColumn<bool>("oneLater");
        // For each request, in asking order, the request whose load it got.
        QTest::addColumn<QStringList>("got");
        QTest::newRow("one") << 1 << false << QStringList{"asked 1"};
        QTest::newRow("three families together") << 3 << false << QStringList{"asked 1", "asked 1", "asked 1"};
        QTest::newRow("one asking in a later turn loads again")
            << 2 << true << QStringList{"asked 1", "asked 1", "asked 3"};
    }

    void requestsOfOneTurnShareOneLoad()
    {
        QFETCH(int, together);
        QFETCH(bool, oneLater);
        QFETCH(QStringList, got);
        // Each take() is given a Prepare that returns a Load. The counters show how often each one
        // ran.
        LoadRound round;
        int prepared = 0;
        std::atomic<int> loads = 0;
        std::atomic<bool> onThisThread = false;
        // Loads may run at once on several workers: each is named by the request that made it.
        const auto loadFor = [&](int request) -> LoadRound::Prepare {
            return [&, request]() -> LoadRound::Load {
                ++prepared;
                return [&, request] {
                    ++loads;
                    // Any load that runs on the test object's thread sets the flag. It is never
                    // cleared afterwards.
                    onThisThread = onThisThread || QThread::currentThread() == thread();
                    const QString name = QStringLiteral("asked %1").arg(request);
                    return WidgetItems{
                        {vandrel::CalendarEvent(name, name, std::nullopt, QDateTime(), QDateTime(), false)}, true};
                };
            };
        };
        QList<QFuture<WidgetItems>> taken;
        for (int i = 0; i < together; ++i)
            taken << round.take(loadFor(int(taken.size()) + 1));
        if (oneLater) {
            // Running the event loop ends the turn. The next request is numbered 3 in the last row
            // and gets its own load, "asked 3".
            QCoreApplication::processEvents();
            taken << round.take(loadFor(int(taken.size()) + 1));
        }
        QStringList seen;
        for (const QFuture<WidgetItems> &future : taken) {
            // Not result() at once: a blocking wait runs a task not yet started on this thread.
            QVERIFY(QTest::qWaitFor([&future] { return future.isFinished(); }));
            seen << future.result().items.first().id;
        }
        QCOMPARE(seen, got);
        // What a load looks up is read once per turn, not once per request.
        const int turns = int(QSet<QString>(got.begin(), got.end()).size());
        QCOMPARE(prepared, turns);
        QCOMPARE(loads.load(), turns);
        QVERIFY2(!onThisThread, "a load ran on the asking thread");
    }
};

QTEST_GUILESS_MAIN(TestWidgetProvider)
#include "test_widget_provider.moc"
