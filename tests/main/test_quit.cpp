// Quitting right after a change: the change still reaches Google, and the
// cache holds it at the next start, however the application is quit (a
// signal from the desktop and a lost display included); a change Google
// does not make in time is named.
#include "TestHome.h"
#include "WindowScenario.h"

#include "common/StandIn.h"

#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SessionSockets.h"
#include "Vandrel/data/store/UnfinishedChanges.h"
#include "platform/TimelineReload.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vandrel;

namespace {

const char *const token = "rt-quit";

QJsonObject quitScenario()
{
    using windowtest::event;
    QJsonObject scenario = windowtest::signedInScenario(
        token, QJsonArray{QJsonObject{{"primary", true},
                                      {"events", QJsonArray{event("lab", "COMP2310 Lab", 2, "14:00"),
                                                            event("essay", "\u2713 Essay", 3, "09:00")}}}});
    scenario.insert("taskLists",
                    QJsonArray{QJsonObject{{"id", "list1"},
                                           {"title", "My Tasks"},
                                           {"tasks", QJsonArray{QJsonObject{{"id", "t1"},
                                                                            {"title", "Convert me"},
                                                                            {"due", QJsonObject{{"daysFromToday", 1}}}}}}}});
    return scenario;
}

// The live (not deleted) events of the primary calendar at the stand-in, by title.
QStringList titlesAt(const fakegoogle::FakeGoogle &fake)
{
    QStringList titles;
    for (const QJsonValue calendar : fake.snapshot().value("calendars").toArray()) {
        for (const QJsonValue event : calendar.toObject().value("events").toArray()) {
            if (!event.toObject().value("_deleted").toBool())
                titles << event.toObject().value("summary").toString();
        }
    }
    titles.sort();
    return titles;
}

// The titles of the cached events, Google Tasks left out.
QStringList titlesIn(const QList<CalendarEvent> &items)
{
    QStringList titles;
    for (const CalendarEvent &item : items)
        if (!item.isGoogleTask())
            titles << (item.isCompleted() ? QStringLiteral("\u2713 ") : QString()) + item.title;
    titles.sort();
    return titles;
}

// The writes of `method` to the calendars that the stand-in answered.
QList<fakegoogle::LoggedRequest> writesAt(const fakegoogle::FakeGoogle &fake, const QByteArray &method)
{
    QList<fakegoogle::LoggedRequest> writes;
    for (const fakegoogle::LoggedRequest &request : fake.requests()) {
        if (request.method == method && request.rawPath.startsWith("/calendar/"))
            writes << request;
    }
    return writes;
}

struct ProbeRun {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString out;
    QString err;

    bool exitedWith(int expected) const { return status == QProcess::NormalExit && code == expected; }
    QString output() const { return out + err; }
};

// The probe, run to its end (at most 40 s) while the stand-in answers.
ProbeRun runProbe(const QString &kind, const QString &how,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/app_quit_probe"));
    probe.setArguments({QString::fromLatin1(token), kind, how});
    QSignalSpy finished(&probe, &QProcess::finished);
    probe.start();
    if (!finished.wait(40000)) {
        probe.kill();
        probe.waitForFinished();
    }
    return {probe.exitStatus(), probe.exitCode(), QString::fromUtf8(probe.readAllStandardOutput()),
            QString::fromUtf8(probe.readAllStandardError())};
}

} // namespace

