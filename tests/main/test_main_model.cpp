// One main window's state and refresh cycle against the Google stand-in and a
// shared folder of its own.
#include "Vandrel/data/changes/CalendarServiceSend.h"
#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/main/ItemActions.h"
#include "Vandrel/main/MainWindowModel.h"
#include "Vandrel/main/MainWindowTexts.h"
#include "Vandrel/menubar/settings/SignOutCleanup.h"
#include "common/BrowserStandIn.h"
#include "common/CountedReads.h"
#include "common/ManyCalendars.h"
#include "localcal/CalendarFixture.h"
#include "common/NetTestSupport.h"
#include "common/StandIn.h"
#include "common/TestEnvironment.h"
#include "TestHome.h"
#include "WindowScenario.h"
#include "platform/MemorySecretStore.h"
#include "platform/PrivateFolder.h"
#include "common/Keychain.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include <sys/stat.h>

using namespace vandrel;

namespace {

using nettest::run;
using windowtest::messages;
using windowtest::rememberMessage;

// Wraps a list in a finished coroutine, the shape services.readLocalItems returns.
QCoro::Task<QList<CalendarEvent>> itemsNow(QList<CalendarEvent> items)
{
    co_return items;
}

// Plays the browser: follows the consent page's redirect to the listener.
QCoro::Task<> followInBackground(QUrl url)
{
    co_await teststand::followSignInRedirect(url);
}

// A keychain that cannot be read: locked, or no Secret Service answers.
class UnreadableStore : public platform::MemorySecretStore
{
public:
    // Every read fails with this status, for any service and account. Writes keep the behavior
    // inherited from MemorySecretStore.
    explicit UnreadableStore(qint32 status) : m_status(status) {}
    platform::SecretRead read(const QString &, const QString &) override
    {
        return platform::SecretRead::failed(m_status);
    }

private:
    qint32 m_status;
};

// Three events over two calendars: the lecture and the lab in the primary calendar, the tutorial
// in Maths. Refreshes of it expect 3 items and two calendar chips.
QJsonObject threeEventScenario()
{
    using windowtest::event;
    return windowtest::signedInScenario(
        "rt-main",
         QJsonArray{
             QJsonObject{{"primary", true},
                         {"events", QJsonArray{event("lecture", "COMP2310 Lecture", 1, "10:00"),
                                               event("lab", "COMP2310 Lab", 2, "14:00")}}},
             QJsonObject{{"id", "maths@group.calendar.google.com"},
                         {"summary", "Maths"},
                         {"selected", true},
                         {"backgroundColor", "#7bd148"},
                         {"events", QJsonArray{event("tutorial", "MATH2001 Tutorial", 3, "13:00")}}}});
}

// An hour-long item marked as coming from the local calendar home/choir.
CalendarEvent localItem(const QString &id, int daysAhead)
{
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(daysAhead);
    CalendarEvent item(id, QStringLiteral("Choir"), std::nullopt, start, start.addSecs(3600), false);
    item.appleCalendar = true;
    item.appleCalendarID = QStringLiteral("home/choir");
    item.calendarName = QStringLiteral("Choir");
    return item;
}

// A plain hour-long item with no calendar flags, used to seed the cache directly.
CalendarEvent googleItem(const QString &id, int daysAhead)
{
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(daysAhead);
    return CalendarEvent(id, QStringLiteral("Seminar"), std::nullopt, start, start.addSecs(3600), false);
}

// The marker "<missing>" tells an absent cache file apart from an empty one.
QByteArray cacheBytes()
{
    QFile file(*EventStore::fileURL());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList idsOf(const QList<CalendarEvent> &items)
{
    QStringList ids;
    for (const CalendarEvent &item : items)
        ids.append(item.id);
    return ids;
}

// A Google Task as the window shows it, due tomorrow.
CalendarEvent googleTask(bool withIdentifiers)
{
    // task-t1 is the window's id. apiTaskID t1 is what identifies the task on Google, so without
    // it the conversion has nothing to send; the not-a-task row expects no requests.
    const QDateTime due = QDateTime::currentDateTimeUtc().addDays(1);
    CalendarEvent item(QStringLiteral("task-t1"), QStringLiteral("Essay"), std::nullopt, due, due.addSecs(1800), false);
    item.googleTask = true;
    item.taskListID = QStringLiteral("list1");
    if (withIdentifiers)
        item.apiTaskID = QStringLiteral("t1");
    return item;
}

// Deletes an event or a task on Google as another device would: no change
// request of ours.
void deleteElsewhere(fakegoogle::FakeGoogle &fake, const QString &path)
{
    // Uses its own network manager and a token minted by the server, so none of the application's
    // request paths are involved.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(fake.baseUrl().toString() + path));
    request.setRawHeader("Authorization", "Bearer " + fake.mintAccessToken().toUtf8());
    std::unique_ptr<QNetworkReply> reply(manager.deleteResource(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait());
    // A 204 means the server really deleted the event or task.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
}

// A title edit as the editor sends it.
QCoro::Task<> retitle(QString eventID, QString title)
{
    // Patches only the summary, as the editor's title edit does.
    const QByteArray method("PATCH");
    const QUrl url = CalendarService::eventURL(eventID);
    const QJsonObject body{{QStringLiteral("summary"), title}};
    // The access token comes from GoogleToken, so this edit uses the window's current sign-in.
    const QString token = co_await GoogleToken::accessToken();
    co_await CalendarService::send(method, url, body, token);
}

// The first item with that id, or std::nullopt.
std::optional<CalendarEvent> itemWithID(const QList<CalendarEvent> &items, const QString &id)
{
    const auto found = std::find_if(items.cbegin(), items.cend(), [&](const CalendarEvent &item) { return item.id == id; });
    return found == items.cend() ? std::nullopt : std::optional<CalendarEvent>(*found);
}

// What happens while a refresh waits for its last answer.
enum class Meanwhile { LaterRefresh, Delete, Close, TitleEdit };

// How a Google Task conversion is set up to go, one value per row of convertingAGoogleTask.
enum class Conversion { Converted, TasksReadFails, TaskAlreadyGone, TaskNotDeleted, InsertFails, NotATask };

// Who writes a newer cache than the window shows.
enum class Writer { OvertakingSync, IdleSync, OtherWindow };

// The shortest a quiet period may last: Qt's coarse timers may end a
// twentieth early.
constexpr qint64 quietAtLeast = MainWindowModel::localChangeQuietMs * 9 / 10;

// What stands in the cache file before the second refresh of widgetReloadOnlyWhenTheItemsDiffer.
enum class OldCache { Missing, Same, Reordered, OneFieldChanged, Unreadable, Empty };
// What the keychain holds when the window is activated.
enum class Keychain { Found, Failed, Missing };

} // namespace

// Registered so these enums can serve as QTest data columns.
Q_DECLARE_METATYPE(Meanwhile)
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Conversion)
Q_DECLARE_METATYPE(OldCache)
Q_DECLARE_METATYPE(Keychain)
Q_DECLARE_METATYPE(TimetableViewMode)

class TestMainModel : public QObject
{
    Q_OBJECT

public:
    // The locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useLocale("en_US.UTF-8"); }

private:
    // The home folder that useTestHome points the application at for the whole run.
    QTemporaryDir m_home;
    // A new server is started for each test function by init.
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    std::unique_ptr<platform::MemorySecretStore> m_store;
    // The application's own answer to a sign-out, as it runs beside every window.
    std::unique_ptr<settings::SignOutCleanup> m_signOutCleanup;
    // Widget reloads, asked by the window or by the cache's writes (on their thread).
    std::atomic<int> m_reloads = 0;
    // The local items that readLocalItems hands out. Tests change this list to make the local
    // calendars appear to change.
    QList<CalendarEvent> m_local;
    // How many times a window has read the local items.
    int m_localReads = 0;
    // An invalid value means the windows use the real clock; otherwise they read this time as now.
    QDateTime m_now;

