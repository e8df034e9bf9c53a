// Later starts of the real `vandrel` program hand their link to this running
// application and end; they never run as a second copy beside one that holds
// the socket. The socket lives in a folder of ours, and only a copy of ours
// is handed anything; whatever else is left at its name does not stop a start.
#include "Vandrel/data/google/WorkInFlight.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SessionSockets.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/main/AppEntry.h"
#include "Vandrel/main/MainWindow.h"
#include "Vandrel/main/MainWindowModel.h"
#include "Vandrel/main/QuitWait.h"
#include "common/Keychain.h"
#include "common/TestEnvironment.h"
#include "platform/MemorySecretStore.h"
#include "platform/SingleInstance.h"
#include "platform/UserSockets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <future>

#include <sys/stat.h>
#include <unistd.h>

using namespace vandrel;
using namespace std::chrono_literals;
using platform::HandOver;
using Listen = platform::SingleInstanceServer::Listen;

Q_DECLARE_METATYPE(platform::HandOver)

namespace {

// Hands a line over from another thread, as a later start would, while this
// thread's event loop lets the server answer.
HandOver handOverFromAnotherThread(const QString &path, const QByteArray &line,
                                   std::chrono::milliseconds deadline = platform::handOverDeadline,
                                   uid_t owner = ::geteuid())
{
    std::future<HandOver> sent = std::async(std::launch::async, [path, line, deadline, owner] {
        return platform::handOverToRunningInstance(path, line, deadline, owner);
    });
    while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(5);
    return sent.get();
}

// The line a later start sends for a link of `lineSize - 5` bytes.
QString linkForLine(qsizetype lineSize)
{
    const QString start = QStringLiteral("quorlet://event?id=");
    return start + QString(lineSize - 5 - start.size(), u'a');
}

// Puts something other than a socket at `path`.
bool putNonSocket(const QString &path, const QString &kind)
{
    if (kind == QLatin1String("file"))
        return QFile(path).open(QIODevice::WriteOnly);
    if (kind == QLatin1String("dangling link"))
        return QFile::link(path + QStringLiteral(".nowhere"), path);
    return QDir().mkdir(path)
        && (kind != QLatin1String("full folder") || QFile(path + QStringLiteral("/kept")).open(QIODevice::WriteOnly));
}

// Sets an environment variable for one scope; a null value unsets it.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QString &value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    platform::MemorySecretStore m_store;

    QString socketPath() const { return vandrel::instanceSocketPath().value_or(QString()); }

    static QProcessEnvironment environment()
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

