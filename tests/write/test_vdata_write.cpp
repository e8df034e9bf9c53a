// The probe's change-request commands against the stand-in: what they print,
// how they exit, and what reaches Google.
#include "Vandrel/data/model/BuildConfig.h"
#include "fakegoogle/FakeGoogle.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Parses JSON written with single quotes so test literals need no escaping. Every single quote
// becomes a double quote, so an apostrophe can't appear in a value, and malformed text yields an
// empty object.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

// Outcome of one vdata run. exitCode stays -1 when the process never starts, and out holds only
// standard output, not standard error.
struct Run {
    int exitCode = -1;
    QString out;
};

} // namespace

class TestVdataWrite : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    QString m_refreshToken;
    QTemporaryDir m_home; // the granted scopes a token grant stores land here

    // Runs vdata while this thread keeps serving the stand-in.
    Run vdata(const QStringList &args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points vdata at the fake server and gives it data and config directories under m_home,
        // so its stored grants stay out of the user's own XDG directories.
        env.insert(QStringLiteral("VANDREL_GOOGLE_BASE"), m_fake->baseUrl().toString());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(env);
        // The refresh token minted in init always goes first, after --memory-keychain and ahead of
        // the command's own arguments.
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vdata"),
                      QStringList{QStringLiteral("--memory-keychain"), m_refreshToken} + args);
        if (!process.waitForStarted())
            return {};
        // Polling with qWaitFor instead of blocking in waitForFinished keeps this thread's event
        // loop running, which the fake server needs to answer vdata's requests. After 20 seconds
        // the process is killed, and whatever exit code and output it left are still returned.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000))
            process.kill();
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
    }

    // Reads the server's current copy of ev1 in the primary calendar, so each check sees the state
    // left by the last run.
    QJsonObject lecture() const { return m_fake->event(QStringLiteral("primary"), QStringLiteral("ev1")); }

private Q_SLOTS:
    // Runs before every test function, so each test starts with a fresh server, the same scenario
    // and a new token. m_home is shared across tests.
    void init()
    {
        QVERIFY(m_home.isValid());
        m_fake = std::make_unique<fakegoogle::FakeGoogle>();
        QVERIFY(m_fake->start());
        // The scenario has one primary calendar holding ev1 (colorId 5, tomorrow at 09:00) and one
        // task list whose id a/b contains a slash.
        const QJsonObject scenario{
            {QStringLiteral("clientId"), QString::fromUtf8(vandrel::build::googleClientId)},
            {QStringLiteral("calendars"),
             QJsonArray{object("{'primary': true, 'events': [{'id': 'ev1', 'summary': 'Lecture', 'colorId': '5',"
                               " 'start': {'daysFromToday': 1, 'time': '09:00'}}]}")}},
            {QStringLiteral("taskLists"),
             QJsonArray{object("{'id': 'a/b', 'tasks': [{'id': 't1', 'title': 'Read'}]}")}},
        };
        QString error;
        QVERIFY2(m_fake->loadScenario(scenario, &error), qPrintable(error));
        m_refreshToken = m_fake->mintRefreshToken();
    }

    // Destroying the server after each test lets init start a clean one for the next.
    void cleanup() { m_fake.reset(); }

    // Closing prefixes the summary with a check mark, sets colorId 8 and keeps the old color 5 in
    // a private extended property. Reopening must restore both the summary and the color.
    void closeAndReopenAnEvent()
    {
        Run run = vdata({QStringLiteral("close-event"), QStringLiteral("ev1")});
        QCOMPARE(run.out, QStringLiteral("ok\n"));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(lecture().value(u"summary").toString(), QStringLiteral("\u2713 Lecture"));
        QCOMPARE(lecture().value(u"colorId").toString(), QStringLiteral("8"));
        QCOMPARE(lecture().value(u"extendedProperties").toObject(), object("{'private': {'prevColorId': '5'}}"));

        run = vdata({QStringLiteral("reopen-event"), QStringLiteral("ev1")});
        QCOMPARE(run.out, QStringLiteral("ok\n"));
        QCOMPARE(lecture().value(u"summary").toString(), QStringLiteral("Lecture"));
        QCOMPARE(lecture().value(u"colorId").toString(), QStringLiteral("5"));
    }

    void closeATaskInAListWithASlash()
    {
        const Run run = vdata({QStringLiteral("set-task"), QStringLiteral("--list"), QStringLiteral("a/b"),
                               QStringLiteral("--task"), QStringLiteral("t1"), QStringLiteral("--done")});
        QCOMPARE(run.out, QStringLiteral("ok\n"));
        QCOMPARE(run.exitCode, 0);
        const auto requests = m_fake->requests();
        QCOMPARE(requests.last().method, QByteArray("PATCH"));
        // The slash in the list id must reach the server percent-encoded as %2F in the raw path.
        // Unencoded, it would split the id into two path segments.
        QCOMPARE(requests.last().rawTarget, QByteArray("/tasks/v1/lists/a%2Fb/tasks/t1"));
        QCOMPARE(m_fake->task(QStringLiteral("a/b"), QStringLiteral("t1")).value(u"status").toString(),
                 QStringLiteral("completed"));
    }

    void failuresAndBadInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");

        // Exit 1 means the server or the identifier check refused the request, with the error
        // printed on standard output. Exit 2 means bad command-line usage and prints nothing
        // there.
        QTest::newRow("unknown task") << QStringList{"set-task", "--list", "a/b", "--task", "nope", "--done"} << 1
                                       << "http(404, {\"error\":{\"code\":404,\"message\":\"Not Found\"}})\n";
        // A missing task on delete counts as success, so deleting is idempotent.
        QTest::newRow("deleting an unknown task: already gone")
            << QStringList{"delete-task", "--list", "a/b", "--task", "nope"} << 0 << "ok\n";
        QTest::newRow("refused identifier") << QStringList{"close-event", ".."} << 1
                                            << "invalidIdentifier(\"..\")\n";
        QTest::newRow("no state for the task")
            << QStringList{"set-task", "--list", "a/b", "--task", "t1"} << 2 << QString();
        QTest::newRow("both states") << QStringList{"set-task", "--list", "a", "--task", "t1", "--done", "--open"}
                                     << 2 << QString();
        QTest::newRow("no event") << QStringList{"delete-event"} << 2 << QString();
    }

    void failuresAndBadInput()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        const Run run = vdata(args);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.out, out);
    }

    void deleteAnEventTwice()
    {
        // The second delete targets an event already removed and must still print ok and exit 0.
        for (int i = 0; i < 2; ++i) {
            const Run run = vdata({QStringLiteral("delete-event"), QStringLiteral("ev1")});
            QCOMPARE(run.out, QStringLiteral("ok\n"));
            QCOMPARE(run.exitCode, 0);
        }
    }

    void listTheComingEvents()
    {
        const Run run = vdata({QStringLiteral("future-events")});
        QCOMPARE(run.exitCode, 0);
        // The expected output is one line of id, start time and summary. Only the Z suffix of the
        // time is checked, since the date depends on today.
        const QStringList fields = run.out.trimmed().split(u' ');
        QCOMPARE(fields.size(), 3);
        QCOMPARE(fields[0], QStringLiteral("ev1"));
        QVERIFY(fields[1].endsWith(u'Z'));
        QCOMPARE(fields[2], QStringLiteral("Lecture"));
    }
};

// The GUI-less main still creates a QCoreApplication, which applicationDirPath needs in order to
// find the vdata binary beside this test.
QTEST_GUILESS_MAIN(TestVdataWrite)
#include "test_vdata_write.moc"