    // With followCache false, the window is built so that it does not follow the cache file.
    // aWindowShowsTheNewestCacheWhoeverWroteIt relies on this so that only its own refresh can
    // bring the newer cache.
    std::unique_ptr<MainWindowModel> makeModel(bool followCache = true)
    {
        MainWindowModel::Services services;
        services.followCache = followCache;
        services.now = [this] { return m_now.isValid() ? m_now : QDateTime::currentDateTimeUtc(); };
        // The same counter that the cache listener from initTestCase increments, so both routes to
        // a widget reload are counted together.
        services.reloadTimelines = [this] { ++m_reloads; };
        services.readLocalItems = [this] {
            ++m_localReads;
            return itemsNow(m_local);
        };
        services.watchLocalCalendars = false;
        auto model = std::make_unique<MainWindowModel>(std::move(services));
        // Until the local items joined the first showing.
        if (!QTest::qWaitFor([this, &model] { return model->lastApple() == m_local && !model->isPreparing(); }))
            qWarning("The new window never showed its items");
        return model;
    }

    // The old store is detached first, so GoogleToken never points at a destroyed store. An empty
    // token leaves the new store empty, which means signed out.
    void useStore(std::unique_ptr<platform::MemorySecretStore> store, const QString &token)
    {
        GoogleToken::setSecretStore(nullptr);
        m_store = std::move(store);
        if (!token.isEmpty())
            keychaintest::storeRefreshToken(*m_store, token);
        GoogleToken::setSecretStore(m_store.get());
    }

    bool tokenStored() const
    {
        return GoogleToken::readKeychain().kind == GoogleToken::KeychainRead::Kind::Found;
    }

