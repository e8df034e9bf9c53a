// A delete, close, reopen or conversion reads the same whether the student
// starts it from the item's menu in the window or from its detail sheet: the
// same stand-in answers give the same sentence and the same console line on
// both paths. And a task converted from one sheet is not converted again from
// another sheet still open on it.
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/editing/ItemChange.h"
#include "Vandrel/editing/ui/detail/DetailActionRunner.h"
#include "Vandrel/main/ItemActions.h"
#include "Vandrel/main/MainWindowModel.h"
#include "common/Keychain.h"
#include "common/NetTestSupport.h"
#include "common/StandIn.h"
#include "common/TestEnvironment.h"
#include "TestHome.h"
#include "WindowScenario.h"
#include "platform/MemorySecretStore.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vandrel;

namespace {

using windowtest::event;

// What the stand-in answers to the change's own requests (the token
// exchange before them goes through, but for "offline").
enum class Answer { ok, refused, notFound, serverError, noAnswer, offline, signedOut, taskLeft };

// Whether runFrom starts the change from the window's menu functions or from a DetailActionRunner.
enum class Path { menu, sheet };

// An event built by windowtest::event with transparency set to transparent. The essay and the quiz
// are made this way.
QJsonObject coursework(const char *id, const char *title, int days)
{
    QJsonObject item = event(id, title, days, "16:00");
    item.insert("transparency", "transparent");
    return item;
}

QJsonObject scenario()
{
    // The table's row for the quiz is named "reopen", so this item starts in its closed form: a ✓
    // title and colorId 8.
    QJsonObject closed = coursework("quiz", "✓ COMP2310 Quiz", 3);
    closed.insert("colorId", "8");
    // Signed in with refresh token rt-main. The primary calendar holds the lab, the essay and the
    // quiz.
    QJsonObject scenario = windowtest::signedInScenario(
        "rt-main", QJsonArray{QJsonObject{{"primary", true},
                                          {"events", QJsonArray{event("lab", "COMP2310 Lab", 1, "14:00"),
                                                                coursework("essay", "COMP2310 Essay", 2), closed}}}});
    // One task list, list1, with task t1 due tomorrow. The window shows it under the id task-t1,
    // which the convert rows use.
    scenario.insert("taskLists",
                    QJsonArray{QJsonObject{{"id", "list1"},
                                           {"title", "My Tasks"},
                                           {"tasks", QJsonArray{QJsonObject{{"id", "t1"},
                                                                            {"title", "Reading ch. 4"},
                                                                            {"due", QJsonObject{{"daysFromToday", 1}}}}}}}});
    // Matches the zone that initMain sets for the test process.
    scenario.insert("timeZone", "Europe/Berlin");
    return scenario;
}

// The routes a change of `kind` on `id` sends to, each of which the fault
// hits: a conversion's task read and insert, an event's read and change.
QList<QPair<QByteArray, QString>> changeRoutes(ItemChangeKind kind, const QString &id)
{
    // The event's own path. The delete and the close/reopen rows both aim their faults at it.
    const QString event = QStringLiteral("/calendar/v3/calendars/primary/events/") + id;
    switch (kind) {
    case ItemChangeKind::remove:
        // A delete sends a single DELETE.
        return {{"DELETE", event}};
    case ItemChangeKind::toggleDone:
        // A close or reopen reads the event and then patches it, so a fault hits both requests.
        return {{"GET", event}, {"PATCH", event}};
    case ItemChangeKind::convert:
        // The convert case falls through to the return after the switch, so every path of the
        // function returns.
        break;
    }
    // A conversion reads task t1 and inserts an event. The task's DELETE is left out here; the
    // taskLeft answer fails it separately.
    return {{"GET", QStringLiteral("/tasks/v1/lists/list1/tasks/t1")},
            {"POST", QStringLiteral("/calendar/v3/calendars/primary/events")}};
}

// The first item with that id, or std::nullopt when no item has it.
std::optional<CalendarEvent> itemWithID(const QList<CalendarEvent> &items, const QString &id)
{
    for (const CalendarEvent &item : items) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

// Counts events with this exact summary across every calendar in the snapshot. Events marked
// _deleted are skipped, so a deleted copy never adds to the count.
int eventsTitled(const fakegoogle::FakeGoogle &fake, const QString &title)
{
    int count = 0;
    const QJsonArray calendars = fake.snapshot().value("calendars").toArray();
    for (const QJsonValue &calendar : calendars) {
        for (const QJsonValue &item : calendar.toObject().value("events").toArray()) {
            const QJsonObject event = item.toObject();
            if (event.value("summary").toString() == title && !event.value("_deleted").toBool())
                ++count;
        }
    }
    return count;
}

// What the student was told, and what the console said.
struct Told {
    QString sentence;
    QStringList printed;
    // The defaulted comparison compares both the sentence and the printed lines.
    bool operator==(const Told &) const = default;
};

} // namespace

// Registered so that ItemChangeKind and Answer can serve as QTest data columns.
Q_DECLARE_METATYPE(ItemChangeKind)
Q_DECLARE_METATYPE(Answer)

class TestItemChanges : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private:
    // The home folder that useTestHome points the application at for the whole run.
    QTemporaryDir m_home;
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    std::unique_ptr<platform::MemorySecretStore> m_store;

