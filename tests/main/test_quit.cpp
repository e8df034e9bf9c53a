// Quitting right after a change: the change still reaches Google, and the
// cache holds it at the next start, however the application is quit.
#include "TestHome.h"
#include "WindowScenario.h"

#include "common/StandIn.h"

#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SessionSockets.h"
#include "platform/TimelineReload.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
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
        for (const char *how : {"quit", "close"}) {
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
    }

    void aChangeSentBeforeTheQuitIsMade()
    {
        QFETCH(QString, kind);
        QFETCH(QString, how);
        QFETCH(QByteArray, method);
        QFETCH(QStringList, titles);
        QFETCH(int, widgetReloads);
        constexpr int heldMs = 1500;
        m_fake->stallRoute(method, QStringLiteral("/calendar/**"), 1, heldMs);
        // The running widget.
        platform::TimelineReloadServer widget({QStringLiteral("small")});
        QVERIFY(widget.listen(*timelineChannelPath()));
        QSignalSpy reloads(&widget, &platform::TimelineReloadServer::reloadRequested);

        QProcess probe;
        probe.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/app_quit_probe"));
        probe.setArguments({QString::fromLatin1(token), kind, how});
        QElapsedTimer running;
        running.start();
        probe.start();
        QSignalSpy finished(&probe, &QProcess::finished);
        QVERIFY(finished.wait(30000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        const QString err = QString::fromUtf8(probe.readAllStandardError());
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, qPrintable(out + err));
        QVERIFY2(out.contains(QLatin1String("work in flight: 0")), qPrintable(out + err));
        QVERIFY2(!err.contains(QLatin1String("failed")) && !out.contains(QLatin1String("cannot")), qPrintable(out + err));
        const qint64 elapsed = running.elapsed();

        // Made at Google, each change once.
        QCOMPARE(titlesAt(*m_fake), titles);
        QList<fakegoogle::LoggedRequest> writes;
        for (const fakegoogle::LoggedRequest &request : m_fake->requests()) {
            if (request.method == method && request.rawPath.startsWith("/calendar/"))
                writes << request;
        }
        QCOMPARE(writes.size(), 1);
        QVERIFY(writes[0].status >= 200 && writes[0].status < 300);
        if (kind == QLatin1String("patch"))
            QCOMPARE(m_fake->event(m_fake->accountEmail(), "lab").value("location").toString(), "Room 9");
        if (kind == QLatin1String("convert"))
            QVERIFY(m_fake->task("list1", "t1").isEmpty() || m_fake->task("list1", "t1").value("deleted").toBool());

        QVERIFY2(elapsed >= heldMs, qPrintable(QString::number(elapsed)));

        // What the next start finds in the cache (the task gone with its conversion).
        if (kind == QLatin1String("rename")) // the rename's windows refresh on their own
            return;
        // The widget reloaded for the first fetch at the start, then as the
        // change left other items in the cache, all before the exit. A
        // connection made after the exit is read after theirs.
        QTRY_COMPARE(reloads.size(), 1 + widgetReloads);
        QSignalSpy shown(&widget, &platform::TimelineReloadServer::showRequested);
        QVERIFY(platform::sendTimelineShow(*timelineChannelPath(), {QStringLiteral("small")}));
        QVERIFY(shown.wait());
        QCOMPARE(reloads.size(), 1 + widgetReloads);
        const QList<CalendarEvent> cached = EventStore::load();
        QCOMPARE(titlesIn(cached), titles);
        QCOMPARE(std::count_if(cached.begin(), cached.end(), [](const CalendarEvent &item) { return item.isGoogleTask(); }),
                 kind == QLatin1String("convert") ? 0 : 1);
        if (kind == QLatin1String("patch"))
            for (const CalendarEvent &item : cached)
                if (item.id == QLatin1String("lab"))
                    QCOMPARE(item.location, QStringLiteral("Room 9"));
    }
};

QTEST_GUILESS_MAIN(TestQuit)
#include "test_quit.moc"