    // A failed check here only leaves this helper; the calling test still records the failure.
    void refreshOk(MainWindowModel &model)
    {
        const auto outcome = run(model.refresh());
        QVERIFY(!outcome.error);
        QVERIFY2(model.status().startsWith(QLatin1String("Updated ")), qPrintable(model.status()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useTestHome(m_home);
        qInstallMessageHandler(rememberMessage);
        // Writes to the stored items count as widget reloads too.
        EventStore::setStoredItemsListener([this] { ++m_reloads; });
    }

    // Every test function starts with a fresh server, the rt-main token, no cache file, reset
    // settings and zeroed counters.
    void init()
    {
        QString error;
        m_fake = standin::start(threeEventScenario(), &error);
        QVERIFY2(m_fake, qPrintable(error));
        useStore(std::make_unique<platform::MemorySecretStore>(), QStringLiteral("rt-main"));
        QFile::remove(*EventStore::fileURL());
        resetSharedSettings();
        m_reloads = 0;
        m_local.clear();
        m_localReads = 0;
        m_now = QDateTime();
        messages.clear();
        // Made last, so the sign-out cleanup starts from the state set up above.
        m_signOutCleanup = std::make_unique<settings::SignOutCleanup>();
    }

    void cleanup()
    {
        // Reset before the store and the server it may still use.
        m_signOutCleanup.reset();
        GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        m_fake.reset();
    }

    void sharedFolderAndKeychainCarryTheStandInSuffix()
    {
        // Both the shared folder and the keychain service carry the ".test" suffix.
        QVERIFY(sharedFolder()->endsWith(QLatin1String(build::groupId) + QLatin1String(".test")));
        QCOMPARE(GoogleToken::keychainService(), QLatin1String(build::appId) + QLatin1String(".test"));
    }

    // --- the refresh ---

    void threeEventsThenAnExpiredSignIn()
    {
        auto model = makeModel();
        refreshOk(*model);
        // The cache holds the three fetched items as a JSON array.
        QCOMPARE(QJsonDocument::fromJson(cacheBytes()).array().size(), 3);
        QVERIFY2(QRegularExpression(QStringLiteral("^Updated .* 3 items$")).match(model->status()).hasMatch(),
                 qPrintable(model->status()));
        QCOMPARE(model->events().size(), 3);
        QCOMPARE(model->googleCalendars().size(), 2);
        QCOMPARE(model->googleCalendars().first().name, QStringLiteral("alex@example.edu"));
        // The first fetch changed the stored items, so the widget was asked to reload once.
        QCOMPARE(m_reloads.load(), 1);
        QVERIFY(!model->isBusy());

        const QByteArray before = cacheBytes();
        // From now on every token exchange is answered with invalid_grant.
        m_fake->failRoute("POST", QStringLiteral("/token"), 400, R"({"error":"invalid_grant"})", fakegoogle::Fault::always);
        QSignalSpy signedOutPosts(&NotificationHub::instance(), &NotificationHub::signedOut);
        run(model->refresh());
        // An expired sign-in deletes the token and shows the expired sentence. It does not count
        // as a sign-out: there is no broadcast and justSignedOut stays false. The cache, the shown
        // items and the reload count are all untouched.
        QCOMPARE(model->status(), QStringLiteral("Google sign-in expired. Please sign in again."));
        QVERIFY(!tokenStored());
        QVERIFY(!model->isSignedIn());
        QVERIFY(!model->justSignedOut());
        QCOMPARE(cacheBytes(), before);
        QCOMPARE(model->events().size(), 3);
        QCOMPARE(signedOutPosts.count(), 0);
        QCOMPARE(m_reloads.load(), 1);
        QVERIFY(!model->isBusy());
    }

    void widgetReloadOnlyWhenTheItemsDiffer_data()
    {
        QTest::addColumn<OldCache>("old");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("no cache") << OldCache::Missing << true;
        QTest::newRow("an empty cache") << OldCache::Empty << true;
        QTest::newRow("the same items") << OldCache::Same << false;
        // A new order counts as a difference and causes a reload.
        QTest::newRow("the same items in another order") << OldCache::Reordered << true;
        QTest::newRow("one field changed") << OldCache::OneFieldChanged << true;
        // An unreadable cache counts as different from the fetched items.
        QTest::newRow("an unreadable cache") << OldCache::Unreadable << true;
    }

    void widgetReloadOnlyWhenTheItemsDiffer()
    {
        QFETCH(OldCache, old);
        QFETCH(bool, reloads);
        auto model = makeModel();
        refreshOk(*model);
        // The three items as the first refresh stored them.
        const QList<CalendarEvent> fetched = EventStore::load();
        QCOMPARE(fetched.size(), 3);

        QList<CalendarEvent> previous = fetched;
        switch (old) {
        case OldCache::Missing:
            QFile::remove(*EventStore::fileURL());
            break;
        case OldCache::Empty:
            EventStore::save({});
            break;
        case OldCache::Same:
            break;
        case OldCache::Reordered:
            // Swaps the first and third items, leaving the same set of items.
            std::swap(previous[0], previous[2]);
            EventStore::save(previous);
            break;
        case OldCache::OneFieldChanged:
            previous[1].location = QStringLiteral("Room 4");
            EventStore::save(previous);
            break;
        case OldCache::Unreadable: {
            QFile file(*EventStore::fileURL());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Truncated JSON that cannot be parsed.
            file.write("[{\"id\": 3");
            break;
        }
        }
        // Only reloads caused by the second refresh are counted.
        m_reloads = 0;
        refreshOk(*model);
        QCOMPARE(m_reloads.load(), reloads ? 1 : 0);
        QCOMPARE(EventStore::load(), fetched); // saved whether or not anything changed
        QVERIFY(model->status().endsWith(QLatin1String(" 3 items")));
    }

    void localItemsAreShownButNeverCountedOrCached()
    {
        m_local = {localItem(QStringLiteral("choir"), 1)};
        auto model = makeModel();
        refreshOk(*model);
        // The status counts only the 3 Google items, while 4 items are shown.
        QVERIFY(model->status().endsWith(QLatin1String(" 3 items")));
        QCOMPARE(model->events().size(), 4);
        // The local item is never written to the cache.
        QVERIFY(!idsOf(EventStore::load()).contains(QStringLiteral("choir")));
    }

    void refreshErrors_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("stillSignedIn");
        QTest::addColumn<bool>("printed");
        // A locked keychain keeps the window signed in and asks the student to unlock it.
        QTest::newRow("locked keychain") << "locked"
                                         << QString::fromUtf8("Couldn't read the saved sign-in yet — unlock your "
                                                              "keyring and try again.")
                                         << true << false;
        // The signed-out page says what to start; the status line stays empty.
        QTest::newRow("no Secret Service") << "no keyring" << "" << false << false;
        // With no token stored, the window is signed out with the expired sentence and prints
        // nothing.
        QTest::newRow("no token stored") << "missing" << "Google sign-in expired. Please sign in again." << false
                                         << false;
        // A server error keeps the sign-in and prints one "Refresh failed: " line. The expected
        // status is empty here; the check below only asks for a sentence that hides the code.
        QTest::newRow("server error") << "http500" << "" << true << true;
    }

    void refreshErrors()
    {
        QFETCH(QString, failure);
        QFETCH(QString, status);
        QFETCH(bool, stillSignedIn);
        QFETCH(bool, printed);

        // A seeded cached item, so the test can check that a failed refresh keeps it.
        EventStore::save({googleItem(QStringLiteral("kept"), 1)});
        const QByteArray before = cacheBytes();
        m_reloads = 0;
        if (failure == QLatin1String("locked"))
            useStore(std::make_unique<UnreadableStore>(platform::SecretStore::Locked), QString());
        else if (failure == QLatin1String("no keyring"))
            useStore(std::make_unique<UnreadableStore>(platform::SecretStore::ServiceUnavailable), QString());
        else if (failure == QLatin1String("missing"))
            useStore(std::make_unique<platform::MemorySecretStore>(), QString());
        else
            m_fake->failRoute("GET", QStringLiteral("/calendar/v3/calendars/**"), 500, R"({"error":{"code":500}})",
                              fakegoogle::Fault::always);
        auto model = makeModel();
        // The window's items after loading the seeded cache.
        const QList<CalendarEvent> shown = model->events();
        // A marker status, so the test can see the failure replaced it.
        model->setStatus(QStringLiteral("before"));
        // Cleared after loading, so only lines from the refresh are counted.
        messages.clear();
        run(model->refresh());

        QCOMPARE(model->keyringMissing(), failure == QLatin1String("no keyring"));
        if (failure == QLatin1String("no keyring"))
            QCOMPARE(model->status(), QString());
        else if (status.isEmpty()) // the sentence of the error, never its body
            QVERIFY(!model->status().isEmpty() && model->status() != QLatin1String("before")
                    && !model->status().contains(QLatin1String("500")));
        else
            QCOMPARE(model->status(), status);
        QCOMPARE(model->isSignedIn(), stillSignedIn);
        // A failed refresh changes nothing shown, writes nothing stored and asks no widget reload.
        QCOMPARE(model->events(), shown);
        QCOMPARE(cacheBytes(), before);
        QCOMPARE(m_reloads.load(), 0);
        QVERIFY(!model->isBusy());
        const qsizetype refreshLines = messages.filter(QRegularExpression(QStringLiteral("^Refresh failed: "))).size();
        QCOMPARE(refreshLines, printed ? 1 : 0);
    }

    // Something other than a file where the cache's lock or its order record
    // should be makes every save fail: the window shows what it fetched and
    // says it could not be kept, never "Updated", and one line names it.
    void aRefreshThatCouldNotBeStoredSaysSo_data()
    {
        // The suffix added to the cache file's path: ".lock" or ".order".
        QTest::addColumn<QString>("name"); // beside the cache
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("line");
        QTest::newRow("a folder at the lock") << ".lock" << "folder" << "^EventStore save failed: ";
        const QString order = QStringLiteral("^EventStore: the fetch order could not be kept: .*events\\.json\\.order is "
                                             "not written");
        QTest::newRow("a folder at the order record") << ".order" << "folder" << order;
        QTest::newRow("a link to a FIFO at the order record") << ".order" << "fifo" << order;
        QTest::newRow("a link to a device at the order record") << ".order" << "device" << order;
    }

    void aRefreshThatCouldNotBeStoredSaysSo()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        QFETCH(QString, line);
        // The lock or the order record next to the cache file.
        const QString path = *EventStore::fileURL() + name;
        // The FIFO is made beside the cache and reached through a link at path.
        const QString fifo = QFileInfo(path).dir().filePath(QStringLiteral("fifo"));
        // Removes a file or link at path, or else an empty folder there, and then the FIFO.
        const auto clear = [&path, &fifo] {
            if (!QFile::remove(path))
                QDir().rmdir(path);
            QFile::remove(fifo);
        };
        // Cleared before staging in case an earlier run left something there. The scope guard
        // clears again however the test ends.
        clear();
        const auto cleared = qScopeGuard(clear);
        if (found == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (found == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 && QFile::link(fifo, path));
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        auto model = makeModel();
        messages.clear();
        // The refresh still does not throw, although its save fails.
        QVERIFY(!run(model->refresh()).error);
        QCOMPARE(model->status(), QStringLiteral("Couldn't save your timetable on this computer."));
        QCOMPARE(model->events().size(), 3);
        // No cache file was written, and no reload was asked.
        QVERIFY(!EventStore::exists());
        QCOMPARE(m_reloads.load(), 0);
        QCOMPARE(messages.filter(QRegularExpression(line)).size(), 1);

        // Once the obstacle is gone, a refresh stores again, so the failure does not stick.
        clear();
        refreshOk(*model);
        QCOMPARE(EventStore::load().size(), 3);
    }

    void aRefreshThatBeganBeforeASignOutDropsItsResult()
    {
        auto model = makeModel();
        // Holds back the first events read, keeping the refresh in flight.
        m_fake->stallRoute("GET", QStringLiteral("/calendar/v3/calendars/*/events"), 1, 400);
        QCoro::Task<nettest::Outcome<std::monostate>> running = nettest::captured(model->refresh());
        // Waits until the events read has reached the server, so the sign-out below lands in the
        // middle of the refresh.
        QTRY_VERIFY(!m_fake->requests().isEmpty() && m_fake->requests().last().rawPath.contains("/events"));
        // A sign-out on this computer only.
        Q_EMIT NotificationHub::instance().signedOut(false);
        // The sign-out cleanup empties the cache, which is the one widget reload.
        QTRY_COMPARE(m_reloads.load(), 1);
        QVERIFY(!QCoro::waitFor(std::move(running)).error);

        // The stalled fetch finished after the sign-out and stored nothing: the cache stays an
        // empty array and the window shows nothing.
        QCOMPARE(cacheBytes(), QByteArray("[]"));
        QVERIFY(model->events().isEmpty());
        QVERIFY(model->googleCalendars().isEmpty());
        QCOMPARE(m_reloads.load(), 1);
        QCOMPARE(model->status(), QString());
        QVERIFY(!model->isBusy());
    }

    void aRefreshThatBeganEarlierNeverUndoesWhatCameAfter_data()
    {
        QTest::addColumn<Meanwhile>("meanwhile");
        QTest::addColumn<QString>("labTitle"); // empty: the lab is gone
        QTest::addColumn<bool>("labCompleted");
        // The later refresh sees the lab deleted on the server.
        QTest::newRow("a later refresh") << Meanwhile::LaterRefresh << QString() << false;
        QTest::newRow("a delete from the menu") << Meanwhile::Delete << QString() << false;
        // Closing keeps the title and marks the lab completed.
        QTest::newRow("a close from the menu") << Meanwhile::Close << QStringLiteral("COMP2310 Lab") << true;
        QTest::newRow("a title edit") << Meanwhile::TitleEdit << QStringLiteral("COMP2310 Lab moved") << false;
    }

    void aRefreshThatBeganEarlierNeverUndoesWhatCameAfter()
    {
        QFETCH(Meanwhile, meanwhile);
        QFETCH(QString, labTitle);
        QFETCH(bool, labCompleted);
        auto model = makeModel();
        refreshOk(*model);
        const std::optional<CalendarEvent> lab = itemWithID(model->events(), QStringLiteral("lab"));
        QVERIFY(lab);

        // The older refresh has read the calendars and waits for the tasks.
        m_fake->stallRoute("GET", QStringLiteral("/tasks/v1/users/*/lists"), 1, 1500);
        // Cleared so the wait below sees the tasks request of this refresh.
        m_fake->clearRequests();
        QCoro::Task<nettest::Outcome<std::monostate>> older = nettest::captured(model->refresh());
        // Waits until the older refresh has reached the task lists.
        QTRY_VERIFY(!m_fake->requests().isEmpty() && m_fake->requests().last().rawPath.contains("/lists"));

        const QPointer<MainWindowModel> guarded(model.get());
        // What happens meanwhile is counted from here.
        const int reloadsBefore = m_reloads;
        switch (meanwhile) {
        case Meanwhile::LaterRefresh:
            // Deleted on the server behind the window's back, then picked up by a refresh that
            // started later.
            deleteElsewhere(*m_fake, QStringLiteral("/calendar/v3/calendars/primary/events/") + lab->id);
            refreshOk(*model);
            break;
        case Meanwhile::Delete:
            QVERIFY(!run(deleteItem(guarded, *lab)).error);
            break;
        case Meanwhile::Close:
            QVERIFY(!run(closeOrReopen(guarded, *lab)).error);
            break;
        case Meanwhile::TitleEdit:
            // The edit goes straight to Google, and a later refresh brings the new title in.
            QVERIFY(!run(retitle(lab->id, labTitle)).error);
            refreshOk(*model);
            break;
        }
        const QString status = model->status();
        // What came after changed the stored items once: the widget heard once.
        const int reloads = m_reloads;
        QCOMPARE(reloads - reloadsBefore, 1);
        // The older refresh ends only after what came later has landed.
        QVERIFY(!QCoro::waitFor(std::move(older)).error);

        // Both the shown items and the stored items must keep what came later.
        for (const QList<CalendarEvent> &items : {model->events(), EventStore::load()}) {
            const std::optional<CalendarEvent> shown = itemWithID(items, lab->id);
            // An empty title means the lab must be absent.
            QCOMPARE(shown ? shown->title : QString(), labTitle);
            QCOMPARE(shown && shown->isCompleted(), labCompleted);
        }
        // The older refresh changed neither the status nor the reload count.
        QCOMPARE(model->status(), status);
        QCOMPARE(m_reloads.load(), reloads);
        QVERIFY(!model->isBusy());
    }

    // Whoever writes a newer cache, the window shows it (through its own
    // refresh that the newer fetch overtook, or as soon as the file
    // changes), its status line names when that fetch stored it, and the
    // widget hears of it once.
    void aWindowShowsTheNewestCacheWhoeverWroteIt_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::newRow("its refresh overtaken by another program's sync") << Writer::OvertakingSync;
        QTest::newRow("another program's sync, the window idle") << Writer::IdleSync;
        QTest::newRow("another window refreshed") << Writer::OtherWindow;
    }