    // Builds a window with a fixed clock source and no local items, then refreshes it once. It
    // returns nullptr when that refresh throws or shows nothing, and runFrom turns that into a
    // sentence rather than a crash.
    std::unique_ptr<MainWindowModel> makeModel()
    {
        MainWindowModel::Services services;
        services.now = [] { return QDateTime::currentDateTimeUtc(); };
        services.reloadTimelines = [] {};
        services.readLocalItems = windowtest::noLocalItems;
        services.watchLocalCalendars = false;
        auto model = std::make_unique<MainWindowModel>(std::move(services));
        // An empty item list also counts as a failure, because every change needs an item to act
        // on.
        if (nettest::run(model->refresh()).error || model->events().isEmpty())
            return nullptr;
        return model;
    }

    // The stand-in as the scenario left it, signed in, with `answer` set up
    // for the next change of `kind` on `id`.
    void prepare(Answer answer, ItemChangeKind kind, const QString &id)
    {
        m_fake->reset();
        // The token is stored again on each run, because the signed-out answer removes it.
        keychaintest::storeRefreshToken(*m_store, QStringLiteral("rt-main"));
        const auto routes = changeRoutes(kind, id);
        // Every route the change sends to gets the same fault, so the change fails whichever
        // request comes first.
        for (const auto &[method, path] : routes) {
            switch (answer) {
            case Answer::refused:
                m_fake->failRoute(method, path, 403, "{}", fakegoogle::Fault::always);
                break;
            case Answer::notFound:
                m_fake->failRoute(method, path, 404, "{}", fakegoogle::Fault::always);
                break;
            case Answer::serverError:
                m_fake->failRoute(method, path, 500, "{}", fakegoogle::Fault::always);
                break;
            case Answer::noAnswer:
                m_fake->dropRoute(method, path, fakegoogle::Fault::always);
                break;
            // ok, offline, signedOut and taskLeft put no fault on the routes; they are handled
            // below.
            default:
                break;
            }
        }
        // Only the task's DELETE fails, and this failRoute call omits Fault::always.
        if (answer == Answer::taskLeft)
            m_fake->failRoute("DELETE", QStringLiteral("/tasks/v1/lists/list1/tasks/t1"), 500, "{}");
        if (answer == Answer::signedOut)
            m_store->remove(GoogleToken::keychainService(), QString::fromLatin1(GoogleToken::refreshTokenAccount));
        // Points the application at a closed loopback port. runFrom restores the base URL before
        // it returns.
        if (answer == Answer::offline)
            qputenv("VANDREL_GOOGLE_BASE", "http://127.0.0.1:9");
        // Cleared last, so printed holds only lines written during the change itself.
        testlog::messages.clear();
    }