    // A first copy of the real program, running until `first` is killed.
    bool startFirstCopy(QProcess &first, const QString &socket)
    {
        first.setProcessEnvironment(environment());
        first.start(QStringLiteral(VANDREL_PROGRAM), {});
        if (!first.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo(socket).exists() && clock.elapsed() < 20000)
            QTest::qWait(20);
        return QFileInfo(socket).exists();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QDir(m_home.path()).mkdir(QStringLiteral("run"));
        QFile::setPermissions(m_home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        testenv::useHome(m_home.path());
        qputenv("XDG_RUNTIME_DIR", m_home.filePath(QStringLiteral("run")).toUtf8());
        qputenv("VANDREL_GOOGLE_BASE", "http://127.0.0.1:9");
        GoogleToken::setSecretStore(&m_store);
        keychaintest::storeRefreshToken(m_store, QStringLiteral("rt"));
        sharedDefaults()->setValue(SharedKey::hasLaunchedBefore, true);
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(1);
        EventStore::save({CalendarEvent(QStringLiteral("abc"), QStringLiteral("Lecture"), std::nullopt, start,
                                        start.addSecs(3600), false)});
        QCOMPARE(QFileInfo(socketPath()).absolutePath(), m_home.filePath(QStringLiteral("run")));
    }

    // Whatever a test left at the socket's name.
    void cleanup()
    {
        const QFileInfo left(socketPath());
        if (left.isDir() && !left.isSymLink())
            QDir(left.filePath()).removeRecursively();
        else
            QFile::remove(left.filePath());
    }

    void laterStartsHandOverAndEnd()
    {
        platform::SingleInstanceServer server(socketPath());
        QCOMPARE(server.listen(), Listen::Listening);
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

    // The running copy takes lines of up to 4,096 bytes; a later start with a
    // longer link says so and ends at once, sending nothing.
    void laterStartLines_data()
    {
        QTest::addColumn<qsizetype>("lineSize");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("100 bytes") << qsizetype(100) << 0;
        QTest::newRow("4,095 bytes") << qsizetype(4095) << 0;
        QTest::newRow("4,096 bytes") << qsizetype(4096) << 0;
        QTest::newRow("4,097 bytes") << qsizetype(4097) << 2;
        QTest::newRow("100k bytes") << qsizetype(100'000) << 2;
    }

    void laterStartLines()
    {
        QFETCH(qsizetype, lineSize);
        QFETCH(int, exitCode);
        platform::SingleInstanceServer server(socketPath());
        QCOMPARE(server.listen(), Listen::Listening);
        QSignalSpy received(&server, &platform::SingleInstanceServer::messageReceived);
        const QString link = linkForLine(lineSize);
        QByteArray errors;
        QCOMPARE(startLater({link}, 10000, &errors), exitCode);
        if (exitCode == 0) {
            QTRY_COMPARE(received.size(), 1);
            QCOMPARE(received.first().first().toByteArray().size(), lineSize);
        } else {
            QCOMPARE(errors, QStringLiteral("vandrel: the link is too long (%1 bytes; at most 4091)\n")
                                 .arg(lineSize - 5)
                                 .toUtf8());
            QTest::qWait(100);
            QCOMPARE(received.size(), 0);
        }
    }

    // Nothing is sent for a line the running copy would refuse; a line that
    // arrives too long all the same is dropped.
    void theSocketTakesOnlyShortLines()
    {
        QLocalServer listener;
        QVERIFY(listener.listen(socketPath()));
        QCOMPARE(platform::handOverToRunningInstance(socketPath(), QByteArray(4097, 'x'), 500ms), HandOver::TooLong);
        QTest::qWait(50);
        QVERIFY(!listener.hasPendingConnections());
        listener.close();

        platform::SingleInstanceServer server(socketPath());
        QCOMPARE(server.listen(), Listen::Listening);
        QCOMPARE(QFileInfo(socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
                 QFileDevice::Permissions());
        QSignalSpy received(&server, &platform::SingleInstanceServer::messageReceived);
        QLocalSocket raw;
        raw.connectToServer(socketPath());
        QVERIFY(raw.waitForConnected(1000));
        raw.write(QByteArray(8000, 'x') + '\n');
        QTRY_COMPARE(raw.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.count(), 0);
        QCOMPARE(handOverFromAnotherThread(socketPath(), "activate"), HandOver::Taken);
        QTRY_COMPARE(received.count(), 1);
    }

    void aCrashedCopysSocketDoesNotStopAStart()
    {
        QProcess crashed;
        QVERIFY(startFirstCopy(crashed, socketPath()));
        ::kill(pid_t(crashed.processId()), SIGKILL);
        QVERIFY(crashed.waitForFinished(5000));
        QVERIFY(QFileInfo::exists(socketPath())); // left behind
        QCOMPARE(platform::handOverToRunningInstance(socketPath(), "activate", 500ms), HandOver::NoCopy);

        platform::SingleInstanceServer server(socketPath());
        QCOMPARE(server.listen(), Listen::Listening);
        QSignalSpy received(&server, &platform::SingleInstanceServer::messageReceived);
        QCOMPARE(handOverFromAnotherThread(socketPath(), "activate"), HandOver::Taken);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toByteArray(), QByteArray("activate"));
    }

    // A first copy that is stopped (or busy) holds its socket: a later start
    // waits for it, then says so and ends rather than run beside it.
    void aStoppedFirstCopyIsNoReasonForASecond()
    {
        QProcess first;
        QVERIFY(startFirstCopy(first, socketPath()));
        ::kill(pid_t(first.processId()), SIGSTOP);
        QByteArray errors;
        const int exitCode = startLater({QStringLiteral("quorlet://event?id=abc")}, 15000, &errors);
        ::kill(pid_t(first.processId()), SIGCONT);
        first.terminate();
        // A loaded machine may take long to let it go; only its end counts.
        QVERIFY(first.waitForFinished(-1));
        QCOMPARE(exitCode, 1);
        QCOMPARE(errors, QByteArray("vandrel: Vandrel is running but did not answer within 5 s; try again\n"));
    }

    void aListenerThatNeverAnswers()
    {
        QLocalServer silent;
        QVERIFY(silent.listen(socketPath()));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(handOverFromAnotherThread(socketPath(), "activate", 300ms), HandOver::NoAnswer);
        QVERIFY(clock.elapsed() < 2000);
        platform::SingleInstanceServer server(socketPath());
        QCOMPARE(server.listen(), Listen::CopyRunning);
    }

    // A start while the running copy waits for its changes on its way out
    // runs as the new copy: it opens no window in the copy that is leaving.
    void aStartDuringTheQuitsWaitRunsAsTheNewCopy()
    {
        platform::SingleInstanceServer server(socketPath());
        QCOMPARE(server.listen(), Listen::Listening);
        MyApp app;
        app.takeLaterStarts(server);
        auto change = std::make_unique<WorkInFlight>(QStringLiteral("Essay"));
        HandOver later = HandOver::TooLong;
        QTimer::singleShot(0, this, [&] {
            later = handOverFromAnotherThread(socketPath(), "activate", 2000ms);
            change->succeeded();
            change.reset();
        });
        app.quitWait().run(false);
        QCOMPARE(later, HandOver::NoCopy);
        QVERIFY(app.mainWindows().isEmpty());
        QVERIFY(!QFileInfo::exists(socketPath()));
    }

    // A copy that drops a message unanswered is on its way out: the later
    // start tries again and, finding no copy, is the first.
    void aMessageDroppedUnansweredIsSentAgain()
    {
        QLocalServer leaving;
        QVERIFY(leaving.listen(socketPath()));
        connect(&leaving, &QLocalServer::newConnection, this, [&leaving] {
            QLocalSocket *taken = leaving.nextPendingConnection();
            leaving.close();
            taken->abort();
        });
        QCOMPARE(handOverFromAnotherThread(socketPath(), "activate", 2000ms), HandOver::NoCopy);
    }

    void anythingButASocketAtThePathIsNoCopy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("an empty folder") << "folder";
        QTest::newRow("a folder with a file") << "full folder";
        QTest::newRow("a file") << "file";
        QTest::newRow("a dangling link") << "dangling link";
    }

    void anythingButASocketAtThePathIsNoCopy()
    {
        QFETCH(QString, kind);
        QVERIFY(putNonSocket(socketPath(), kind));
        QCOMPARE(platform::handOverToRunningInstance(socketPath(), "activate", 500ms), HandOver::NoCopy);
        platform::SingleInstanceServer server(socketPath());
        QCOMPARE(server.listen(), Listen::Listening);
        QSignalSpy received(&server, &platform::SingleInstanceServer::messageReceived);
        QCOMPARE(handOverFromAnotherThread(socketPath(), "activate"), HandOver::Taken);
        QTRY_COMPARE(received.count(), 1);
        if (kind == QLatin1String("full folder")) {
            // Its content is moved aside, not deleted.
            const QFileInfo socket(socketPath());
            const QStringList aside = socket.dir().entryList({socket.fileName() + QStringLiteral(".moved-*")});
            QCOMPARE(aside.size(), 1);
            QVERIFY(QFile::exists(socket.dir().filePath(aside.first() + QStringLiteral("/kept"))));
            QVERIFY(QDir(socket.dir().filePath(aside.first())).removeRecursively());
        }
    }

    // A listener run by another user (the check told another user id) is
    // handed nothing, and does not keep a first copy from listening.
    void aListenerOfAnotherUserIsNoCopy()
    {
        const uid_t someoneElse = ::geteuid() + 1;
        platform::SingleInstanceServer theirs(socketPath());
        QCOMPARE(theirs.listen(), Listen::Listening);
        QSignalSpy theirMessages(&theirs, &platform::SingleInstanceServer::messageReceived);
        QCOMPARE(handOverFromAnotherThread(socketPath(), "activate", 1000ms, someoneElse), HandOver::NoCopy);

        platform::SingleInstanceServer ours(socketPath(), someoneElse);
        QCOMPARE(ours.listen(), Listen::Listening);
        QSignalSpy ourMessages(&ours, &platform::SingleInstanceServer::messageReceived);
        QCOMPARE(handOverFromAnotherThread(socketPath(), "activate"), HandOver::Taken);
        QTRY_COMPARE(ourMessages.count(), 1);
        QCOMPARE(theirMessages.count(), 0);
    }

    // The folder of the sockets: the runtime folder, the fallback, or a
    // folder of ours in the temporary folder; never one others can enter.
    void theSocketFolderIsOurs_data()
    {
        QTest::addColumn<QString>("runtime");  // a mode in octal, "link", "other user" or "" for none
        QTest::addColumn<QString>("fallback"); // a mode in octal, or "" for none
        QTest::addColumn<QString>("temp");     // our folder in the temporary folder: "", a mode, or "link"
        QTest::addColumn<QString>("chosen");   // "runtime", "fallback", "temp" or "" for none
        QTest::newRow("a private runtime folder") << "700" << "700" << "" << "runtime";
        QTest::newRow("a runtime folder others can read") << "755" << "700" << "" << "fallback";
        QTest::newRow("a runtime folder everyone writes to") << "1777" << "700" << "" << "fallback";
        QTest::newRow("a link to a private folder") << "link" << "700" << "" << "fallback";
        QTest::newRow("a runtime folder of another user") << "other user" << "700" << "" << "fallback";
        QTest::newRow("no runtime folder") << "" << "700" << "" << "fallback";
        QTest::newRow("no runtime folder, a shared fallback") << "" << "1777" << "" << "temp";
        QTest::newRow("neither") << "" << "" << "" << "temp";
        QTest::newRow("our temporary folder left open") << "" << "" << "755" << "temp";
        QTest::newRow("a link in place of our temporary folder") << "" << "" << "link" << "";
    }

    void theSocketFolderIsOurs()
    {
        QFETCH(QString, runtime);
        QFETCH(QString, fallback);
        QFETCH(QString, temp);
        QFETCH(QString, chosen);
        if (runtime == QLatin1String("other user") && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QTemporaryDir root;
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkdir(elsewhere));
        const auto make = [&](const QString &name, const QString &how) -> QString {
            const QString path = root.filePath(name);
            if (how == QLatin1String("link"))
                return QFile::link(elsewhere, path) ? path : QString();
            if (!QDir().mkdir(path))
                return QString();
            const bool ok = how == QLatin1String("other user") ? ::chown(QFile::encodeName(path), 65534, 65534) == 0
                                                                  && ::chmod(QFile::encodeName(path), 0700) == 0
                                                             : ::chmod(QFile::encodeName(path), how.toUInt(nullptr, 8)) == 0;
            return ok ? path : QString();
        };
        QVERIFY(QDir().mkdir(root.filePath(QStringLiteral("tmp"))));
        ::chmod(QFile::encodeName(root.filePath(QStringLiteral("tmp"))), 01777);
        const QString ownTemp = root.filePath(QStringLiteral("tmp/name-%1").arg(::geteuid()));
        if (!temp.isEmpty())
            QVERIFY(!make(QStringLiteral("tmp/name-%1").arg(::geteuid()), temp).isEmpty());
        const QString runtimePath = runtime.isEmpty() ? QString() : make(QStringLiteral("runtime"), runtime);
        const QString fallbackPath = fallback.isEmpty() ? QString() : make(QStringLiteral("fallback"), fallback);
        QVERIFY(runtime.isEmpty() || !runtimePath.isEmpty());
        QVERIFY(fallback.isEmpty() || !fallbackPath.isEmpty());

        const ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtimePath);
        const ScopedEnvironment tempVariable("TMPDIR", root.filePath(QStringLiteral("tmp")));
        const std::optional<QString> folder = platform::userSocketFolder(QStringLiteral("name"), fallbackPath);
        const QString expected = chosen == QLatin1String("runtime") ? runtimePath
                               : chosen == QLatin1String("fallback") ? fallbackPath
                               : chosen == QLatin1String("temp")     ? ownTemp
                                                                      : QString();
        QCOMPARE(folder.value_or(QString()), expected);
        if (folder)
            QVERIFY(platform::isPrivateFolder(*folder));
    }

    // With no runtime folder and no shared folder, the program's socket goes
    // to a folder of ours, not to the temporary folder where anyone listens.
    void withoutARuntimeFolderTheSocketIsStillOurs()
    {
        QTemporaryDir root;
        const QString temp = root.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkdir(temp));
        ::chmod(QFile::encodeName(temp), 01777);
        QVERIFY(QFile(root.filePath(QStringLiteral("data"))).open(QIODevice::WriteOnly)); // no folder can be made in it
        QLocalServer someoneElses;
        QVERIFY(someoneElses.listen(temp + QStringLiteral("/vandrel.instance")));

        QProcessEnvironment env = environment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), temp);
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(QStringLiteral(VANDREL_PROGRAM), {QStringLiteral("quorlet://event?id=abc")});
        QVERIFY(first.waitForStarted(5000));
        const QString ours = temp + QStringLiteral("/vandrel-%1/vandrel.instance").arg(::geteuid());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ours) || first.state() == QProcess::NotRunning, 20000);
        const bool running = first.state() == QProcess::Running;
        first.kill();
        first.waitForFinished(5000);
        QVERIFY2(running, first.readAllStandardError().constData());
        QVERIFY(!someoneElses.hasPendingConnections());
        QVERIFY(platform::isPrivateFolder(QFileInfo(ours).absolutePath()));
    }

    void nobodyListening()
    {
        QCOMPARE(platform::handOverToRunningInstance(m_home.filePath(QStringLiteral("run/none.instance")), "activate",
                                                     300ms),
                 HandOver::NoCopy);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