    void aWindowShowsTheNewestCacheWhoeverWroteIt()
    {
        QFETCH(Writer, writer);
        // A window whose refresh is overtaken does not follow the cache file, so only that refresh
        // can bring in the newer cache.
        const bool overtaken = writer == Writer::OvertakingSync;
        auto model = makeModel(!overtaken);
        // Its own refresh an hour ago, so that its status names another time.
        const QDateTime anHourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
        // The clock is set back for the first refresh only.
        m_now = anHourAgo;
        refreshOk(*model);
        m_now = QDateTime();
        QVERIFY(itemWithID(model->events(), QStringLiteral("lab")));
        // The status names the hour-old refresh time and its 3 items.
        QCOMPARE(model->status(), mainwindow::updatedStatus(anHourAgo, 3));
        m_reloads = 0;

        // With the lab gone on the server, any newer fetch holds 2 items.
        deleteElsewhere(*m_fake, QStringLiteral("/calendar/v3/calendars/primary/events/lab"));
        switch (writer) {
        case Writer::OvertakingSync: {
            // This refresh has read the calendars and waits for the tasks.
            m_fake->stallRoute("GET", QStringLiteral("/tasks/v1/users/*/lists"), 1, 800);
            // Cleared so the wait below sees the tasks request of this refresh.
            m_fake->clearRequests();
            QCoro::Task<nettest::Outcome<std::monostate>> older = nettest::captured(model->refresh());
            QTRY_VERIFY(!m_fake->requests().isEmpty() && m_fake->requests().last().rawPath.contains("/lists"));
            // The other program's sync stores a newer cache while the window's refresh is held.
            QCOMPARE(QCoro::waitFor(CalendarSync::syncCache()), CalendarSync::Outcome::Saved);
            QVERIFY(!QCoro::waitFor(std::move(older)).error);
            // The window shows the newer cache, not the older fetch it made itself.
            QVERIFY(!itemWithID(model->events(), QStringLiteral("lab")));
            break;
        }
        case Writer::IdleSync:
            // The window is idle here and has to notice the file change by following the cache.
            QCOMPARE(QCoro::waitFor(CalendarSync::syncCache()), CalendarSync::Outcome::Saved);
            break;
        case Writer::OtherWindow: {
            // The second window's refresh writes the newer cache that the first window follows.
            auto other = makeModel();
            refreshOk(*other);
            break;
        }
        }
        // QTRY, because following the file happens asynchronously.
        QTRY_VERIFY(!itemWithID(model->events(), QStringLiteral("lab")));
        QCOMPARE(model->events().size(), 2);
        // The time the newest fetch was stored, to compare against the status.
        const std::optional<EventStore::StoredFetch> stored = EventStore::storedFetch();
        QVERIFY(stored);
        // The status names when that fetch was stored, not when this window last refreshed.
        QTRY_COMPARE(model->status(), mainwindow::updatedStatus(stored->written, 2));
        // The widget heard of the newer cache once, not once per writer and follower.
        QCOMPARE(m_reloads.load(), 1);
        QVERIFY(!model->isBusy());
    }

    // Another program holds the cache's lock through a delete: the window
    // keeps answering while the delete waits for it, and the delete is
    // recorded before an older fetch of that program can store it back.
    void aDeleteWhileAnotherProgramHoldsTheCacheLock()
    {
        auto model = makeModel();
        refreshOk(*model);
        const std::optional<CalendarEvent> lab = itemWithID(model->events(), QStringLiteral("lab"));
        QVERIFY(lab);
        // Recorded before the delete, along with cache contents that still hold the lab, as an
        // older fetch of another program would be.
        const QDateTime olderFetchBegan = QDateTime::currentDateTimeUtc();
        const QList<CalendarEvent> olderFetch = EventStore::load();
        // Takes the cache's lock as another program would.
        std::unique_ptr<QLockFile> held =
            platform::lockPrivately(*EventStore::fileURL() + QStringLiteral(".lock"), std::chrono::milliseconds(1000));
        QVERIFY(held);

        const QPointer<MainWindowModel> guarded(model.get());
        QCoro::Task<nettest::Outcome<std::monostate>> deleting = nettest::captured(deleteItem(guarded, *lab));
        // Google has deleted it; taking it out of the cache waits for the lock.
        QTRY_VERIFY(std::any_of(m_fake->requests().cbegin(), m_fake->requests().cend(),
                                [](const fakegoogle::LoggedRequest &request) {
                                    return request.method == "DELETE" && request.status == 204;
                                }));
        // A zero timer that fires shows the event loop keeps turning while the delete waits.
        bool answered = false;
        QTimer::singleShot(0, this, [&answered] { answered = true; });
        QTRY_VERIFY(answered);
        // The delete is still waiting for the lock.
        QVERIFY(!deleting.isReady());

        held.reset();
        QVERIFY(!QCoro::waitFor(std::move(deleting)).error);
        QVERIFY(!itemWithID(model->events(), lab->id));
        // The older fetch tries to store the cache as it stood before the delete. It began before
        // the delete was recorded, so it comes back Superseded.
        const EventStore::FetchSave older =
            EventStore::saveFetched(olderFetchBegan, [&](const QList<CalendarEvent> &) { return olderFetch; });
        QCOMPARE(older.outcome, EventStore::FetchSaveOutcome::Superseded);
        // A later refresh keeps the lab out of the cache as well.
        refreshOk(*model);
        QVERIFY(!itemWithID(EventStore::load(), lab->id));
    }