    // Runs the change from the menu or the sheet of a fresh window, as the
    // student would, and keeps what it said.
    Told runFrom(Path path, ItemChangeKind kind, const QString &id, Answer answer)
    {
        // Set before the window is built, because a previous offline run may have left the base
        // URL at the closed port.
        qputenv("VANDREL_GOOGLE_BASE", m_fake->baseUrl().toString().toUtf8());
        // Reset before the window loads so its first refresh sees the scenario. prepare resets the
        // server again, after loading, to add the faults.
        m_fake->reset();
        std::unique_ptr<MainWindowModel> model = makeModel();
        if (!model)
            return {QStringLiteral("<the window did not load>"), {}};
        const std::optional<CalendarEvent> item = itemWithID(model->events(), id);
        if (!item)
            return {QStringLiteral("<no item %1>").arg(id), {}};
        prepare(answer, kind, id);
        // The status after loading, normally the first refresh's "Updated" line.
        const QString before = model->status();
        // The menu functions and the sheet's refresh callback take the window through this guarded
        // pointer.
        const QPointer<MainWindowModel> guarded(model.get());

        Told told;
        if (path == Path::menu) {
            QCoro::Task<> change = kind == ItemChangeKind::remove ? deleteItem(guarded, *item)
                : kind == ItemChangeKind::toggleDone              ? closeOrReopen(guarded, *item)
                                                                  : convertToCoursework(guarded, *item);
            // An error here means the coroutine threw instead of reporting through the status.
            if (nettest::run(std::move(change)).error)
                return {QStringLiteral("<threw>"), {}};
            // A success leaves the refresh's own line.
            const bool refreshed = model->status() != before && model->status().startsWith(QLatin1String("Updated "));
            // On success the refresh's "Updated" line stands in place of a sentence, so it becomes
            // empty and can match the sheet's empty error.
            told.sentence = refreshed ? QString() : model->status();
        } else {
            // The sheet refreshes through refreshAfterChange, the same function the menu path
            // reaches, so both paths end in the same refresh.
            detail::DetailActionRunner sheet(*item, [guarded] { return refreshAfterChange(guarded); });
            QSignalSpy closed(&sheet, &detail::DetailActionRunner::closeRequested);
            QCoro::Task<> change = kind == ItemChangeKind::remove ? sheet.deleteItem()
                : kind == ItemChangeKind::toggleDone              ? sheet.toggleDone()
                                                                  : sheet.convertTask();
            if (nettest::run(std::move(change)).error)
                return {QStringLiteral("<threw>"), {}};
            told.sentence = sheet.actionError().value_or(QString());
            // The sheet must close exactly once on success and never on failure. Any other count
            // is reported in the sentence.
            if (closed.count() != (told.sentence.isEmpty() ? 1 : 0))
                return {QStringLiteral("<the sheet closed %1 times>").arg(closed.count()), {}};
        }
        // Keeps lines such as "Delete failed: " and "Close/reopen failed: ": letters and slashes,
        // then " failed: ".
        told.printed = testlog::messages.filter(QRegularExpression(QStringLiteral("^[A-Za-z/]+ failed: ")));
        // Undoes the offline answer's base URL for whatever runs next.
        qputenv("VANDREL_GOOGLE_BASE", m_fake->baseUrl().toString().toUtf8());
        return told;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useTestHome(m_home);
        // Messages are collected in testlog::messages, which prepare clears and runFrom filters.
        qInstallMessageHandler(testlog::remember);
        QString error;
        // On failure the error text explains why the server did not start.
        m_fake = standin::start(scenario(), &error);
        QVERIFY2(m_fake, qPrintable(error));
        m_store = std::make_unique<platform::MemorySecretStore>();
        keychaintest::signInProbe(*m_store, QStringLiteral("rt-main"));
    }

    void cleanupTestCase()
    {
        // The store is detached from GoogleToken before it is destroyed.
        GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        m_fake.reset();
    }

