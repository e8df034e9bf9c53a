// An answer against the loopback stand-in: a stale cache is synced before the
// answer, for at most the sync's deadline; a server that trickles or says
// nothing costs that much and no more, and the answer then comes from the
// cache as it was.
#include "common/NetTestSupport.h"
#include "common/StandIn.h"
#include "common/TestEnvironment.h"

#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/intents/IntentCommand.h"
#include "platform/MemorySecretStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace vandrel;
using namespace std::chrono_literals;

// Registering Fault as a metatype lets it be a QTest data column, which addColumn and QFETCH in
// the slow-server rows need.
Q_DECLARE_METATYPE(fakegoogle::Fault)

namespace {

QJsonObject scenario()
{
    const QJsonObject event{{"id", "fresh"}, {"summary", "Fresh"},
                            {"start", QJsonObject{{"daysFromToday", 1}, {"time", "09:00"}}},
                            {"durationMinutes", 60}};
    return QJsonObject{{"account", "student@example.com"},
                       {"clientId", QString::fromUtf8(build::googleClientId)},
                       {"calendars", QJsonArray{QJsonObject{{"primary", true}, {"events", QJsonArray{event}}}}}};
}

// Builds a fault for requests matching method and path. The times field is set to Fault::always
// rather than to a count.
fakegoogle::Fault fault(fakegoogle::Fault::Kind kind, const QByteArray &method, const QString &path, int delayMs,
                        int pieces = 3)
{
    fakegoogle::Fault planned;
    planned.kind = kind;
    planned.method = method;
    planned.path = path;
    planned.delayMs = delayMs;
    planned.pieces = pieces;
    planned.times = fakegoogle::Fault::always;
    return planned;
}

} // namespace

class TestIntentSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    // Its address goes to GoogleToken::setSecretStore, so it lives as long as the test object.
    platform::MemorySecretStore m_store;
    // Serves as the home directory through testenv::useHome, so stores and defaults are written
    // inside this temporary directory.
    QTemporaryDir m_home;
    nettest::LogCapture m_capture;

    // An item in an hour, in a cache written two hours ago.
    void saveOldCache()
    {
        // The item starts an hour from now, so a next-class answer taken from this cache can still
        // name it as upcoming.
        const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(3600);
        QVERIFY(EventStore::save({CalendarEvent(QStringLiteral("old"), QStringLiteral("Old"), std::nullopt, start,
                                                start.addSecs(3600), false)}));
        // The file is opened because QFileDevice::setFileTime works only on an open file. The
        // modification time is set 7200 s back, well past the 900 s limit that test_intentdata
        // shows for a fresh cache.
        QFile file(*EventStore::fileURL());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
    }

private Q_SLOTS:
    // The home is set first, so every later store resolves under the temporary directory. The
    // secret store is installed before init saves a token into it.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        testenv::useHome(m_home.path());
        nettest::LogCapture::installMessageHandler();
        GoogleToken::setSecretStore(&m_store);
    }

    void init()
    {
        QString error;
        m_fake = standin::start(scenario(), &error);
        QVERIFY2(m_fake, qPrintable(error));
        QVERIFY(sharedDefaults()->setValue(SharedKey::hasLaunchedBefore, true));
        QCOMPARE(GoogleToken::saveKeychain(m_fake->mintRefreshToken()), platform::SecretStore::Ok);
        saveOldCache();
    }

    void cleanup() { m_fake.reset(); }

    // Two rows: a calendar event fetch that trickles its reply, and a token request that stalls
    // with a delay of -1.
    void aSlowServerCostsTheDeadlineOnly_data()
    {
        using Kind = fakegoogle::Fault::Kind;
        QTest::addColumn<fakegoogle::Fault>("planned");
        QTest::newRow("a trickling calendar") << fault(Kind::Trickle, "GET", "/calendar/v3/calendars/*/events", 900, 7);
        QTest::newRow("a silent token endpoint") << fault(Kind::Stall, "POST", "/token", -1);
    }

    void aSlowServerCostsTheDeadlineOnly()
    {
        QFETCH(fakegoogle::Fault, planned);
        m_fake->addFault(planned);
        // Only log lines added after this count belong to this run. The handler is process-wide,
        // so earlier rows leave lines behind.
        const qsizetype before = nettest::LogCapture::lines().size();
        QElapsedTimer clock;
        clock.start();
        m_capture.begin();
        // A 300 ms deadline is passed in, far below the 3000 ms bound checked next, so only a
        // cancelled sync can explain finishing in time.
        const int status = intents::runCommand({QStringLiteral("intent"), QStringLiteral("next-class")}, 300ms);
        m_capture.end();
        const qint64 took = clock.elapsed();
        const QStringList printed = nettest::LogCapture::lines().mid(before);

        // Reports whether any captured line starts with the given prefix.
        const auto printedLine = [&printed](const QString &start) {
            return std::any_of(printed.begin(), printed.end(), [&start](const QString &line) { return line.startsWith(start); });
        };
        QCOMPARE(status, 0);
        QVERIFY2(took < 3000, qPrintable(QString::number(took)));
        // The sync must end as a cancelled network failure, and the answer must still name "Old"
        // from the cache.
        QVERIFY2(printedLine(QStringLiteral("CalendarSync failed: network(cancelled")), qPrintable(printed.join(u'\n')));
        QVERIFY2(printedLine(QStringLiteral("Old starts in ")), qPrintable(printed.join(u'\n')));
        // A failed sync leaves the backdated cache as it was.
        QCOMPARE(EventStore::load().first().id, QStringLiteral("old"));
    }

    // Within the deadline the sync brings the new items, and the answer names them.
    void aQuickServerIsWaitedFor()
    {
        const int status = intents::runCommand({QStringLiteral("intent"), QStringLiteral("day-schedule"),
                                                QStringLiteral("tomorrow")});
        QCOMPARE(status, 0);
        QCOMPARE(EventStore::load().first().id, QStringLiteral("fresh"));
    }
};

QTEST_GUILESS_MAIN(TestIntentSync)
#include "test_intent_sync.moc"