    // --- activation ---

    void activationRefreshesAStaleCache_data()
    {
        // 899 and 900 seconds do not refresh, while 901 does, so the cache has to be older than
        // 900 seconds. Without a token the window never refreshes, but an unreadable keychain
        // still counts as signed in and refreshes.
        QTest::addColumn<int>("age"); // seconds; -1: no cache file
        QTest::addColumn<Keychain>("keychain");
        QTest::addColumn<bool>("refreshes");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("no file") << -1 << Keychain::Found << true << true;
        QTest::newRow("899 s") << 899 << Keychain::Found << false << true;
        QTest::newRow("900 s") << 900 << Keychain::Found << false << true;
        QTest::newRow("901 s") << 901 << Keychain::Found << true << true;
        QTest::newRow("901 s, keychain unreadable") << 901 << Keychain::Failed << true << true;
        QTest::newRow("901 s, no token") << 901 << Keychain::Missing << false << false;
        QTest::newRow("no file, no token") << -1 << Keychain::Missing << false << false;
    }

    void activationRefreshesAStaleCache()
    {
        QFETCH(int, age);
        QFETCH(Keychain, keychain);
        QFETCH(bool, refreshes);
        QFETCH(bool, signedIn);

        // The window opened signed out; the student signed in elsewhere meanwhile.
        useStore(std::make_unique<platform::MemorySecretStore>(), QString());
        auto model = makeModel();
        QVERIFY(!model->isSignedIn());
        // The store is swapped after the window opened, so activation must read the keychain
        // again. For the missing case the empty store stays.
        if (keychain == Keychain::Found)
            useStore(std::make_unique<platform::MemorySecretStore>(), QStringLiteral("rt-main"));
        else if (keychain == Keychain::Failed)
            useStore(std::make_unique<UnreadableStore>(platform::SecretStore::Locked), QString());

        // A cache saved an hour ago by the real clock.
        const QDateTime saved = QDateTime::currentDateTimeUtc().addSecs(-3600);
        if (age >= 0) {
            EventStore::save({googleItem(QStringLiteral("cached"), 1)});
            QFile file(*EventStore::fileURL());
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Sets the file's modification time. With the window's clock at saved plus age, a 901
            // row sees the cache as 901 seconds old.
            QVERIFY(file.setFileTime(saved.toLocalTime(), QFileDevice::FileModificationTime));
            m_now = saved.addSecs(age);
        }
        // Counts refreshes started by the activation.
        QSignalSpy started(model.get(), &MainWindowModel::refreshStarted);
        run(model->activated());
        QCOMPARE(started.count(), refreshes ? 1 : 0);
        QCOMPARE(model->isSignedIn(), signedIn);
        // Reloaded from the cache in every case.
        QCOMPARE(idsOf(model->events()), age >= 0 ? QStringList{QStringLiteral("cached")} : QStringList{});
        // QTRY, because a refresh started by the activation may still be running.
        QTRY_VERIFY(!model->isBusy());
    }

    // A window opened with no keyring to keep a sign-in in says so on its
    // signed-out page until a keyring answers, at the next activation.
    void aKeyringStartedLaterIsSeenAtActivation()
    {
        // No Secret Service answers, so the window opens signed out with the keyring-missing page.
        useStore(std::make_unique<UnreadableStore>(platform::SecretStore::ServiceUnavailable), QString());
        auto model = makeModel();
        QVERIFY(!model->isSignedIn());
        QVERIFY(model->keyringMissing());

        // A working but empty keyring: it now answers, though no sign-in is kept.
        useStore(std::make_unique<platform::MemorySecretStore>(), QString());
        QSignalSpy messageChanges(model.get(), &MainWindowModel::signedOutMessageChanged);
        run(model->activated());
        QVERIFY(!model->keyringMissing());
        QVERIFY(!model->isSignedIn());
        // The signed-out page's message changed once.
        QCOMPARE(messageChanges.count(), 1);
    }

    // --- notifications ---

    void signOutFromSettings_data()
    {
        QTest::addColumn<bool>("everywhere");
        QTest::newRow("on this computer") << false;
        QTest::newRow("everywhere") << true;
    }

    void signOutFromSettings()
    {
        QFETCH(bool, everywhere);
        // A local item, so the sign-out is shown to clear local items from the window as well.
        m_local = {localItem(QStringLiteral("choir"), 1)};
        auto model = makeModel();
        refreshOk(*model);
        // Maths is hidden in the window, and the window reloads to take that in.
        AppleCalendarService::saveHiddenInWindowIDs({QStringLiteral("google:Maths")});
        run(model->reloadFromCache());
        // Captured so the test can check the sign-out leaves the hidden and ticked calendars as
        // they were.
        const QSet<QString> hidden = model->hiddenCalendars();
        const QList<Chip> ticked = model->tickedCalendars();
        model->setSelectedID(QStringLiteral("lab"));
        model->setDetailEvent(model->events().first());
        // A second window, to show the cache is emptied once however many windows are open.
        auto secondWindow = makeModel();
        m_reloads = 0;
        // The token is gone, as it would be after a sign-out from settings.
        GoogleToken::deleteKeychain();
        QSignalSpy cleared(m_signOutCleanup.get(), &settings::SignOutCleanup::cleared);

        Q_EMIT NotificationHub::instance().signedOut(everywhere);
        // The window is cleared synchronously, right after the broadcast: no sign-in, no items, no
        // selection and no detail.
        QVERIFY(!model->isSignedIn());
        QVERIFY(model->events().isEmpty());
        QVERIFY(model->googleCalendars().isEmpty());
        QCOMPARE(model->selectedID(), std::nullopt);
        QVERIFY(!model->detailEvent());
        // The cache is emptied once, by the application, however many
        // windows are open, and the widget is asked to reload once.
        QVERIFY(cleared.wait(10000));
        // Every locked write asked by then has ended, and what followed it here ran.
        EventStore::noteRemoval([](const CalendarEvent &) { return false; }).waitForFinished();
        // Delivers queued events, so any extra reload would be counted before the check.
        QCoreApplication::processEvents();
        QCOMPARE(m_reloads.load(), 1);
        QCOMPARE(cacheBytes(), QByteArray("[]"));
        QVERIFY(secondWindow->events().isEmpty());
        QCOMPARE(model->status(), QString());
        QVERIFY(model->justSignedOut());
        QCOMPARE(model->signedOutEverywhere(), everywhere);
        // Hidden and ticked calendars survive the sign-out.
        QCOMPARE(model->hiddenCalendars(), hidden);
        QCOMPARE(model->tickedCalendars(), ticked);
    }

    void eventsChangedStartsARefresh()
    {
        auto model = makeModel();
        QSignalSpy started(model.get(), &MainWindowModel::refreshStarted);
        Q_EMIT NotificationHub::instance().eventsChanged();
        // The broadcast starts a refresh synchronously.
        QCOMPARE(started.count(), 1);
        QTRY_VERIFY(model->status().startsWith(QLatin1String("Updated ")));
    }