    void theMenuAndTheSheetSayTheSame_data()
    {
        QTest::addColumn<ItemChangeKind>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<Answer>("answer");
        // An empty sentence means the change succeeded and nothing was said.
        QTest::addColumn<QString>("sentence"); // empty: done, nothing to say
        QTest::addColumn<QString>("printed");  // the console line's start; empty: none

        // The connection sentence that both the no-answer and the offline rows expect.
        const QString reach = QStringLiteral("Couldn't reach Google. Check your connection and try again.");
        const QString trouble = QStringLiteral("Google is having trouble right now. Please try again later.");
        const QString code404 = QStringLiteral("Google returned an error (404). Please try again.");
        // The texts for one kind of change: the prefix of its failure sentences, the start of its
        // console line, and its sentences for refusal and for being signed out.
        struct Kind {
            const char *name;
            ItemChangeKind kind;
            const char *id;
            QString failed;
            QString log;
            QString refused;
            QString signedOut;
        };
        const QList<Kind> kinds{
            {"delete", ItemChangeKind::remove, "lab", "Couldn't delete it from Google Calendar. ", "Delete failed: ",
             "The app needs permission to change your calendar. Sign out and sign in again, then try once more.",
             "Not signed in to Google."},
            {"close", ItemChangeKind::toggleDone, "essay", "Couldn't update Google Calendar. ", "Close/reopen failed: ",
             "The app needs permission to change your calendar and tasks. Sign out and sign in again, then try once "
             "more.",
             "Not signed in to Google."},
            {"reopen", ItemChangeKind::toggleDone, "quiz", "Couldn't update Google Calendar. ", "Close/reopen failed: ",
             "The app needs permission to change your calendar and tasks. Sign out and sign in again, then try once "
             "more.",
             "Not signed in to Google."},
        };
        // Seven rows per kind, named such as "delete, 403".
        for (const Kind &k : kinds) {
            const auto row = [&](const char *answer) -> QTestData & {
                return QTest::addRow("%s, %s", k.name, answer) << k.kind << QString::fromLatin1(k.id);
            };
            row("200") << Answer::ok << QString() << QString();
            // A refusal asks for permission and prints no console line.
            row("403") << Answer::refused << k.refused << QString();
            // For the event kinds a 404 is a plain failure that carries the code. A conversion
            // instead calls it an already converted task (see below).
            row("404") << Answer::notFound << k.failed + code404 << k.log;
            row("500") << Answer::serverError << k.failed + trouble << k.log;
            row("no answer") << Answer::noAnswer << k.failed + reach << k.log;
            row("offline") << Answer::offline << k.failed + reach << k.log;
            // Being signed out prints nothing for the event kinds, while a conversion logs a line
            // (see below).
            row("signed out") << Answer::signedOut << k.signedOut << QString();
        }
        const auto convert = [](const char *answer) -> QTestData & {
            // task-t1 is the window's id for the task; the routes themselves use t1.
            return QTest::addRow("convert, %s", answer) << ItemChangeKind::convert << QStringLiteral("task-t1");
        };
        const QString failed = QStringLiteral("Couldn't convert it to coursework. ");
        const QString log = QStringLiteral("Move failed: ");
        convert("200") << Answer::ok << QString() << QString();
        convert("403") << Answer::refused
                       << failed
                + "Google refused access to your calendar. Sign out and sign in again, leaving calendar access ticked."
                       << log;
        convert("404") << Answer::notFound << "This Google Task was already converted or deleted." << QString();
        convert("500") << Answer::serverError << failed + trouble << log;
        convert("no answer") << Answer::noAnswer << failed + reach << log;
        convert("offline") << Answer::offline << failed + reach << log;
        convert("signed out") << Answer::signedOut << failed + "Google sign-in expired. Please sign in again." << log;
        // The event is made but the task's DELETE fails. The sentence says so, and no console line
        // is printed.
        convert("task left") << Answer::taskLeft
                             << "Added to your calendar, but the Google Task couldn't be deleted. Delete it in "
                                "Google Tasks."
                             << QString();
    }

    void theMenuAndTheSheetSayTheSame()
    {
        QFETCH(ItemChangeKind, kind);
        QFETCH(QString, id);
        QFETCH(Answer, answer);
        QFETCH(QString, sentence);
        QFETCH(QString, printed);

        // Both runs build a fresh window with the same answer, so neither path sees what the other
        // changed.
        const Told fromMenu = runFrom(Path::menu, kind, id, answer);
        const Told fromSheet = runFrom(Path::sheet, kind, id, answer);
        // The menu is checked against the expected sentence, and the sheet against the menu.
        QCOMPARE(fromMenu.sentence, sentence);
        QCOMPARE(fromSheet.sentence, fromMenu.sentence);
        QCOMPARE(fromSheet.printed, fromMenu.printed);
        // At most one console line per change.
        QCOMPARE(fromMenu.printed.size(), printed.isEmpty() ? 0 : 1);
        if (!printed.isEmpty())
            QVERIFY2(fromMenu.printed.first().startsWith(printed), qPrintable(fromMenu.printed.first()));
    }

