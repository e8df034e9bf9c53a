// Calendar reads run on a pool of their own: the window's, the tray's and the
// widget's reads of costly calendars never take a thread of Qt's global pool,
// which painting waits on; and a quit while reads run leaves without them.
#include "common/Keychain.h"
#include "common/SampleItems.h"
#include "common/TestEnvironment.h"
#include "localcal/CostlyCalendars.h"

#include "Tessaly/core/Provider.h"
#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/menubar/MenuBarModel.h"
#include "platform/CalendarReads.h"
#include "platform/MemorySecretStore.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

using namespace vandrel;
using testing_support::idsOf;

namespace {

enum class Site { Window, Tray, Widget };

// A read started where the site starts it; `done` tells when it ended and
// `ids` the items it gave. Kept alive by `hold` until then.
struct Started {
    std::function<bool()> done;
    std::function<QStringList()> ids;
    std::shared_ptr<void> hold;
};

Started start(Site site)
{
    switch (site) {
    case Site::Window: {
        auto read = std::make_shared<QFuture<QList<CalendarEvent>>>(AppleCalendarService::eventsInBackground(124));
        return {[read] { return read->isFinished(); }, [read] { return idsOf(read->result()); }, read};
    }
    case Site::Tray: {
        auto model = std::make_shared<menubar::MenuBarModel>(menubar::MenuBarModel::systemSeams());
        auto changed = std::make_shared<QSignalSpy>(model.get(), &menubar::MenuBarModel::changed);
        return {[changed] { return changed->count() > 0; }, [model] { return idsOf(model->events()); },
                std::make_shared<std::pair<decltype(model), decltype(changed)>>(model, changed)};
    }
    case Site::Widget: {
        auto provider = std::make_shared<tessaly::Provider>();
        auto entry = std::make_shared<std::optional<tessaly::CalendarEntry>>();
        auto task = std::make_shared<QCoro::Task<>>(
            provider->snapshotInBackground().then([entry](tessaly::CalendarEntry got) { *entry = std::move(got); }));
        return {[entry] { return entry->has_value(); }, [entry] { return idsOf((*entry)->events); },
                std::make_shared<std::tuple<decltype(provider), decltype(entry), decltype(task)>>(provider, entry, task)};
    }
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Site)

class TestCalendarReads : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<platform::MemorySecretStore> m_store;

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private Q_SLOTS:
    void initTestCase()
    {
        // Each costly file is named once it is read: not what is looked at here.
        QLoggingCategory::setFilterRules(QStringLiteral("platform.localcalendars.warning=false"));
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        testenv::useHome(m_home->path());
        // Signed in, for the widget to add the calendars; no Google to reach.
        qputenv("VANDREL_GOOGLE_BASE", "http://127.0.0.1:9");
        m_store = std::make_unique<platform::MemorySecretStore>();
        keychaintest::signInProbe(*m_store, QStringLiteral("rt"));
    }

    void cleanup()
    {
        platform::CalendarReads::pool()->waitForDone();
        GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        m_home.reset();
    }

    void theGlobalPoolStaysFree_data()
    {
        QTest::addColumn<Site>("site");
        QTest::newRow("the window") << Site::Window;
        QTest::newRow("the tray") << Site::Tray;
        QTest::newRow("the widget") << Site::Widget;
    }

    // Each read parses many costly files in parallel: while it runs, the
    // calendar pool is busy and the global one has nothing to do.
    void theGlobalPoolStaysFree()
    {
        QFETCH(Site, site);
        QVERIFY(costly::writeCalendars(32));
        QThreadPool *const global = QThreadPool::globalInstance();
        QCOMPARE(global->activeThreadCount(), 0);

        const Started read = start(site);
        bool sawReading = false;
        int mostGlobal = 0;
        QDeadlineTimer failAfter(std::chrono::minutes(2));
        while (!read.done() && !failAfter.hasExpired()) {
            sawReading = sawReading || platform::CalendarReads::pool()->activeThreadCount() > 0;
            mostGlobal = qMax(mostGlobal, global->activeThreadCount());
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        QVERIFY(read.done());
        QVERIFY(sawReading);
        QCOMPARE(mostGlobal, 0);
        const QStringList ids = read.ids();
        QVERIFY2(std::any_of(ids.begin(), ids.end(), [](const QString &id) { return id.startsWith(costly::plainId); }),
                 qPrintable(ids.join(u',')));
    }

    // A quit while the reads of costly files run: the process leaves
    // without finishing them; none of the files it was reading is reported.
    void aQuitAbandonsTheReads()
    {
        QVERIFY(costly::writeCalendars(400));
        QProcess probe;
        probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/calendar_quit_probe"));
        QVERIFY(probe.waitForFinished(120000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        const QString err = QString::fromUtf8(probe.readAllStandardError());
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, qPrintable(out + err));
        QCOMPARE(out, QStringLiteral("quit while reading\n"));
        QVERIFY2(!err.contains(QStringLiteral("Calendar file")), qPrintable(err));
    }
};

QTEST_MAIN(TestCalendarReads)
#include "test_calendarreads.moc"