    void localChangesAreDebounced_data()
    {
        QTest::addColumn<bool>("itemsChange");
        QTest::addColumn<bool>("shownInWidget");
        QTest::addColumn<int>("reloads");
        QTest::newRow("changed, shown in the widget") << true << true << 1;
        QTest::newRow("changed, not shown in the widget") << true << false << 0;
        QTest::newRow("unchanged") << false << true << 0;
    }

    void localChangesAreDebounced()
    {
        QFETCH(bool, itemsChange);
        QFETCH(bool, shownInWidget);
        QFETCH(int, reloads);
        // Whether local calendars are shown in widgets, which decides if a local change reloads
        // them.
        sharedDefaults()->setValue(SharedKey::appleCalendarsInWidgets, shownInWidget);
        m_local = {localItem(QStringLiteral("choir"), 1)};
        auto model = makeModel();
        // Waits until the first showing holds the one local item.
        QTRY_COMPARE(model->lastApple().size(), 1);
        const int readsBefore = m_localReads;
        if (itemsChange)
            m_local.append(localItem(QStringLiteral("orchestra"), 2));

        QSignalSpy reloaded(model.get(), &MainWindowModel::eventsChanged);
        model->noteLocalCalendarsChanged();
        // A pause in which the first quiet period cannot end, however long it
        // takes: nothing runs the event loop.
        QThread::msleep(100);
        model->noteLocalCalendarsChanged();
        // Timed from the second note, because the quiet period is counted from the last change.
        QElapsedTimer sinceLast;
        sinceLast.start();
        QTRY_COMPARE(reloaded.count(), 1);
        QVERIFY(sinceLast.elapsed() >= quietAtLeast);
        // Another full quiet period plus 200 ms, so a second reload would have shown up.
        QTest::qWait(MainWindowModel::localChangeQuietMs + 200);
        QCOMPARE(reloaded.count(), 1);
        // Two notes led to a single read of the local items.
        QCOMPARE(m_localReads - readsBefore, 1);
        // A widget reload only when the items changed and are shown in widgets.
        QCOMPARE(m_reloads.load(), reloads);
        QCOMPARE(model->lastApple(), m_local);
        // The init step removed the cache, so the window shows only the local items.
        QCOMPARE(model->events().size(), m_local.size());
    }

    // A change in the calendars on this computer is listed once for every
    // window; the listing, the cache read and the merge run away from the
    // GUI thread, whose event loop turns meanwhile.
    void aFolderChangeIsListedOnceAwayFromTheWindows()
    {
        QTemporaryDir folder;
        const QString root = folder.path() + QStringLiteral("/calendars");
        // The root of the local calendars on this computer, where 50 calendars are written and
        // selected.
        sharedDefaults()->setValue(SharedKey::localCalendarRoot, root);
        AppleCalendarService::saveAccess(AppleCalendarService::Access::Granted);
        AppleCalendarService::saveSelectedIDs(testing_support::writeManyCalendars(root, 50));
        // The windows' calendar listing and cache reads go through this counter. As the checks
        // below show, the windows stay preparing until release().
        testing_support::CountedReads reads(true);
        const auto makeWindow = [&reads] {
            // The standard services, with the listing and the cache read replaced by counted ones.
            MainWindowModel::Services services = MainWindowModel::Services::standard();
            services.reloadTimelines = [] {};
            services.calendars = reads.memo();
            services.loadCache = reads.cache();
            return std::make_unique<MainWindowModel>(std::move(services));
        };
        const auto first = makeWindow();
        const auto second = makeWindow();
        QTRY_VERIFY(first->isPreparing() && second->isPreparing());
        // The event loop turns while the first window is still preparing.
        bool turned = false;
        QTimer::singleShot(0, this, [&turned] { turned = true; });
        QTRY_VERIFY(turned);
        QVERIFY(first->isPreparing());
        // One listing serves both windows.
        QCOMPARE(reads.listings(), 1);

        reads.release();
        QTRY_VERIFY(!first->isPreparing() && !second->isPreparing());
        QCOMPARE(first->tickedCalendars().size(), 50);
        QCOMPARE(second->tickedCalendars(), first->tickedCalendars());
        QCOMPARE(reads.listings(), 1);
        const qsizetype shown = first->events().size();
        QVERIFY(shown > 50);
        // A window opening reads the cache where it opens, decoded at the start.
        reads.restart();

        QSignalSpy firstShown(first.get(), &MainWindowModel::eventsChanged);
        QSignalSpy secondShown(second.get(), &MainWindowModel::eventsChanged);
        // A new calendar file in an existing calendar folder, to trigger a folder change.
        QFile added(root + QStringLiteral("/course-7/more.ics"));
        QVERIFY(added.open(QIODevice::WriteOnly));
        // Tomorrow, from 07:00 to 07:30.
        const QString day = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
        added.write(CalendarFixture::calendarText({{QStringLiteral("UID:more"), QStringLiteral("SUMMARY:More"),
                                                    QStringLiteral("DTSTART:%1T070000").arg(day),
                                                    QStringLiteral("DTEND:%1T073000").arg(day)}}));
        added.close();
        QTRY_VERIFY(!firstShown.isEmpty() && !secondShown.isEmpty());
        QTRY_VERIFY(!first->isPreparing() && !second->isPreparing());
        QCOMPARE(first->events().size(), shown + 1);
        QCOMPARE(second->events().size(), shown + 1);
        // Counted since restart(): the change was listed once for both windows, while each window
        // read the cache once.
        QCOMPARE(reads.listings(), 1);
        QCOMPARE(reads.cacheReads(), 2);
        // None of the listings or cache reads ran on the GUI thread.
        QVERIFY(!reads.anyOnGuiThread());
    }

    void selectionChangesAreDebouncedAndTakeTheNewItems()
    {
        auto model = makeModel();
        // Set after the window opened, so only the selection change can bring the item in.
        m_local = {localItem(QStringLiteral("choir"), 1)};
        QSignalSpy reloaded(model.get(), &MainWindowModel::eventsChanged);
        Q_EMIT NotificationHub::instance().appleCalendarSelectionChanged();
        QThread::msleep(100); // no event loop: the first quiet period cannot end
        Q_EMIT NotificationHub::instance().appleCalendarSelectionChanged();
        QElapsedTimer sinceLast;
        sinceLast.start();
        QTRY_COMPARE(reloaded.count(), 1);
        QVERIFY(sinceLast.elapsed() >= quietAtLeast);
        QCOMPARE(model->lastApple(), m_local);
        // A selection change asks no widget reload.
        QCOMPARE(m_reloads.load(), 0);
    }

    // --- deep links ---

    void deepLinks_data()
    {
        QTest::addColumn<TimetableViewMode>("mode");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("selected"); // empty: none
        QTest::addColumn<QString>("detail");   // "kept": the earlier one stays; empty: none
        // In list mode the earlier detail stays. Month and week modes open the linked item's
        // detail.
        QTest::newRow("list, a known item") << TimetableViewMode::List << "quorlet://event?id=lab" << "lab" << "kept";
        QTest::newRow("month, a known item") << TimetableViewMode::Month << "quorlet://event?id=lab" << "lab" << "lab";
        QTest::newRow("week, a known item") << TimetableViewMode::Week << "quorlet://event?id=tutorial" << "tutorial"
                                            << "tutorial";
        // An unknown id is still selected, but month mode then shows no detail.
        QTest::newRow("month, an id found nowhere") << TimetableViewMode::Month << "quorlet://event?id=nowhere"
                                                    << "nowhere" << "";
        QTest::newRow("list, an id found nowhere") << TimetableViewMode::List << "quorlet://event?id=nowhere"
                                                   << "nowhere" << "kept";
        // A link with another scheme clears the selection and leaves the detail alone.
        QTest::newRow("another scheme clears the selection") << TimetableViewMode::Month << "http://x?id=lab" << ""
                                                             << "kept";
    }