    // Two windows each show a sheet of one Google Task. Converting from the
    // first, then from the second (or while the first is still under way),
    // makes one event: the second says the task is gone and makes nothing.
    void aTaskConvertedFromOneSheetIsNotConvertedFromAnother_data()
    {
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("one after the other") << false;
        QTest::newRow("the second while the first is under way") << true;
    }

    void aTaskConvertedFromOneSheetIsNotConvertedFromAnother()
    {
        QFETCH(bool, sideBySide);
        // Clears what earlier rows changed on the server before both windows load.
        m_fake->reset();
        keychaintest::storeRefreshToken(*m_store, QStringLiteral("rt-main"));
        std::unique_ptr<MainWindowModel> first = makeModel();
        std::unique_ptr<MainWindowModel> second = makeModel();
        QVERIFY(first && second);
        const QString taskID = QStringLiteral("task-t1");
        // Both sheets get the same task item, taken from the second window.
        const std::optional<CalendarEvent> task = itemWithID(second->events(), taskID);
        QVERIFY(task);
        const QPointer<MainWindowModel> a(first.get()), b(second.get());
        detail::DetailActionRunner sheetA(*task, [a] { return refreshAfterChange(a); });
        detail::DetailActionRunner sheetB(*task, [b] { return refreshAfterChange(b); });
        QSignalSpy closedA(&sheetA, &detail::DetailActionRunner::closeRequested);
        QSignalSpy closedB(&sheetB, &detail::DetailActionRunner::closeRequested);
        // Cleared so the insert count below covers only the two conversions.
        m_fake->clearRequests();

        if (sideBySide) {
            // Holds back the first event insert, so the second sheet starts converting while the
            // first is still waiting.
            m_fake->stallRoute("POST", QStringLiteral("/calendar/v3/calendars/primary/events"), 1, 300);
            // Both tasks are created before either is awaited, so the two conversions overlap.
            QCoro::Task<nettest::Outcome<std::monostate>> one = nettest::captured(sheetA.convertTask());
            QCoro::Task<nettest::Outcome<std::monostate>> two = nettest::captured(sheetB.convertTask());
            QVERIFY(!QCoro::waitFor(std::move(one)).error);
            QVERIFY(!QCoro::waitFor(std::move(two)).error);
        } else {
            QVERIFY(!nettest::run(sheetA.convertTask()).error);
            QVERIFY(!nettest::run(sheetB.convertTask()).error);
        }

        // Only the first sheet closes; the second stays open and shows why.
        QCOMPARE(closedA.count(), 1);
        QCOMPARE(closedB.count(), 0);
        QCOMPARE(sheetB.actionError(), QStringLiteral("This Google Task was already converted or deleted."));
        int inserts = 0;
        // Only POSTs to the events collection count as inserts.
        for (const fakegoogle::LoggedRequest &request : m_fake->requestsTo("/calendar/v3/calendars/primary/events"))
            inserts += request.method == "POST" ? 1 : 0;
        QCOMPARE(inserts, 1);
        // Exactly one event with the task's title exists on the server.
        QCOMPARE(eventsTitled(*m_fake, QStringLiteral("Reading ch. 4")), 1);
        // The second window no longer shows the task, and shows the one event.
        QVERIFY(!itemWithID(second->events(), taskID));
        // The second window holds exactly one item with the task's title, and it is the new event.
        QCOMPARE(std::count_if(second->events().cbegin(), second->events().cend(),
                               [](const CalendarEvent &item) { return item.title == "Reading ch. 4"; }),
                 1);
    }
};

// Runs without a GUI application, so the window models are driven headless.
QTEST_GUILESS_MAIN(TestItemChanges)
#include "test_item_changes.moc"
