// Later starts of the real `vandrel` program hand their link to this running
// application and end; a socket left by a crashed copy does not stop a start.
#include "Vandrel/data/EventCache.h"
#include "Vandrel/data/SharedDefaults.h"
#include "Vandrel/data/TokenStore.h"
#include "Vandrel/main/AppEntry.h"
#include "Vandrel/main/MainWindow.h"
#include "Vandrel/main/MainWindowModel.h"
#include "platform/MemorySecretStore.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <future>

using namespace vandrel;

namespace {

// Hands a line over from another thread, as a later start would, while this
// thread's event loop lets the server answer.
bool handOverFromAnotherThread(const QString &path, const QByteArray &line, int timeoutMs = 2000)
{
    std::future<bool> sent = std::async(std::launch::async, [path, line, timeoutMs] {
        return platform::handOverToRunningInstance(path, line, timeoutMs);
    });
    while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return sent.get();
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    platform::MemorySecretStore m_store;

    QString socketPath() const
    {
        return platform::instanceSocketPath(QFileInfo(*sharedFolder()).fileName(), *sharedFolder());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // Runs a later start; its exit status, or -1 when it did not end in time.
    int startLater(const QStringList &arguments, int withinMs, QByteArray *errors = nullptr)
    {
        QProcess later;
        later.setProcessEnvironment(environment());
        later.start(QStringLiteral(VANDREL_PROGRAM), arguments);
        if (!later.waitForStarted(5000))
            return -2;
        // The running application answers from this event loop.
        QElapsedTimer clock;
        clock.start();
        while (later.state() != QProcess::NotRunning && clock.elapsed() < withinMs)
            QTest::qWait(10);
        if (later.state() != QProcess::NotRunning) {
            later.kill();
            later.waitForFinished();
            return -1;
        }
        if (errors)
            *errors = later.readAllStandardError();
        return later.exitStatus() == QProcess::NormalExit ? later.exitCode() : -3;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QDir(m_home.path()).mkdir(QStringLiteral("run"));
        QFile::setPermissions(m_home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_home.filePath(QStringLiteral("run")).toUtf8());
        qputenv("VANDREL_GOOGLE_BASE", "http://127.0.0.1:9");
        GoogleToken::setSecretStore(&m_store);
        m_store.write(GoogleToken::keychainService(), QString::fromLatin1(GoogleToken::refreshTokenAccount),
                      QStringLiteral("rt"));
        sharedDefaults()->setValue(SharedKey::hasLaunchedBefore, true);
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(1);
        EventStore::save({CalendarEvent(QStringLiteral("abc"), QStringLiteral("Lecture"), std::nullopt, start,
                                        start.addSecs(3600), false)});
    }

    void laterStartsHandOverAndEnd()
    {
        platform::SingleInstanceServer server(socketPath());
        QVERIFY(server.listen());
        MyApp app;
        connect(&server, &platform::SingleInstanceServer::messageReceived, &app, &MyApp::handleMessage);
        app.handleLaunch({});
        QCOMPARE(app.mainWindows().size(), 1);
        MainWindow *window = app.mainWindows().first();

        QCOMPARE(startLater({QStringLiteral("quorlet://event?id=abc")}, 2000), 0);
        QTRY_COMPARE(window->model().selectedID(), std::optional<QString>(QStringLiteral("abc")));
        QCOMPARE(app.mainWindows().size(), 1);

        QCOMPARE(startLater({}, 2000), 0);
        QCOMPARE(app.mainWindows().size(), 1);

        QByteArray errors;
        QCOMPARE(startLater({QStringLiteral("quorlet://event")}, 2000, &errors), 0);
        QCOMPARE(errors.count('\n'), 1);
        QVERIFY2(errors.contains("malformed"), errors.constData());
        QCOMPARE(app.mainWindows().size(), 1);
        QCOMPARE(window->model().selectedID(), std::optional<QString>(QStringLiteral("abc")));
    }

    void aCrashedCopysSocketDoesNotStopAStart()
    {
        QProcess crashed;
        crashed.setProcessEnvironment(environment());
        crashed.start(QStringLiteral(VANDREL_PROGRAM), {});
        QVERIFY(crashed.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socketPath()), 10000);
        ::kill(pid_t(crashed.processId()), SIGKILL);
        QVERIFY(crashed.waitForFinished(5000));
        QVERIFY(QFileInfo::exists(socketPath())); // left behind

        platform::SingleInstanceServer server(socketPath());
        QVERIFY(server.listen());
        QSignalSpy received(&server, &platform::SingleInstanceServer::messageReceived);
        QVERIFY(handOverFromAnotherThread(socketPath(), "activate"));
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toByteArray(), QByteArray("activate"));
    }

    void theSocketTakesOnlyShortLines()
    {
        platform::SingleInstanceServer server(socketPath());
        QVERIFY(server.listen());
        QCOMPARE(QFileInfo(socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
        QSignalSpy received(&server, &platform::SingleInstanceServer::messageReceived);
        QVERIFY(!handOverFromAnotherThread(socketPath(), QByteArray(8000, 'x'), 500));
        QTest::qWait(100);
        QCOMPARE(received.count(), 0);
        QVERIFY(handOverFromAnotherThread(socketPath(), "activate"));
        QTRY_COMPARE(received.count(), 1);
    }

    void nobodyListening()
    {
        QVERIFY(!platform::handOverToRunningInstance(m_home.filePath(QStringLiteral("run/none.instance")), "activate",
                                                     300));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