    void deepLinks()
    {
        QFETCH(TimetableViewMode, mode);
        QFETCH(QString, link);
        QFETCH(QString, selected);
        QFETCH(QString, detail);
        auto model = makeModel();
        refreshOk(*model);
        saveViewMode(mode);
        // An earlier detail and selection, to see what the link replaces.
        const CalendarEvent earlier = model->events().first();
        model->setDetailEvent(earlier);
        model->setSelectedID(QStringLiteral("lecture"));
        m_fake->clearRequests();
        m_reloads = 0;

        QSignalSpy focus(model.get(), &MainWindowModel::focusRequested);
        run(model->openDeepLink(QUrl(link)));
        // Every link asks for focus exactly once.
        QCOMPARE(focus.count(), 1);
        QCOMPARE(model->selectedID().value_or(QString()), selected);
        if (detail == QLatin1String("kept"))
            QCOMPARE(model->detailEvent(), std::optional<CalendarEvent>(earlier));
        else
            QCOMPARE(model->detailEvent() ? model->detailEvent()->id : QString(), detail);
        // Only reads: nothing sent, nothing reloaded.
        QVERIFY(m_fake->requests().isEmpty());
        QCOMPARE(m_reloads.load(), 0);
        // Puts the shared view mode back for later tests.
        saveViewMode(TimetableViewMode::List);
    }

    void aDeepLinkReloadsFromTheCache()
    {
        auto model = makeModel();
        // The cache was removed in init, so the window opens empty.
        QVERIFY(model->events().isEmpty());
        // Written by the widget's own sync after the window loaded.
        EventStore::save({googleItem(QStringLiteral("synced"), 1)});
        run(model->openDeepLink(QUrl(QStringLiteral("quorlet://event?id=synced"))));
        // The link made the window reload from the cache before it selected.
        QCOMPARE(idsOf(model->events()), QStringList{QStringLiteral("synced")});
        QCOMPARE(model->selectedID(), std::optional<QString>(QStringLiteral("synced")));
    }

    // --- chips ---

    void toggleStoresASortedSetAndSendsNothing()
    {
        auto model = makeModel();
        refreshOk(*model);
        m_fake->clearRequests();
        // Another window hid a calendar after this one loaded.
        AppleCalendarService::saveHiddenInWindowIDs({QStringLiteral("zeta")});
        // The chips list the primary calendar first and then Maths.
        const Chip maths = model->googleCalendars().at(1);
        const Chip primary = model->googleCalendars().at(0);
        QCOMPARE(maths.id, QStringLiteral("google:Maths"));

        run(model->toggleCalendar(maths, true));
        run(model->toggleCalendar(primary, true));
        // The stored list is sorted and keeps "zeta" from the other window, so toggling works on
        // the current setting rather than on the window's own copy.
        QCOMPARE(sharedDefaults()->stringListValue(SharedKey::appleCalendarsHiddenInWindow),
                 std::optional<QStringList>({"google:Maths", "google:primary", "zeta"}));
        // Both Google calendars are hidden, so nothing is shown.
        QVERIFY(model->events().isEmpty());
        QVERIFY(model->hiddenCalendars().contains(maths.id));
        QCOMPARE(model->googleCalendars().size(), 2); // a hidden calendar keeps its chip

        run(model->toggleCalendar(maths, false));
        // Showing Maths again brings back its tutorial only.
        QCOMPARE(idsOf(model->events()), QStringList{QStringLiteral("tutorial")});
        QCOMPARE(sharedDefaults()->stringListValue(SharedKey::appleCalendarsHiddenInWindow),
                 std::optional<QStringList>({"google:primary", "zeta"}));
        QVERIFY(m_fake->requests().isEmpty());
        // Still the one reload from the refresh above: toggling asked no widget reload and sent
        // nothing to the server.
        QCOMPARE(m_reloads.load(), 1);
    }

    // --- sign-in ---

    void signInThroughTheBrowser()
    {
        useStore(std::make_unique<platform::MemorySecretStore>(), QString());
        auto model = makeModel();
        Q_EMIT NotificationHub::instance().signedOut(false); // the window says it was signed out
        QVERIFY(model->justSignedOut());
        // The sign-out cleanup empties the cache, which is the one reload.
        QTRY_COMPARE(m_reloads.load(), 1);
        m_reloads = 0;
        // The browser opener follows the consent redirect in the background and reports that the
        // browser opened.
        model->auth().setBrowserOpener([](const QUrl &url) {
            QCoro::Task<> visit = followInBackground(url);
            return true;
        });
        // Counts busy changes during the sign-in.
        QSignalSpy busy(model.get(), &MainWindowModel::busyChanged);
        const auto outcome = run(model->signInAndRefresh());
        QVERIFY(!outcome.error);
        QVERIFY(model->isSignedIn());
        QVERIFY(tokenStored());
        QVERIFY(!model->justSignedOut());
        QVERIFY2(model->status().endsWith(QLatin1String(" 3 items")), qPrintable(model->status()));
        QCOMPARE(model->events().size(), 3);
        QCOMPARE(m_reloads.load(), 2); // the refresh found new items, then the sign-in's own
        QVERIFY(!model->isBusy());
        // At least one change to busy and one back.
        QVERIFY(busy.count() >= 2);
    }

    void cancellingTheSignInIsSilent_data()
    {
        QTest::addColumn<bool>("timeOut");
        QTest::newRow("cancel") << false;
        QTest::newRow("time-out") << true;
    }

    void cancellingTheSignInIsSilent()
    {
        QFETCH(bool, timeOut);
        useStore(std::make_unique<platform::MemorySecretStore>(), QString());
        auto model = makeModel();
        // A marker status, so the test can see the cancel cleared it.
        model->setStatus(QStringLiteral("earlier"));
        model->auth().setBrowserOpener([](const QUrl &) { return true; }); // the student never answers
        if (timeOut)
            model->auth().setSignInTimeout(std::chrono::milliseconds(200));
        messages.clear();
        QCoro::Task<nettest::Outcome<std::monostate>> running = nettest::captured(model->signInAndRefresh());
        // The window is signing in and busy as soon as the task starts.
        QVERIFY(model->isSigningIn());
        QVERIFY(model->isBusy());
        if (!timeOut)
            model->cancelSignIn();
        QVERIFY(!QCoro::waitFor(std::move(running)).error);
        QVERIFY(!model->isSigningIn());
        QVERIFY(!model->isBusy());
        QVERIFY(!model->isSignedIn());
        // A cancel or a time-out clears the status, prints no "Sign-in failed" line and asks no
        // reload.
        QCOMPARE(model->status(), QString());
        QVERIFY(messages.filter(QStringLiteral("Sign-in failed")).isEmpty());
        QCOMPARE(m_reloads.load(), 0);
    }

    void aRefusedSignInSaysSo()
    {
        useStore(std::make_unique<platform::MemorySecretStore>(), QString());
        fakegoogle::Options options = m_fake->options();
        // The server refuses consent.
        options.authMode = QStringLiteral("deny");
        m_fake->setOptions(options);
        auto model = makeModel();
        model->auth().setBrowserOpener([](const QUrl &url) {
            QCoro::Task<> visit = followInBackground(url);
            return true;
        });
        messages.clear();
        run(model->signInAndRefresh());
        QVERIFY(!model->isSignedIn());
        // A refusal shows a "Sign-in failed. " status and prints one matching line.
        QVERIFY2(model->status().startsWith(QLatin1String("Sign-in failed. ")), qPrintable(model->status()));
        QCOMPARE(messages.filter(QRegularExpression(QStringLiteral("^Sign-in failed: "))).size(), 1);
    }

    // --- derived values ---