class TestQuit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useTestHome(m_home);
    }

    void init()
    {
        QString error;
        m_fake = standin::start(quitScenario(), &error);
        QVERIFY2(m_fake, qPrintable(error));
        QFile::remove(*EventStore::fileURL());
        UnfinishedChanges::take();
        resetSharedSettings();
    }

    void aChangeSentBeforeTheQuitIsMade_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("method"); // of the request held back
        QTest::addColumn<QStringList>("titles"); // at Google and in the cache afterwards
        // How often the change leaves other items in the cache, each time
        // reloading the running widget: a conversion takes the task out of
        // the cache at once, and its refresh brings the new event.
        QTest::addColumn<int>("widgetReloads");
        const QStringList before{"COMP2310 Lab", "\u2713 Essay"};
        const QStringList inserted{"COMP2310 Lab", "Quit test", "\u2713 Essay"};
        const QStringList deleted{"\u2713 Essay"};
        const QStringList closed{"\u2713 COMP2310 Lab", "\u2713 Essay"};
        const QStringList reopened{"COMP2310 Lab", "Essay"};
        const QStringList converted{"COMP2310 Lab", "Convert me", "\u2713 Essay"};
        const QStringList renamed{"COMP2320 Lab", "\u2713 Essay"};
        for (const char *how : {"quit", "close", "sigterm", "sighup"}) {
            const auto row = [how](const char *kind, const char *method, const QStringList &titles, int reloads) {
                QTest::addRow("%s, then %s", kind, how) << QString::fromLatin1(kind) << QString::fromLatin1(how)
                                                        << QByteArray(method) << titles << reloads;
            };
            row("insert", "POST", inserted, 1);
            row("patch", "PATCH", before, 1);
            row("delete", "DELETE", deleted, 1);
            if (QByteArray(how) == "close")
                continue;
            row("close", "PATCH", closed, 1);
            row("reopen", "PATCH", reopened, 1);
            row("convert", "POST", converted, 2);
            row("rename", "PATCH", renamed, 0);
        }
        // The sheet, which the student cannot close while it renames, goes
        // with the quit; the quit waits for its rename.
        QTest::addRow("rename in its sheet, then quit") << "rename-sheet" << "quit" << QByteArray("PATCH") << renamed << 0;
    }

    void aChangeSentBeforeTheQuitIsMade()
    {
        QFETCH(QString, kind);
        QFETCH(QString, how);
        QFETCH(QByteArray, method);
        QFETCH(QStringList, titles);
        QFETCH(int, widgetReloads);
        constexpr int heldMs = 1000;
        m_fake->stallRoute(method, QStringLiteral("/calendar/**"), 1, heldMs);
        // The running widget.
        platform::TimelineReloadServer widget({QStringLiteral("small")});
        QVERIFY(widget.listen(*timelineChannelPath()));
        QSignalSpy reloads(&widget, &platform::TimelineReloadServer::reloadRequested);

        QElapsedTimer running;
        running.start();
        const ProbeRun run = runProbe(kind, how);
        QVERIFY2(run.exitedWith(0), qPrintable(run.output()));
        QVERIFY2(run.out.contains(QLatin1String("work in flight: 0")), qPrintable(run.output()));
        QVERIFY2(!run.err.contains(QLatin1String("failed")) && !run.out.contains(QLatin1String("cannot"))
                     && !run.out.contains(QLatin1String("not renaming")),
                 qPrintable(run.output()));
        const qint64 elapsed = running.elapsed();

        // Made at Google, each change once.
        QCOMPARE(titlesAt(*m_fake), titles);
        const QList<fakegoogle::LoggedRequest> writes = writesAt(*m_fake, method);
        QCOMPARE(writes.size(), 1);
        QVERIFY(writes[0].status >= 200 && writes[0].status < 300);
        if (kind == QLatin1String("patch"))
            QCOMPARE(m_fake->event(m_fake->accountEmail(), "lab").value("location").toString(), "Room 9");
        if (kind == QLatin1String("convert"))
            QVERIFY(m_fake->task("list1", "t1").isEmpty() || m_fake->task("list1", "t1").value("deleted").toBool());

        QVERIFY2(elapsed >= heldMs, qPrintable(QString::number(elapsed)));
        QVERIFY(UnfinishedChanges::take().isEmpty());

        // What the next start finds in the cache (the task gone with its conversion).
        // The widget reloaded for the first fetch at the start, then as the
        // change left other items in the cache, all before the exit. A
        // connection made after the exit is read after theirs. (A rename's
        // windows refresh on their own.)
        if (!kind.startsWith(QLatin1String("rename"))) {
            QTRY_COMPARE(reloads.size(), 1 + widgetReloads);
            QSignalSpy shown(&widget, &platform::TimelineReloadServer::showRequested);
            QVERIFY(platform::sendTimelineShow(*timelineChannelPath(), {QStringLiteral("small")}));
            QVERIFY(shown.wait());
            QCOMPARE(reloads.size(), 1 + widgetReloads);
        }
        const QList<CalendarEvent> cached = EventStore::load();
        QCOMPARE(titlesIn(cached), titles);
        QCOMPARE(std::count_if(cached.begin(), cached.end(), [](const CalendarEvent &item) { return item.isGoogleTask(); }),
                 kind == QLatin1String("convert") ? 0 : 1);
        if (kind == QLatin1String("patch"))
            for (const CalendarEvent &item : cached)
                if (item.id == QLatin1String("lab"))
                    QCOMPARE(item.location, QStringLiteral("Room 9"));
    }

    // Google holds an insert for longer than the quit waits: while it waits,
    // a window says what is being saved, and the next start names the change
    // (once).
    void aChangeNotMadeByTheQuitsEndIsNamed()
    {
        m_fake->stallRoute("POST", QStringLiteral("/calendar/**"), 1, 30000);
        QElapsedTimer running;
        running.start();
        const ProbeRun quit = runProbe(QStringLiteral("insert"), QStringLiteral("quit"));
        QVERIFY2(quit.exitedWith(0), qPrintable(quit.output()));
        QVERIFY2(running.elapsed() < 25000, qPrintable(QString::number(running.elapsed())));
        QVERIFY2(quit.out.contains(QStringLiteral("notice: Saving \u201CQuit test\u201D to Google\u2026 Vandrel quits "
                                                  "when Google has answered, in at most 15 seconds.")),
                 qPrintable(quit.output()));

        const ProbeRun next = runProbe(QStringLiteral("start"), QStringLiteral("-"));
        QVERIFY2(next.out.contains(QStringLiteral("unfinished: \u201CQuit test\u201D may not have been saved.")),
                 qPrintable(next.output()));
        const ProbeRun after = runProbe(QStringLiteral("start"), QStringLiteral("-"));
        QVERIFY2(!after.out.contains(QLatin1String("unfinished")), qPrintable(after.output()));
    }

    // The X server goes away 0.1 s after Save, or while the quit that a
    // signal began waits: Qt ends the process at once, and the change is
    // still made and cached first.
    void aLostDisplayWaitsForTheChange_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the display lost") << "display";
        QTest::newRow("SIGTERM, then the display lost") << "sigterm, then display";
    }

    void aLostDisplayWaitsForTheChange()
    {
        QFETCH(QString, how);
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed");
        QProcess server;
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1024x768x24")});
        QVERIFY(server.waitForStarted());
        QByteArray number;
        while (!number.endsWith('\n') && server.waitForReadyRead(10000))
            number += server.readAllStandardOutput();
        QVERIFY2(!number.trimmed().isEmpty(), "Xvfb named no display");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number.trimmed()));
        environment.insert(QStringLiteral("PROBE_DISPLAY_PID"), QString::number(server.processId()));

        m_fake->stallRoute("POST", QStringLiteral("/calendar/**"), 1, 3000);
        const ProbeRun run = runProbe(QStringLiteral("insert"), how, environment);
        server.waitForFinished(5000);
        QVERIFY2(run.exitedWith(1) && run.err.contains(QLatin1String("The X11 connection broke")),
                 qPrintable(run.output()));
        const QStringList inserted{"COMP2310 Lab", "Quit test", "\u2713 Essay"};
        QVERIFY2(titlesAt(*m_fake) == inserted, qPrintable(run.output()));
        QCOMPARE(writesAt(*m_fake, "POST").size(), 1);
        QVERIFY2(titlesIn(EventStore::load()) == inserted, qPrintable(run.output()));
    }

    // With only the tray left, a course rename made in Settings brings the
    // cache (and the tray with it) the new titles when it ends.
    void aRenameWithoutAWindowReachesTheCache()
    {
        const ProbeRun run = runProbe(QStringLiteral("rename-alone"), QStringLiteral("-"));
        QVERIFY2(run.exitedWith(0), qPrintable(run.output()));
        QVERIFY2(run.out.contains(QLatin1String("cached: COMP2320 Lab"))
                     && !run.out.contains(QLatin1String("cached: COMP2310 Lab")),
                 qPrintable(run.output()));
    }
};

QTEST_GUILESS_MAIN(TestQuit)
#include "test_quit.moc"