    void upcomingLeavesOutWhatEndedBeforeToday()
    {
        // The start of today in the system zone, expressed in UTC.
        const QDateTime startOfToday = QDate::currentDate().startOfDay(systemZone()).toUTC();
        // Ends exactly at midnight, so it is left out.
        CalendarEvent endsAtMidnight(QStringLiteral("yesterday"), QStringLiteral("y"), std::nullopt,
                                     startOfToday.addSecs(-3600), startOfToday, false);
        // Ends one second after midnight, so it is kept.
        CalendarEvent endsAfter(QStringLiteral("late"), QStringLiteral("l"), std::nullopt, startOfToday.addSecs(-3600),
                                startOfToday.addSecs(1), false);
        CalendarEvent later(QStringLiteral("later"), QStringLiteral("a"), std::nullopt, startOfToday.addDays(2),
                            startOfToday.addDays(2).addSecs(60), false);
        // Saved out of order. The upcoming items come back in start order, late before later.
        EventStore::save({later, endsAtMidnight, endsAfter});
        auto model = makeModel();
        QCOMPARE(model->events().size(), 3);
        QCOMPARE(idsOf(model->upcomingEvents()), (QStringList{QStringLiteral("late"), QStringLiteral("later")}));

        // Asked again after midnight, and again after the items changed.
        m_now = startOfToday.addDays(1).addSecs(60);
        // After midnight, the item that ended at 00:00:01 today drops out.
        QCOMPARE(idsOf(model->upcomingEvents()), QStringList{QStringLiteral("later")});
        // With the clock still on tomorrow, only that item is stored, so nothing is upcoming.
        EventStore::save({endsAfter});
        run(model->reloadFromCache());
        QCOMPARE(idsOf(model->upcomingEvents()), QStringList{});
        // Back on the real clock, the same item is upcoming again. The list is worked out on each
        // call from the clock and the items.
        m_now = QDateTime();
        QCOMPARE(idsOf(model->upcomingEvents()), QStringList{QStringLiteral("late")});
    }

    void aViewModeChosenInOneWindowReachesEveryWindow()
    {
        auto first = makeModel();
        auto second = makeModel();
        QSignalSpy secondHeard(second.get(), &MainWindowModel::viewModeChanged);
        first->setViewMode(TimetableViewMode::Week);
        // The second window hears of the change synchronously.
        QCOMPARE(secondHeard.count(), 1);
        QCOMPARE(int(second->viewMode()), int(TimetableViewMode::Week));
        // The choice is kept in the standard defaults as "week".
        QCOMPARE(standardDefaults()->stringValue(timetableViewModeKey), std::optional<QString>(QStringLiteral("week")));
        // Puts the view mode back for later tests.
        first->setViewMode(TimetableViewMode::List);
    }

    void newItemRequestsAreFreshEachTime()
    {
        auto model = makeModel();
        model->requestNewItem();
        const NewItemRequest first = *model->newItem();
        model->requestNewItem();
        // Each request gets a fresh id.
        QVERIFY(model->newItem()->id != first.id);
        // The new item's day is within a minute of now.
        QVERIFY(qAbs(model->newItem()->day.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    }

    void convertingAGoogleTask_data()
    {
        QTest::addColumn<Conversion>("conversion");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("selectsTheNewEvent");
        QTest::addColumn<bool>("taskLeft");
        QTest::addColumn<bool>("printed");
        QTest::newRow("converted") << Conversion::Converted << "Updated " << true << false << false;
        // The cache still held the task when the tasks could not be read.
        QTest::newRow("converted while the tasks cannot be read")
            << Conversion::TasksReadFails << "Updated " << true << false << false;
        // Nothing is made, and the refresh takes the task out of the lists.
        QTest::newRow("the task was already deleted elsewhere")
            << Conversion::TaskAlreadyGone << "This Google Task was already converted or deleted." << false << false
            << false;
        // The event is made and selected, the task is still shown, and no line is printed.
        QTest::newRow("the task could not be deleted")
            << Conversion::TaskNotDeleted
            << "Added to your calendar, but the Google Task couldn't be deleted. Delete it in Google Tasks." << true
            << true << false;
        // Making the event fails, so the task stays, one "Move failed: " line is printed, and
        // nothing is selected.
        QTest::newRow("the event could not be made")
            << Conversion::InsertFails << "Couldn't convert it to coursework. " << false << true << true;
        // Without a task identifier the conversion fails, logs one line and sends nothing.
        QTest::newRow("not a task")
            << Conversion::NotATask << "Couldn't convert it to coursework. " << false << true << true;
    }

    void convertingAGoogleTask()
    {
        QFETCH(Conversion, conversion);
        QFETCH(QString, status);
        QFETCH(bool, selectsTheNewEvent);
        QFETCH(bool, taskLeft);
        QFETCH(bool, printed);

        // The three-event scenario plus list1 holding t1, loaded into the running server.
        QJsonObject scenario = threeEventScenario();
        scenario.insert(QStringLiteral("taskLists"),
                        QJsonArray{QJsonObject{{"id", "list1"}, {"title", "My Tasks"},
                                               {"tasks", QJsonArray{QJsonObject{{"id", "t1"}, {"title", "Essay"},
                                                                                {"due", QJsonObject{{"daysFromToday", 1}}}}}}}});
        QString error;
        QVERIFY2(m_fake->loadScenario(scenario, &error), qPrintable(error));
        // Only the task's DELETE fails, and this call omits Fault::always.
        if (conversion == Conversion::TaskNotDeleted)
            m_fake->failRoute("DELETE", QStringLiteral("/tasks/v1/lists/list1/tasks/t1"), 500, "{}");
        if (conversion == Conversion::InsertFails)
            m_fake->failRoute("POST", QStringLiteral("/calendar/v3/calendars/primary/events"), 500, "{}");

        auto model = makeModel();
        // The window has to show the task before the conversion starts.
        refreshOk(*model);
        QVERIFY(std::any_of(model->events().cbegin(), model->events().cend(),
                            [](const CalendarEvent &item) { return item.googleTask && item.title == "Essay"; }));
        // Applied after the window loaded, so it shows the task from the refresh above while later
        // task reads fail.
        if (conversion == Conversion::TasksReadFails)
            m_fake->failRoute("GET", QStringLiteral("/tasks/v1/users/*/lists"), 500, "{}", fakegoogle::Fault::always);
        if (conversion == Conversion::TaskAlreadyGone)
            deleteElsewhere(*m_fake, QStringLiteral("/tasks/v1/lists/list1/tasks/t1"));
        // Cleared so the not-a-task check sees only the conversion's requests.
        m_fake->clearRequests();
        messages.clear();

        // The not-a-task row passes a task with no apiTaskID.
        const auto outcome = run(convertToCoursework(model.get(), googleTask(conversion != Conversion::NotATask)));
        QVERIFY(!outcome.error);
        QVERIFY2(model->status().startsWith(status), qPrintable(model->status()));

        QCOMPARE(messages.filter(QStringLiteral("Move failed: ")).size(), printed ? 1 : 0);
        if (conversion == Conversion::NotATask)
            QVERIFY(m_fake->requests().isEmpty());

        // Every "Essay" item is either the task or the new event.
        bool taskShown = false;
        std::optional<QString> newEssay;
        for (const CalendarEvent &item : model->events()) {
            if (item.title != QLatin1String("Essay"))
                continue;
            if (item.googleTask)
                taskShown = true;
            else
                newEssay = item.id;
        }
        QCOMPARE(taskShown, taskLeft);
        if (selectsTheNewEvent) {
            // The refresh has landed before the selection, so the new event is there to select.
            QVERIFY(newEssay);
            // The new event is the one selected.
            QCOMPARE(model->selectedID(), newEssay);
        } else {
            QVERIFY(!newEssay);
            QCOMPARE(model->selectedID(), std::nullopt);
        }
    }
};

QTEST_GUILESS_MAIN(TestMainModel)
#include "test_main_model.moc"
