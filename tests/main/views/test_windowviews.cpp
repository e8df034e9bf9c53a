// The views inside a main window: the item actions against the Google
// stand-in, the view picker across windows, and a screenshot of the window.
#include "ViewFixtures.h"

#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/data/display/WindowFit.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/editing/ui/DeleteConfirmation.h"
#include "Vandrel/editing/ui/EventEditorDialog.h"
#include "Vandrel/editing/ui/detail/EventDetailDialog.h"
#include "Vandrel/main/ChipBarArea.h"
#include "Vandrel/main/ContentView.h"
#include "Vandrel/main/ItemActions.h"
#include "Vandrel/main/MainWindow.h"
#include "Vandrel/main/MainWindowModel.h"
#include "Vandrel/main/WindowViews.h"
#include "Vandrel/main/views/CalendarAccessibility.h"
#include "Vandrel/main/views/CalendarShared.h"
#include "common/BrowserStandIn.h"
#include "common/FittingArea.h"
#include "common/Keychain.h"
#include "common/NetTestSupport.h"
#include "common/StandIn.h"
#include "common/TestEnvironment.h"
#include "main/TestHome.h"
#include "main/WindowScenario.h"
#include "platform/MemorySecretStore.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vandrel;
using namespace view_fixtures;

// Registers these types with Qt's meta-type system so the data-driven tests can use them as
// QTest::addColumn types and read them back with QFETCH.
Q_DECLARE_METATYPE(vandrel::CalendarEvent)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(vandrel::TimetableViewMode)

namespace {

using nettest::run;
using windowtest::messages;
using windowtest::noLocalItems;
using windowtest::rememberMessage;

// Builds a signed-in scenario whose refresh token "rt-views" is the one init() stores in the
// secret store, so each model signs in without a browser. It has one primary calendar holding two
// events, "lecture" and "essay", one and two days on. Later tests rely on those ids and on there
// being exactly two events.
QJsonObject scenario()
{
    using windowtest::event;
    return windowtest::signedInScenario(
        "rt-views", QJsonArray{QJsonObject{{"primary", true},
                                           {"events", QJsonArray{event("lecture", "COMP2310 Lecture", 1, "10:00"),
                                                                 event("essay", "Essay draft", 2, "14:00")}}}});
}

// The same with a lab late on the day forty days on: whatever is saved to
// that day comes before it.
QJsonObject scenarioWithLateLab()
{
    // A 20-minute lab that starts at 23:30 ends at 23:50, so it stays on its own day and sorts
    // after anything saved earlier that day.
    QJsonObject late = windowtest::event("late", "Late lab", 40, "23:30");
    // Overrides the duration that windowtest::event gave the event.
    late.insert("durationMinutes", 20);
    // QJsonObject::value hands back copies, so each nested level is taken out, changed and written
    // back in turn. Changing the inner copies alone would leave `all` as it was.
    QJsonObject all = scenario();
    QJsonArray calendars = all.value("calendars").toArray();
    QJsonObject primary = calendars.at(0).toObject();
    QJsonArray events = primary.value("events").toArray();
    events.append(late);
    primary.insert("events", events);
    // Puts the primary calendar, now with three events, back in the first slot.
    calendars.replace(0, primary);
    all.insert("calendars", calendars);
    return all;
}

// Plays the browser: follows the consent page's redirect to the listener.
QCoro::Task<> followInBackground(QUrl url)
{
    // Wraps the helper in a task of its own so the browser opener in
    // theSignInButtonHasTheFocusAfterARefusal can start it and return at once.
    co_await teststand::followSignInRedirect(url);
}

// Every line of the label fits in it, and the label in the box.
bool showsWhole(const QLabel *label, const QWidget *box)
{
    // A word-wrapped label needs heightForWidth at its current width, because its lines depend on
    // that width. A label that does not wrap needs only its size hint's height.
    const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    // A wrapped label is taken to fit across because it breaks its lines. An unwrapped one must be
    // at least as wide as its hint, or its text is cut off.
    const bool fitsWidth = label->wordWrap() || label->sizeHint().width() <= label->width();
    // The label's rectangle in the box's coordinates, so it can be tested against the box's own
    // rect.
    const QRect inBox(label->mapTo(box, QPoint(0, 0)), label->size());
    // Example: a 300-pixel-wide wrapped label that needs 60 pixels but is only 40 tall fails. So
    // does one whose rectangle sticks out past the box's edge.
    return fitsWidth && label->height() >= needed && box->rect().contains(inBox);
}

// A menu asked of `target` by the keyboard: where it was asked for (in the
// target's coordinates) and the entries of the menu that opened, which it
// closes.
class MenuWatch : public QObject
{
public:
    // Filters the target's events from construction on. It keeps a raw pointer, so the watch must
    // be destroyed before its target is.
    explicit MenuWatch(QWidget *target) : m_target(target) { target->installEventFilter(this); }
    // Removes the filter from the same target it was installed on.
    ~MenuWatch() override { m_target->removeEventFilter(this); }
    // Reads the menu only once: it copies the entries of the open popup menu, if any, and closes
    // that menu. Later calls return the cached list. Until a menu opens, it returns an empty list,
    // which lets QTRY_VERIFY poll it until the menu appears.
    QStringList entries()
    {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()); menu && m_entries.isEmpty()) {
            for (const QAction *action : menu->actions())
                m_entries << action->text();
            menu->close();
        }
        return m_entries;
    }
    // Stays at (-1, -1) until a keyboard context-menu request reaches the target.
    QPoint askedAt() const { return m_askedAt; }

protected:
    // Records the position only of context-menu events raised by the keyboard, so a mouse request
    // does not count. Returning false lets the target handle the event as usual and open its menu.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ContextMenu
            && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard)
            m_askedAt = static_cast<QContextMenuEvent *>(event)->pos();
        return false;
    }

private:
    QWidget *m_target;
    // An impossible position, so a check that it lies inside a cell fails when no keyboard request
    // was seen.
    QPoint m_askedAt{-1, -1};
    QStringList m_entries;
};

} // namespace

class TestWindowViews : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Recreated from scenario() in init() for every test and released in cleanup().
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    // The secret store that GoogleToken reads the refresh token from. It is replaced only while
    // GoogleToken has no store set.
    std::unique_ptr<platform::MemorySecretStore> m_store;
    // An invalid value means the model's clock is the real UTC time. screenshot() sets a fixed
    // time.
    QDateTime m_now;

    // Builds a model over the fake service with no local calendar items: timeline reloads do
    // nothing and local calendars are not watched, so only the events from Google reach the lists.
    std::unique_ptr<MainWindowModel> makeModel()
    {
        MainWindowModel::Services services;
        // Captures `this`, so the clock follows changes made to m_now after the model is built.
        services.now = [this] { return m_now.isValid() ? m_now : QDateTime::currentDateTimeUtc(); };
        services.reloadTimelines = [] {};
        services.readLocalItems = [] { return noLocalItems(); };
        services.watchLocalCalendars = false;
        auto model = std::make_unique<MainWindowModel>(std::move(services));
        // Runs the events that are already posted, so whatever the constructor queued has happened
        // before the test uses the model.
        QCoreApplication::processEvents();
        return model;
    }

    // The window's views in the list mode over a model refreshed from the
    // stand-in, shown and asked to be active.
    std::unique_ptr<WindowViews> showListViews(MainWindowModel &model)
    {
        // The mode is stored before the views are built because WindowViews picks its view from
        // the stored mode when it is constructed, as unknownStoredModeShowsTheList shows.
        saveViewMode(TimetableViewMode::List);
        // The views are not waited on here; callers wait for exposure or activation themselves.
        auto views = std::make_unique<WindowViews>(model);
        views->resize(600, 500);
        views->show();
        views->activateWindow(); // no window manager does it under a bare X server
        return views;
    }

    // The window's views in `mode` at `size`, once exposed.
    static std::unique_ptr<WindowViews> shownViews(MainWindowModel &model, TimetableViewMode mode, QSize size)
    {
        // Same as showListViews for any mode, except that it waits for exposure and returns null
        // on timeout, so callers only need QVERIFY(shown).
        saveViewMode(mode);
        auto views = std::make_unique<WindowViews>(model);
        views->resize(size);
        views->show();
        if (!QTest::qWaitForWindowExposed(views.get()))
            return nullptr;
        return views;
    }

    // New, "Exam" on `day` at 11:00, Save; true once the editor has gone
    // after the refresh that follows the save.
    static bool saveNewExam(MainWindowModel &model, WindowViews &views, QDate day)
    {
        // 11:00 on `day` in local time, turned into UTC. For example, a day in the Europe/Berlin
        // winter gives 10:00 UTC.
        model.setNewItem(NewItemRequest{QUuid::createUuid(), day.startOfDay().addSecs(11 * 3600).toUTC()});
        // A QPointer becomes null once the dialog is deleted, and that is the sign the wait at the
        // end polls for.
        QPointer<EventEditorDialog> editor = qobject_cast<EventEditorDialog *>(views.openSheet());
        if (!editor || !QTest::qWaitForWindowExposed(editor))
            return false;
        // Types into the title row, which this expects to be a QLineEdit.
        QTest::keyClicks(qobject_cast<QLineEdit *>(editor->row(EditorRow::title)), QStringLiteral("Exam"));
        // Saving goes through the fake service and a refresh, so the editor closes only after
        // both.
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // Allows up to 15 s for the save and the refresh that follows it.
        return QTest::qWaitFor([&] { return !editor; }, 15000);
    }

    // The window at `size`, shown, active and refreshed, showing its views;
    // null when it does not get there.
    static WindowViews *readyViews(MainWindow &window, QSize size)
    {
        // The window is sized before it is shown, so it opens at that size.
        window.resize(size);
        window.show();
        window.activateWindow(); // no window manager does it under a bare X server
        // Returns null if the window never becomes active; keyboard checks would mean nothing
        // without that.
        if (!QTest::qWaitForWindowActive(&window))
            return nullptr;
        // Waits up to 10 s for the model to stop being busy and the content to reach the Views
        // page, that is, until the first refresh has ended with the user signed in.
        const bool ready = QTest::qWaitFor(
            [&] { return !window.model().isBusy() && window.content().page() == ContentView::Page::Views; }, 10000);
        // The WindowViews lives inside the window's content, so it is found by type.
        return ready ? window.findChild<WindowViews *>() : nullptr;
    }

    // The list views over a model refreshed from the stand-in, once active.
    std::unique_ptr<WindowViews> activeListViews(MainWindowModel &model)
    {
        // Loads the fake service's events before the views exist, so the list has rows from the
        // start. A refresh error gives null.
        if (run(model.refresh()).error)
            return nullptr;
        auto views = showListViews(model);
        // Waits for this window to become the application's active window, so key clicks and focus
        // checks reach it.
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == views.get(); }))
            return nullptr;
        return views;
    }

    // Counts the recorded requests that have the given method and a path ending in `pathEnd`, for
    // example DELETE ".../events/lecture". It counts every request since the last clearRequests().
    int requestsTo(const QByteArray &method, const QString &pathEnd) const
    {
        int n = 0;
        for (const auto &r : m_fake->requests()) {
            if (r.method == method && QString::fromUtf8(r.rawPath).endsWith(pathEnd))
                ++n;
        }
        return n;
    }

private slots:
    void initTestCase()
    {
        // Every test writes its settings and cache under this temporary home.
        QVERIFY(m_home.isValid());
        useTestHome(m_home);
        // US English, so date strings, the short date typed into the editor and the texts compared
        // match the tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A light palette keeps the saved screenshots the same whatever the desktop theme is.
        QApplication::setPalette(lightPalette());
        // Collects log output into `messages`, which deleteFailureIsReported searches for the
        // delete's warning.
        qInstallMessageHandler(rememberMessage);
    }

    void init()
    {
        QString error;
        // A new fake service for each test, so failed routes, revoked tokens and recorded requests
        // from one test never reach the next.
        m_fake = standin::start(scenario(), &error);
        QVERIFY2(m_fake, qPrintable(error));
        // The old store is unset before it is freed, so GoogleToken never holds a pointer to a
        // deleted store.
        GoogleToken::setSecretStore(nullptr);
        m_store = std::make_unique<platform::MemorySecretStore>();
        // Stores the refresh token that scenario() accepts, which makes each new model start
        // signed in.
        keychaintest::storeRefreshToken(*m_store, QStringLiteral("rt-views"));
        GoogleToken::setSecretStore(m_store.get());
        // Clears shared settings, including any stored view mode left by an earlier test.
        resetSharedSettings();
        // Back to the real clock.
        m_now = QDateTime();
        messages.clear();
    }

    void cleanup()
    {
        // The store is unset before it is freed, and the fake service goes last, matching the
        // order in init().
        GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        m_fake.reset();
    }

    // Rows for itemActionFlags(signedIn, calendar scope, tasks scope). An absent scope means
    // nothing is recorded for it. Signed in with nothing recorded allows both actions. Signed out
    // allows no changes but still allows moving tasks. A refused scope turns off only its own
    // flag.
    void flags_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<bool>>("events");
        QTest::addColumn<std::optional<bool>>("tasks");
        QTest::addColumn<bool>("canChange");
        QTest::addColumn<bool>("canMoveTasks");
        const std::optional<bool> absent;
        QTest::newRow("signed in, nothing recorded") << true << absent << absent << true << true;
        QTest::newRow("signed out, nothing recorded") << false << absent << absent << false << true;
        QTest::newRow("calendar scope refused") << true << std::optional<bool>(false) << std::optional<bool>(true)
                                                << false << true;
        QTest::newRow("tasks scope refused") << true << std::optional<bool>(true) << std::optional<bool>(false) << true
                                             << false;
    }

    void flags()
    {
        QFETCH(bool, signedIn);
        QFETCH(std::optional<bool>, events);
        QFETCH(std::optional<bool>, tasks);
        QFETCH(bool, canChange);
        QFETCH(bool, canMoveTasks);
        // The braced initializer sits in parentheses because QCOMPARE is a macro, and its comma
        // would otherwise split the macro's arguments.
        QCOMPARE(itemActionFlags(signedIn, events, tasks), (ItemActionFlags{canChange, canMoveTasks}));
    }

    // Expected confirmation titles. With no item the title is just "Delete?". Another calendar's
    // title is quoted as it stands, spaces included. A coursework quiz loses its "Quiz:" part. A
    // very long title is cut and ends in an ellipsis: a million W's become 199 W's followed by
    // "…".
    void deleteTitle_data()
    {
        QTest::addColumn<std::optional<CalendarEvent>>("item");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << std::optional<CalendarEvent>() << "Delete?";
        QTest::newRow("another calendar's event")
            << std::optional<CalendarEvent>(timed("c", "  Choir: rehearsal ", at(2026, 3, 10, 9), 60, QStringLiteral("Choir")))
            << "Delete “  Choir: rehearsal ”?";
        QTest::newRow("coursework that is an assessment")
            << std::optional<CalendarEvent>(coursework("q", "CS101 Quiz: Unit 3", at(2026, 3, 10, 9)))
            << "Delete “CS101 Unit 3”?";
        QTest::newRow("a title of a million letters")
            << std::optional<CalendarEvent>(timed("l", QString(1'000'000, u'W'), at(2026, 3, 10, 9), 60, std::nullopt))
            << QStringLiteral("Delete “") + QString(199, u'W') + QStringLiteral("…”?");
        QTest::newRow("coursework of a million letters")
            << std::optional<CalendarEvent>(coursework("q", "CS101 Quiz: " + QString(1'000'000, u'W'), at(2026, 3, 10, 9)))
            << QStringLiteral("Delete “CS101 ") + QString(187, u'W') + QStringLiteral("…”?");
    }

    void deleteTitle()
    {
        QFETCH(std::optional<CalendarEvent>, item);
        QFETCH(QString, title);
        QCOMPARE(vandrel::deleteTitle(item), title);
    }

    // A deletion Google answers with 410 (already gone) counts as done and refreshes.
    void deleteGoneStillRefreshes()
    {
        // The events are loaded first, so the lecture's id is known and its DELETE route can be
        // made to fail.
        auto model = makeModel();
        QVERIFY(!run(model->refresh()).error);
        const CalendarEvent lecture = model->events().first();
        // The fake service answers this event's DELETE with 410 and a Google-style error body.
        m_fake->failRoute("DELETE", QStringLiteral("/calendar/v3/calendars/primary/events/") + lecture.id, 410,
                          R"({"error":{"code":410,"message":"Resource has been deleted"}})");
        // Clears the recorded requests, so the counts below see only what the delete caused.
        m_fake->clearRequests();
        // A known status beforehand, so the check for "Updated " proves the delete's refresh
        // rewrote it.
        model->setStatus(QStringLiteral("before"));
        // The task itself reports no error; the result shows up in the status and the requests.
        QVERIFY(!run(deleteItem(model.get(), lecture)).error);
        // Exactly one DELETE, so a 410 is not retried.
        QCOMPARE(requestsTo("DELETE", QStringLiteral("/events/") + lecture.id), 1);
        // At least one events GET is the refresh that follows a deletion counted as done.
        QVERIFY(requestsTo("GET", QStringLiteral("/events")) >= 1);
        QVERIFY2(model->status().startsWith(QLatin1String("Updated ")), qPrintable(model->status()));
    }

    void deleteFailureIsReported()
    {
        auto model = makeModel();
        QVERIFY(!run(model->refresh()).error);
        const CalendarEvent lecture = model->events().first();
        // A 500 is a real failure, unlike the 410 above.
        m_fake->failRoute("DELETE", QStringLiteral("/calendar/v3/calendars/primary/events/") + lecture.id, 500,
                          R"({"error":{"code":500}})");
        m_fake->clearRequests();
        messages.clear();
        // Even a failed delete ends the task without an error; the failure goes to the status line
        // and the log.
        QVERIFY(!run(deleteItem(model.get(), lecture)).error);
        QVERIFY2(model->status().startsWith(QLatin1String("Couldn't delete it from Google Calendar. ")), qPrintable(model->status()));
        // The 500 leads to no events GET, since none was recorded after clearRequests().
        QCOMPARE(requestsTo("GET", QStringLiteral("/events")), 0); // no refresh
        // The failure is also logged, and the message handler installed in initTestCase collected
        // it.
        QVERIFY(std::any_of(messages.cbegin(), messages.cend(),
                            [](const QString &m) { return m.startsWith(QLatin1String("Delete failed: ")); }));
        QCOMPARE(model->events().size(), 2); // the lists keep what they showed
    }

    // Closing puts the check mark on the event; reopening takes it off.
    void closeThenReopen()
    {
        auto model = makeModel();
        QVERIFY(!run(model->refresh()).error);
        // Looks the event up again by id and returns a copy, or a default event if it is gone.
        // Copies taken before a refresh go stale, so the essay is looked up again after each call.
        const auto find = [&](const QString &id) {
            for (const CalendarEvent &e : model->events()) {
                if (e.id == id)
                    return e;
            }
            return CalendarEvent();
        };
        CalendarEvent essay = find(QStringLiteral("essay"));
        QVERIFY(!essay.isCompleted());
        // Passing the fresh copy lets closeOrReopen see whether the item is completed now and
        // choose to close or reopen it.
        QVERIFY(!run(closeOrReopen(model.get(), essay)).error);
        essay = find(QStringLiteral("essay"));
        QVERIFY2(essay.isCompleted(), qPrintable(model->status()));
        QVERIFY(!run(closeOrReopen(model.get(), essay)).error);
        // `completed` is optional, so "not set" counts as open here.
        QVERIFY(!find(QStringLiteral("essay")).completed.value_or(false));
        QVERIFY(model->status().startsWith(QLatin1String("Updated ")));
    }

    void closeFailureIsReported()
    {
        auto model = makeModel();
        QVERIFY(!run(model->refresh()).error);
        // The token endpoint is made to answer 500, so the update this close needs cannot go
        // through.
        m_fake->failRoute("POST", QStringLiteral("/token"), 500, R"({"error":"server"})");
        // As with deletes, the task returns no error and the failure goes to the status.
        QVERIFY(!run(closeOrReopen(model.get(), model->events().first())).error);
        QVERIFY2(model->status().startsWith(QLatin1String("Couldn't update Google Calendar. ")), qPrintable(model->status()));
    }

    // Choosing "Week" in one window shows the week in every window.
    void pickerSwitchesEveryWindow()
    {
        // Both views below read this stored mode when they are built.
        saveViewMode(TimetableViewMode::List);
        auto first = makeModel();
        auto second = makeModel();
        // Two views over two models stand in for two windows.
        WindowViews a(*first);
        WindowViews b(*second);
        QVERIFY(a.mode() == TimetableViewMode::List);
        // A click in window a alone must switch b too, checked through b's mode, its week view and
        // its checked picker button.
        a.pickerButton(TimetableViewMode::Week)->click();
        QVERIFY(a.mode() == TimetableViewMode::Week);
        QVERIFY(b.mode() == TimetableViewMode::Week);
        QVERIFY(b.weekView());
        QVERIFY(b.pickerButton(TimetableViewMode::Week)->isChecked());

        // Away and back: the week view starts again.
        const QDate currentWeek = a.weekView()->weekStart();
        // Turns a to the next week before it leaves the week view.
        a.weekView()->showWeek(currentWeek.addDays(7));
        a.pickerButton(TimetableViewMode::Month)->click();
        // Leaving the week destroys its view, so nothing of the turned page can survive.
        QVERIFY(!a.weekView());
        QVERIFY(a.monthView() && b.monthView());
        a.pickerButton(TimetableViewMode::Week)->click();
        QVERIFY(a.weekView());
        // The new week view opens on the same week as the first one did, not on the week it was
        // turned to.
        QCOMPARE(a.weekView()->weekStart(), currentWeek);
    }

    // Assistive technology's Toggle on a view button shows that view, as a
    // click does.
    void theAccessibleToggleShowsTheView_data()
    {
        // Each row switches from the stored `from` mode to the picker button for `to`.
        QTest::addColumn<TimetableViewMode>("from");
        QTest::addColumn<TimetableViewMode>("to");
        QTest::newRow("list to month") << TimetableViewMode::List << TimetableViewMode::Month;
        QTest::newRow("list to week") << TimetableViewMode::List << TimetableViewMode::Week;
        QTest::newRow("month to list") << TimetableViewMode::Month << TimetableViewMode::List;
    }

    void theAccessibleToggleShowsTheView()
    {
        QFETCH(TimetableViewMode, from);
        QFETCH(TimetableViewMode, to);
        saveViewMode(from);
        auto model = makeModel();
        WindowViews views(*model);
        // The picker button's accessibility interface, which must offer actions for the toggle to
        // be tried.
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(views.pickerButton(to));
        QVERIFY(button && button->actionInterface());
        // Runs the toggle action the way assistive technology would, with no mouse event.
        button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(views.mode() == to);
        QVERIFY(model->viewMode() == to);
        // Exactly one view stands afterwards: a month view only in Month mode, a week view only in
        // Week mode, and the day list visible only in List mode.
        QCOMPARE(views.monthView() != nullptr, to == TimetableViewMode::Month);
        QCOMPARE(views.weekView() != nullptr, to == TimetableViewMode::Week);
        QCOMPARE(views.dayList()->isVisibleTo(&views), to == TimetableViewMode::List);
        // Stores List again, since the stored mode outlives the test and later tests expect List
        // unless they store another mode.
        saveViewMode(TimetableViewMode::List);
    }

    // Toggled by assistive technology while the keyboard is in the shown view,
    // the view that replaces it takes the keyboard, and a screen reader hears it.
    void theKeyboardFollowsAToggledView_data()
    {
        // Reuses the same from/to rows.
        theAccessibleToggleShowsTheView_data();
    }

    void theKeyboardFollowsAToggledView()
    {
        QFETCH(TimetableViewMode, from);
        QFETCH(TimetableViewMode, to);
        saveViewMode(from);
        auto model = makeModel();
        // Loads the events first, so each view has items to take the keyboard.
        QVERIFY(!run(model->refresh()).error);
        const auto shown = shownViews(*model, from, QSize(600, 500));
        QVERIFY(shown);
        WindowViews &views = *shown;
        // Asks for activation because focus only moves inside an active window.
        views.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &views);
        QVERIFY(views.mode() == from);
        // The widget that holds the keyboard in whichever view exists right now: the month grid,
        // the week page or the day list. It is looked up again after the toggle, because the
        // toggle replaces the view.
        const auto viewWidget = [&views]() -> QWidget * {
            if (views.monthView())
                return views.monthView()->grid();
            if (views.weekView())
                return views.weekView()->page();
            return views.dayList();
        };
        // Puts the keyboard in the old view before the toggle; the check that follows makes sure
        // it landed there.
        viewWidget()->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), viewWidget());
        // Started only now, so it records only the focus moves that the toggle causes.
        view_fixtures::FocusTrail trail;
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(views.pickerButton(to));
        button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(views.mode() == to);
        // The keyboard must end in the new view's widget, whichever one that is.
        QTRY_COMPARE(QApplication::focusWidget(), viewWidget());
        // The focus must not pass through the WindowViews container on its way, or a screen reader
        // would announce the unnamed area around the views.
        QVERIFY2(!trail.passedThrough(&views), qPrintable(trail.said()));
        saveViewMode(TimetableViewMode::List);
    }

    void unknownStoredModeShowsTheList()
    {
        // A stored value that matches no mode.
        standardDefaults()->setValue(timetableViewModeKey, QStringLiteral("bogus"));
        auto model = makeModel();
        WindowViews views(*model);
        // Falls back to List: the mode, the checked picker button and a visible day list all
        // agree.
        QVERIFY(views.mode() == TimetableViewMode::List);
        QVERIFY(views.pickerButton(TimetableViewMode::List)->isChecked());
        QVERIFY(views.dayList()->isVisibleTo(&views));
    }

    // The list's clicks and the window's sheets.
    void clickOpensDetailsAndTheSheetFollows()
    {
        auto model = makeModel();
        QVERIFY(!run(model->refresh()).error);
        const auto shown = showListViews(*model);
        WindowViews &views = *shown;
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        // The lecture's row in the day list; rowOf returns a negative number when the id is
        // absent.
        const int row = views.dayList()->listModel().list().rowOf(QStringLiteral("lecture"));
        QVERIFY(row >= 0);
        // Scrolls the row into view first, so its visualRect is inside the viewport when it is
        // clicked.
        views.dayList()->scrollToRowID(QStringLiteral("lecture"), false);
        // Clicks the centre of the row with the left button.
        QTest::mouseClick(views.dayList()->viewport(), Qt::LeftButton, {},
                          views.dayList()->visualRect(views.dayList()->listModel().index(row)).center());
        // One click both selects the lecture and sets it as the detail event, which opens the
        // detail sheet.
        QCOMPARE(model->selectedID(), std::optional<QString>(QStringLiteral("lecture")));
        QCOMPARE(model->detailEvent()->id, QStringLiteral("lecture"));
        QVERIFY(views.openSheet());
        // A delete request replaces the sheet with the confirmation.
        model->setDeletingEvent(model->events().first());
        QVERIFY(views.openSheet());
        // The sheet now showing is the confirmation, titled by deleteTitle.
        QCOMPARE(views.openSheet()->windowTitle(), vandrel::deleteTitle(model->events().first()));
        // Rejecting the confirmation must clear the model's deleting event.
        views.openSheet()->reject();
        QTRY_VERIFY(!model->deletingEvent());
    }

    // Keyboard only: a sheet over the list, closed with Escape, hands the
    // focus back to the list, whose arrow keys then move through the items.
    void theListHasTheFocusAfterASheet_data()
    {
        // Each row opens a different sheet over the list.
        QTest::addColumn<QString>("sheet");
        QTest::newRow("detail sheet") << "detail";
        QTest::newRow("delete confirmation") << "delete";
        QTest::newRow("editor") << "edit";
    }

    void theListHasTheFocusAfterASheet()
    {
        QFETCH(QString, sheet);
        auto model = makeModel();
        const auto shown = activeListViews(*model);
        QVERIFY(shown);
        WindowViews &views = *shown;
        views::EventListView *list = views.dayList();
        const int row = list->listModel().list().rowOf(QStringLiteral("lecture"));
        QVERIFY(row >= 0);
        // The keyboard is in the list and on the lecture's row before any sheet opens.
        list->setFocus();
        list->setCurrentIndex(list->listModel().index(row));
        const CalendarEvent *item = list->listModel().eventAt(row);
        QVERIFY(item);
        // The detail sheet opens from the keyboard, with Return on the current row. The
        // confirmation and the editor open through the model.
        if (sheet == u"detail")
            QTest::keyClick(list, Qt::Key_Return);
        else if (sheet == u"delete")
            model->setDeletingEvent(*item);
        else
            model->setEditingEvent(*item);
        // A QPointer, so the wait below can see the sheet being deleted.
        QPointer<QDialog> open = views.openSheet();
        QVERIFY(open);
        // The sheet must be the active window itself before Escape is sent to its focus widget.
        open->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), open.data());

        // Escape goes to whatever holds the keyboard in the sheet, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!open);
        // Activation goes back to the views' window, and then the focus must be on the list
        // itself.
        QTRY_COMPARE(QApplication::activeWindow(), &views);
        QCOMPARE(QApplication::focusWidget(), list);
        // Down must move the current row past the lecture's, which proves the list is taking keys
        // again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(list->currentIndex().row() > row);
    }

    // The keyboard's row is the selected row, however the item was selected,
    // and stays on its item through a refresh; Down moves both together.
    void theCurrentRowIsTheSelectedRow_data()
    {
        // Each row selects the lecture, or a new item, in a different way.
        QTest::addColumn<QString>("how");
        QTest::newRow("a click") << "click";
        QTest::newRow("a click, then Escape on its sheet") << "escape";
        QTest::newRow("a click, then a secondary press on another row") << "secondary";
        QTest::newRow("a link") << "link";
        QTest::newRow("a refresh after the selection") << "refresh";
        QTest::newRow("a save of a new item weeks ahead") << "save";
    }

    void theCurrentRowIsTheSelectedRow()
    {
        QFETCH(QString, how);
        auto model = makeModel();
        const auto shown = activeListViews(*model);
        QVERIFY(shown);
        WindowViews &views = *shown;
        views::EventListView *list = views.dayList();
        const QString lecture = QStringLiteral("lecture");
        QString selected = lecture;
        // The three click rows all open the lecture's detail sheet by clicking and then close it,
        // by Escape in one row and by reject() in the others.
        if (how == u"click" || how == u"escape" || how == u"secondary") {
            list->scrollToRowID(lecture, false);
            const int row = list->listModel().list().rowOf(lecture);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->listModel().index(row)).center());
            // The click opens the detail sheet, as in clickOpensDetailsAndTheSheetFollows.
            QPointer<QDialog> sheet = views.openSheet();
            QVERIFY(sheet);
            sheet->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), sheet.data());
            if (how == u"escape")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else
                sheet->reject();
            QTRY_VERIFY(!sheet);
            QTRY_COMPARE(QApplication::activeWindow(), &views);
            // A right-button press and release on the essay's row must leave the lecture selected,
            // which `selected` still expects.
            if (how == u"secondary") {
                // Sent to the list alone, so that no menu opens.
                const QPoint essay =
                    list->visualRect(list->listModel().index(list->listModel().list().rowOf(QStringLiteral("essay"))))
                        .center();
                // Sends a press and then a release, each giving the buttons held at that moment:
                // right during the press, none after the release.
                for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QMouseEvent press(type, essay, list->viewport()->mapToGlobal(essay), Qt::RightButton,
                                      type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, {});
                    QApplication::sendEvent(list->viewport(), &press);
                }
            }
        } else if (how == u"link") {
            // A deep link naming the lecture selects it. waitFor blocks until the task finishes.
            QCoro::waitFor(model->openDeepLink(QUrl(QStringLiteral("quorlet://event?id=lecture"))));
        } else if (how == u"refresh") {
            // Selects the lecture through the model, then refreshes, to prove the current row
            // stays on the same item through the new rows.
            model->setSelectedID(lecture);
            QVERIFY(!run(model->refresh()).error);
        } else {
            // Saves a new "Exam" forty days on. The saved item becomes the selection, and the
            // expected row follows its new id.
            QVERIFY(saveNewExam(*model, views, QDate::currentDate().addDays(40)));
            QVERIFY(model->selectedID());
            selected = *model->selectedID();
            QCOMPARE(list->listModel().eventAt(list->listModel().list().rowOf(selected))->title,
                     QStringLiteral("Exam"));
        }
        // Whichever way it was reached, the model's selection is the expected id, and the list's
        // current row is that item's row.
        QCOMPARE(model->selectedID(), std::optional<QString>(selected));
        const int row = list->listModel().list().rowOf(selected);
        QVERIFY(row >= 0);
        QCOMPARE(list->currentIndex().row(), row);

        list->setFocus();
        // Three presses of Down each move the current row by exactly one, and the selection
        // follows. A row with no event on it gives a null eventAt, and then both the model and the
        // list must select nothing.
        for (int step = 1; step <= 3; ++step) {
            QTest::keyClick(list, Qt::Key_Down);
            QCOMPARE(list->currentIndex().row(), row + step);
            const CalendarEvent *item = list->listModel().eventAt(row + step);
            const std::optional<QString> expected = item ? std::optional<QString>(item->id) : std::nullopt;
            QCOMPARE(model->selectedID(), expected);
            QCOMPARE(list->selectedID(), expected);
        }
        // Only the Escape row goes back up one row and saves a screenshot, with the keyboard row
        // drawn on the selected item.
        if (how == u"escape") {
            QTest::keyClick(list, Qt::Key_Up);
            QVERIFY(views.grab().save(screenshotPath(QStringLiteral("main-window-list-keyboard-row.png"))));
        }
    }

    // After a save the week and month views turn to the page that holds the
    // saved item, as the list scrolls to it.
    void aSavedItemIsShownOnItsPage_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("week") << int(TimetableViewMode::Week);
        QTest::newRow("month") << int(TimetableViewMode::Month);
    }

    // Loads the events before the views are shown; the window is 700 tall so the chosen view has
    // room.
    void aSavedItemIsShownOnItsPage()
    {
        QFETCH(int, mode);
        auto model = makeModel();
        QVERIFY(!run(model->refresh()).error);
        const auto shown = shownViews(*model, TimetableViewMode(mode), QSize(600, 700));
        QVERIFY(shown);
        WindowViews &views = *shown;
        // Forty days on always lies in another week and another month.
        const QDate day = QDate::currentDate().addDays(40);
        // Saves a new "Exam" forty days on at 11:00, through saveNewExam.
        QVERIFY(saveNewExam(*model, views, day));
        QVERIFY(model->selectedID());
        if (mode == int(TimetableViewMode::Week)) {
            // The week view moves to the saved day's week at once. Its page may still be sliding,
            // so the page's own week is polled.
            QCOMPARE(views.weekView()->weekStart(), views::startOfWeek(day));
            QTRY_COMPARE(views.weekView()->page()->weekStart(), views::startOfWeek(day));
        } else {
            // The month view shows the month of the saved day, with that day selected and the new
            // item in the day's list.
            QCOMPARE(views.monthView()->month(), QDate(day.year(), day.month(), 1));
            QCOMPARE(views.monthView()->selectedDay(), day);
            const views::DayList &listed = views.monthView()->dayList()->listModel().list();
            QVERIFY(listed.rowOf(*model->selectedID()) >= 0);
        }
        // A click on an item of the page shown keeps the page.
        const QDate shownBefore = mode == int(TimetableViewMode::Week) ? views.weekView()->weekStart()
                                                                        : views.monthView()->month();
        // Setting the selection that is already current must not turn the page.
        model->setSelectedID(*model->selectedID());
        QCOMPARE(mode == int(TimetableViewMode::Week) ? views.weekView()->weekStart() : views.monthView()->month(),
                 shownBefore);
        saveViewMode(TimetableViewMode::List);
    }

    // The selected lecture edited to 9 PM on a day in another week and month,
    // from the menu's Edit… or the detail sheet's Edit: after the save every
    // view shows it, current and drawn selected, its 9 PM inside the hours
    // the week shows.
    void aMovedItemIsShownAndSelected_data()
    {
        // Six rows: each of the three views, opened either from the menu's Edit… or from the
        // detail sheet's Edit.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("fromTheSheet");
        for (const auto &[mode, name] : {std::pair{TimetableViewMode::List, "list"},
                                         std::pair{TimetableViewMode::Week, "week"},
                                         std::pair{TimetableViewMode::Month, "month"}}) {
            QTest::addRow("%s, the menu's Edit", name) << int(mode) << false;
            QTest::addRow("%s, the sheet's Edit", name) << int(mode) << true;
        }
    }

    void aMovedItemIsShownAndSelected()
    {
        QFETCH(int, mode);
        QFETCH(bool, fromTheSheet);
        auto model = makeModel();
        QVERIFY(!run(model->refresh()).error);
        const auto shown = shownViews(*model, TimetableViewMode(mode), QSize(600, 500));
        QVERIFY(shown);
        WindowViews &views = *shown;
        const QString lecture = QStringLiteral("lecture");
        // A copy of the lecture as the model holds it, handed to the editor or the detail sheet.
        const auto found = std::find_if(model->events().cbegin(), model->events().cend(),
                                        [&](const CalendarEvent &item) { return item.id == lecture; });
        QVERIFY(found != model->events().cend());
        const CalendarEvent item = *found;
        // The lecture is selected before editing, so the checks afterwards show the selection
        // survived the move.
        model->setSelectedID(lecture);

        QPointer<EventEditorDialog> editor;
        QPointer<QDialog> sheet;
        if (fromTheSheet) {
            // Setting the detail event opens the detail sheet.
            model->setDetailEvent(item);
            auto *details = qobject_cast<detail::EventDetailDialog *>(views.openSheet());
            QVERIFY(details);
            sheet = details;
            QPushButton *edit = nullptr;
            // The sheet's Edit button is found by its text; if several match, the last one found
            // is kept.
            for (QPushButton *button : details->findChildren<QPushButton *>()) {
                if (button->text() == u"Edit")
                    edit = button;
            }
            QVERIFY(edit);
            edit->click();
            // The editor opened from the sheet belongs to the detail dialog, not to openSheet().
            editor = qobject_cast<EventEditorDialog *>(details->editor());
        } else {
            // Without the sheet, setting the editing event opens the editor directly as the
            // window's sheet.
            model->setEditingEvent(item);
            editor = qobject_cast<EventEditorDialog *>(views.openSheet());
        }
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        // Forty days on, the same day used in aSavedItemIsShownOnItsPage.
        const QDate day = QDate::currentDate().addDays(40);
        // Moves the lecture through the editor's state: the new day, then 21:00 to 22:00 on it,
        // and saves.
        editor->state().setDay(day);
        editor->state().setStartTime(QDateTime(day, QTime(21, 0)));
        editor->state().setEndTime(QDateTime(day, QTime(22, 0)));
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // Waits until the editor is gone and, in the sheet rows, the detail sheet too. `sheet` is
        // null in the menu rows from the start.
        QVERIFY(QTest::qWaitFor([&] { return !editor && !sheet; }, 15000));
        // The move keeps the lecture selected.
        QCOMPARE(model->selectedID(), std::optional<QString>(lecture));

        if (mode == int(TimetableViewMode::List)) {
            views::EventListView *list = views.dayList();
            const int row = list->listModel().list().rowOf(lecture);
            // The list's row for the lecture now belongs to the new day, is the current row, and
            // scrolls into the viewport; the scroll is polled.
            QCOMPARE(list->listModel().rowAt(row).day, day);
            QCOMPARE(list->currentIndex().row(), row);
            QTRY_VERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
        } else if (mode == int(TimetableViewMode::Week)) {
            QCOMPARE(views.weekView()->weekStart(), views::startOfWeek(day));
            views::WeekPage *page = nullptr;
            // The page may still be sliding in, so the test polls until a page for the new week
            // exists.
            QTRY_VERIFY((page = views.weekView()->page()) && page->weekStart() == views::startOfWeek(day));
            QCOMPARE(page->selectedID(), std::optional<QString>(lecture));
            // The lecture's block in the new page's layout.
            const auto slot = std::find_if(page->layout().blocks.cbegin(), page->layout().blocks.cend(),
                                           [&](const views::WeekSlot &s) { return s.event.id == lecture; });
            QVERIFY(slot != page->layout().blocks.cend());
            // Computes the block's rectangle at the grid's width, moved down by the grid's top,
            // and the visible part of the scroll area in the grid's coordinates. The block counts
            // as in sight only if the second holds the first, so 9 PM must be scrolled into view.
            QTRY_VERIFY([&] {
                const QRect block = views::weekBlockRect(*slot, page->gridArea()->width())
                                        .translated(0, page->gridTop())
                                        .toAlignedRect();
                const QRect shown(page->gridArea()->mapFrom(page->scrollArea()->viewport(), QPoint(0, 0)),
                                  page->scrollArea()->viewport()->size());
                return shown.contains(block);
            }());
            // A screenshot of the week with the moved item in view.
            QVERIFY(views.grab().save(screenshotPath(QStringLiteral("main-window-week-moved-item.png"))));
        } else {
            // The month turns to the new day's month, selects that day, and shows the lecture
            // selected and visible in the day's list.
            QCOMPARE(views.monthView()->month(), QDate(day.year(), day.month(), 1));
            QCOMPARE(views.monthView()->selectedDay(), day);
            views::EventListView *list = views.monthView()->dayList();
            QCOMPARE(list->selectedID(), std::optional<QString>(lecture));
            const int row = list->listModel().list().rowOf(lecture);
            QVERIFY(row >= 0);
            QVERIFY(list->viewport()->rect().contains(list->visualRect(list->listModel().index(row))));
        }
        saveViewMode(TimetableViewMode::List);
    }

    // Keyboard only, in the week and the month, on the lecture: a save that
    // puts an item forty days on (New: a title, Tab, the date, Return; the
    // item menu's Edit…; the detail sheet's Edit) turns the page, and the
    // keyboard is then on the saved item, which a screen reader reads; Down
    // goes on to the next item.
    void theSavedItemHasTheKeyboard_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("how");
        for (const auto &[mode, name] : {std::pair{TimetableViewMode::Week, "week"},
                                         std::pair{TimetableViewMode::Month, "month"}}) {
            for (const char *how : {"new", "menu", "sheet"})
                QTest::addRow("%s, %s", name, how) << int(mode) << QString::fromLatin1(how);
        }
    }

    // The month or week view in a real MainWindow, on a scenario with the late lab, so that after
    // the saved item forty days on there is one more item for Down to reach.
    void theSavedItemHasTheKeyboard()
    {
        QFETCH(int, mode);
        QFETCH(QString, how);
        const bool week = mode == int(TimetableViewMode::Week);
        QString error;
        QVERIFY2(m_fake->loadScenario(scenarioWithLateLab(), &error), qPrintable(error));
        saveViewMode(TimetableViewMode(mode));
        MainWindow window;
        WindowViews *views = readyViews(window, QSize(700, 700));
        QVERIFY(views);
        // Sends a key to whatever holds the keyboard at that moment.
        const auto press = [](int key, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        };

        // On the lecture: its block in the week; in the month its day, and
        // for its menus its row in the day's list.
        window.model().setSelectedID(QStringLiteral("lecture"));
        QTest::qWait(300); // the page slides in
        // Moves the keyboard into the views, onto the selection.
        views->takeKeyboard();
        // In the month, the menu and sheet rows need the lecture's row in the day list, and Return
        // on the grid moves the keyboard there. The New row stays on the grid.
        if (!week && how != u"new")
            press(Qt::Key_Return);
        // The widget expected to hold the keyboard now: the week page, the month grid, or the
        // month's day list.
        QWidget *items = week              ? static_cast<QWidget *>(views->weekView()->page())
                       : how == u"new" ? static_cast<QWidget *>(views->monthView()->grid())
                                           : views->monthView()->dayList();
        QTRY_COMPARE(QApplication::focusWidget(), items);

        const QDate day = QDate::currentDate().addDays(40);
        QPointer<EventEditorDialog> editor;
        QPointer<QDialog> sheet;
        if (how == u"new") {
            // Ctrl+N opens the editor for a new item as the window's sheet.
            press(Qt::Key_N, Qt::ControlModifier);
            editor = qobject_cast<EventEditorDialog *>(views->openSheet());
        } else if (how == u"menu") {
            // Shift+F10 opens the item menu. The first Down must land on Edit…, and Return picks
            // it.
            press(Qt::Key_F10, Qt::ShiftModifier);
            QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QTest::keyClick(menu, Qt::Key_Down);
            QCOMPARE(menu->activeAction()->text(), QStringLiteral("Edit…"));
            QTest::keyClick(menu, Qt::Key_Return);
            editor = qobject_cast<EventEditorDialog *>(views->openSheet());
        } else {
            // Return on the lecture opens its detail sheet, which must become active before its
            // button takes keys.
            press(Qt::Key_Return);
            auto *details = qobject_cast<detail::EventDetailDialog *>(views->openSheet());
            QVERIFY(details);
            sheet = details;
            QVERIFY(QTest::qWaitForWindowActive(details));
            QPushButton *edit = nullptr;
            for (QPushButton *button : details->findChildren<QPushButton *>()) {
                if (button->text() == u"Edit")
                    edit = button;
            }
            QVERIFY(edit);
            // The Edit button gets the keyboard through Tab focus, and Space presses it, so no
            // mouse is used.
            edit->setFocus(Qt::TabFocusReason);
            QTest::keyClick(edit, Qt::Key_Space);
            editor = qobject_cast<EventEditorDialog *>(details->editor());
        }
        QVERIFY(editor);
        // The editor must have taken the keyboard.
        QTRY_VERIFY(editor->isAncestorOf(QApplication::focusWidget()));
        // For a new item, the title is typed first into the field that holds the keyboard.
        if (how == u"new")
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Exam"));
        // Tab must reach the date row, or a widget inside it.
        press(Qt::Key_Tab);
        QWidget *date = editor->row(EditorRow::date);
        QVERIFY(date == QApplication::focusWidget() || date->isAncestorOf(QApplication::focusWidget()));
        // The date typed in the short format of the US English locale set in initTestCase.
        QTest::keyClicks(QApplication::focusWidget(), QLocale().toString(day, QLocale::ShortFormat));
        // Return saves from the date field.
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !editor && !sheet; }, 15000));
        // The saved item is the selection: the lecture for an edit, the new item's id for New.
        const std::optional<QString> saved = window.model().selectedID();
        QVERIFY(saved);
        if (how != u"new")
            QCOMPARE(*saved, QStringLiteral("lecture"));

        // The keyboard is on the saved item, on the page turned to.
        QAccessibleInterface *heard = nullptr;
        if (week) {
            views::WeekPage *page = nullptr;
            // Waits for the page of the new week, then for the keyboard to be on that page.
            QTRY_VERIFY((page = views->weekView()->page()) && page->weekStart() == views::startOfWeek(day));
            QTRY_COMPARE(QApplication::focusWidget(), page);
            // The current part must be the saved item on the saved day, its date read in the
            // system time zone.
            const QList<views::WeekPart> parts = page->parts();
            const int current = page->currentPart();
            QVERIFY(current >= 0);
            QCOMPARE(parts.at(current).event.id, *saved);
            QCOMPARE(parts.at(current).event.start.toTimeZone(systemZone()).date(), day);
            // The accessible child with the focus is what a screen reader reads. Its name must be
            // the part's name and include the day as weekdayMonthDay formats it.
            heard = QAccessible::queryAccessibleInterface(page)->focusChild();
            QVERIFY(heard);
            QCOMPARE(heard->text(QAccessible::Name), page->partName(current));
            QVERIFY(heard->text(QAccessible::Name).contains(weekdayMonthDay(day)));
            if (how == u"new")
                QVERIFY(window.grab().save(screenshotPath(QStringLiteral("main-window-week-saved-keyboard.png"))));
            // Down goes to the next part, which must be the late lab, the only later item that
            // day.
            press(Qt::Key_Down);
            QCOMPARE(page->currentPart(), current + 1);
            QCOMPARE(parts.at(current + 1).event.id, QStringLiteral("late"));
        } else {
            // The month shows the saved day selected, with the keyboard in the day's list on the
            // saved item.
            views::MonthCalendarView *month = views->monthView();
            QCOMPARE(month->selectedDay(), day);
            views::EventListView *list = month->dayList();
            QTRY_COMPARE(QApplication::focusWidget(), list);
            const int row = list->currentIndex().row();
            QVERIFY(list->listModel().eventAt(row));
            QCOMPARE(list->listModel().eventAt(row)->id, *saved);
            // The focused accessible row's name starts with the saved item's title.
            heard = QAccessible::queryAccessibleInterface(list)->focusChild();
            QVERIFY(heard);
            QVERIFY2(heard->text(QAccessible::Name).startsWith(how == u"new" ? u"Exam" : u"COMP2310 Lecture"),
                     qPrintable(heard->text(QAccessible::Name)));
            // Down moves to the late lab's row.
            press(Qt::Key_Down);
            QVERIFY(list->listModel().eventAt(list->currentIndex().row()));
            QCOMPARE(list->listModel().eventAt(list->currentIndex().row())->id, QStringLiteral("late"));
        }
        saveViewMode(TimetableViewMode::List);
    }

    // The signed-out page after a refused sign-in: "Sign in with Google" has
    // the focus again, so Return signs in.
    void theSignInButtonHasTheFocusAfterARefusal_data()
    {
        // Each row sets up a refusal differently: a consent page that is denied, or a refresh
        // token the fake service no longer accepts.
        QTest::addColumn<bool>("denied"); // else a refused token, then Refresh
        QTest::newRow("consent denied") << true;
        QTest::newRow("refused token, then Refresh") << false;
    }

    void theSignInButtonHasTheFocusAfterARefusal()
    {
        QFETCH(bool, denied);
        // Denial: a new, empty secret store holds no token, so the model starts signed out, and
        // the fake service denies consent.
        if (denied) {
            GoogleToken::setSecretStore(nullptr);
            m_store = std::make_unique<platform::MemorySecretStore>();
            GoogleToken::setSecretStore(m_store.get());
            fakegoogle::Options options = m_fake->options();
            options.authMode = QStringLiteral("deny");
            m_fake->setOptions(options);
        } else {
            // Refused token: the stored token stays, so the model starts signed in until a refresh
            // is refused.
            m_fake->revokeToken(QStringLiteral("rt-views"));
        }
        auto model = makeModel();
        // Instead of opening a real browser, the opener starts the redirect-following task and
        // returns true.
        model->auth().setBrowserOpener([](const QUrl &url) {
            QCoro::Task<> visit = followInBackground(url);
            return true;
        });
        ContentView view(*model);
        view.resize(560, 480);
        view.show();
        view.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &view);
        if (denied) {
            // Signed out from the start, the sign-in button holds the keyboard, and Return on it
            // starts a sign-in.
            QTRY_COMPARE(QApplication::focusWidget(), view.signInButton());
            QTest::keyClick(view.signInButton(), Qt::Key_Return);
            QTRY_VERIFY(model->isSigningIn());
            // Waits up to 10 s for the denied sign-in to end, which must set the "Sign-in failed.
            // " status.
            QTRY_VERIFY_WITH_TIMEOUT(!model->isSigningIn() && !model->isBusy(), 10000);
            QVERIFY(model->status().startsWith(QLatin1String("Sign-in failed. ")));
        } else {
            // Signed in with the stored token; the Refresh click makes the fake service refuse the
            // token, and the model ends signed out.
            QVERIFY(model->isSignedIn());
            QTest::mouseClick(view.refreshButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!model->isSignedIn() && !model->isBusy(), 10000);
        }
        // Either way the content ends on the signed-out page, with an enabled sign-in button that
        // holds the keyboard.
        QCOMPARE(view.page(), ContentView::Page::SignedOut);
        QVERIFY(view.signInButton()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), view.signInButton());
        QVERIFY(view.grab().save(
            screenshotPath(denied ? QStringLiteral("main-signed-out-after-denial.png")
                                  : QStringLiteral("main-signed-out-after-refused-token.png"))));
        // Return starts the sign-in again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(model->isSigningIn());
        model->cancelSignIn();
        QTRY_VERIFY(!model->isSigningIn());
    }

    // Keyboard only, signed in: the window starts in the items; Tab goes
    // through the stops as they are laid out, top to bottom and left to
    // right, no unnamed stop among them; "Refresh now" is no default button
    // and Shift+F10 opens the current row's menu.
    void theKeyboardWalksTheWindow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("list") << int(TimetableViewMode::List);
        QTest::newRow("month") << int(TimetableViewMode::Month);
        QTest::newRow("week") << int(TimetableViewMode::Week);
    }

    void theKeyboardWalksTheWindow()
    {
        QFETCH(int, mode);
        saveViewMode(TimetableViewMode(mode));
        view_fixtures::FocusTrail trail;
        MainWindow window;
        WindowViews *views = readyViews(window, QSize(700, 700));
        QVERIFY(views);
        // The widget that takes the keyboard first in each mode: the day list, the month grid or
        // the week page.
        QWidget *start = mode == int(TimetableViewMode::List) ? static_cast<QWidget *>(views->dayList())
            : mode == int(TimetableViewMode::Month)          ? static_cast<QWidget *>(views->monthView()->grid())
                                                              : views->weekView()->page();
        QTRY_COMPARE(QApplication::focusWidget(), start);
        // Heard first of the view that has the keyboard: a name, not nothing.
        QVERIFY(!QAccessible::queryAccessibleInterface(start)->text(QAccessible::Name).isEmpty());
        // A screen reader is told of the widget that has the keyboard, never
        // of the unnamed area around the views on its way there.
        QVERIFY2(!trail.passedThrough(views), qPrintable(trail.said()));
        QPushButton *refresh = window.content().refreshButton();
        // Both flags are checked: an auto-default button becomes the default while it has focus,
        // and then Return would refresh.
        QVERIFY(!refresh->isDefault());
        QVERIFY(!refresh->autoDefault());

        // One round of Tab from Refresh.
        refresh->setFocus(Qt::TabFocusReason);
        // Stops are collected in Tab order. Forty presses are a cap; the check after the loop
        // proves the round closed back at Refresh within it.
        QList<QWidget *> stops{refresh};
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == refresh)
                break;
            stops << QApplication::focusWidget();
        }
        QCOMPARE(QApplication::focusWidget(), refresh);
        // The view's first widget is a stop, and the chip area never is.
        QVERIFY(stops.contains(start));
        QVERIFY(!stops.contains(static_cast<QWidget *>(window.content().chipArea())));
        // A widget's rectangle in window coordinates, so stops from different parents can be
        // compared.
        const auto place = [&](const QWidget *w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
        QStringList walk;
        for (qsizetype i = 0; i < stops.size(); ++i) {
            const QRect r = place(stops[i]);
            // Each stop's class and position go into the message shown when a check fails.
            walk << QStringLiteral("%1 %2,%3").arg(QString::fromLatin1(stops[i]->metaObject()->className())).arg(r.x()).arg(r.y());
            // On the row of the one before it (their heights overlap), further
            // right; else below it.
            if (i == 0)
                continue;
            const QRect before = place(stops[i - 1]);
            // Two stops are on one row when their vertical spans overlap. Example: a previous stop
            // at y 10 to 39 and this one at y 20 to 49 share a row, so this one must start further
            // right. With no overlap, it must start at or below the previous stop's bottom.
            const bool sameRow = r.top() < before.bottom() && before.top() < r.bottom();
            QVERIFY2(sameRow ? r.left() > before.left() : r.top() >= before.bottom(), qPrintable(walk.join(u" | ")));
        }
        // Of the view buttons, Tab stops on the one checked, whichever was used last.
        for (const TimetableViewMode other : {TimetableViewMode::List, TimetableViewMode::Month, TimetableViewMode::Week})
            QVERIFY2(stops.contains(views->pickerButton(other)) == (int(other) == mode), qPrintable(walk.join(u" | ")));

        // Shift+F10 and the Menu key open the menu of what the keyboard is on,
        // at it: the lecture's row, the lecture's day in the month, the
        // lecture's block in the week.
        window.model().setSelectedID(QStringLiteral("lecture"));
        QTest::qWait(300); // a page slides in
        views->takeKeyboard();
        QWidget *keyboard = QApplication::focusWidget();
        // After takeKeyboard, the keyboard is on the view's widget for this mode.
        QCOMPARE(keyboard, mode == int(TimetableViewMode::Month)  ? static_cast<QWidget *>(views->monthView()->grid())
                           : mode == int(TimetableViewMode::Week) ? static_cast<QWidget *>(views->weekView()->page())
                                                                  : views->dayList());
        // The widget reports its current cell as the cursor rectangle. The month's cell is the
        // selected day, and the week's is the lecture's part.
        const QRect cell = keyboard->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (mode == int(TimetableViewMode::Month)) {
            const auto day = views->monthView()->grid()->dayAt(cell.center());
            QCOMPARE(day, std::optional<QDate>(views->monthView()->selectedDay()));
        } else if (mode == int(TimetableViewMode::Week)) {
            auto *page = views->weekView()->page();
            QCOMPARE(page->parts().at(page->currentPart()).event.id, QStringLiteral("lecture"));
            QCOMPARE(cell, page->partRect(page->currentPart()));
        }
        // Two rounds, one with Shift+F10 and one with a keyboard context-menu event. A new
        // MenuWatch each round, so the entries are read again.
        for (const bool menuKey : {false, true}) {
            MenuWatch watch(keyboard);
            if (menuKey) {
                // What the window does with the platform's Menu key.
                const QPoint at = keyboard->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
                QContextMenuEvent event(QContextMenuEvent::Keyboard, at, keyboard->mapToGlobal(at));
                QApplication::sendEvent(keyboard, &event);
            } else {
                QTest::keyClick(keyboard, Qt::Key_F10, Qt::ShiftModifier);
            }
            // Polls until a menu has opened and its entries have been read, which also closes it.
            QTRY_VERIFY(!watch.entries().isEmpty());
            // The month's day menu offers New Event or Coursework…, while the list's and week's
            // item menus offer Edit….
            const QString expected = mode == int(TimetableViewMode::Month) ? QStringLiteral("New Event or Coursework…")
                                                                            : QStringLiteral("Edit…");
            QVERIFY2(watch.entries().contains(expected), qPrintable(watch.entries().join(u", ")));
            // The menu must be asked for inside the current cell, so it opens at what the keyboard
            // is on.
            QVERIFY2(cell.contains(watch.askedAt()), qPrintable(QStringLiteral("asked at %1,%2")
                                                                  .arg(watch.askedAt().x())
                                                                  .arg(watch.askedAt().y())));
        }
        saveViewMode(TimetableViewMode::List);
    }

    // At the window's smallest size the month view's grid, heading and list
    // lie one under the other, each whole: the window grows to hold them.
    void theMonthViewFitsTheSmallestWindow()
    {
        saveViewMode(TimetableViewMode::Month);
        MainWindow window;
        // Asked for a size smaller than the month needs, so the window has to grow to its minimum.
        window.resize(520, 439);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Waits for the refresh and the Views page before measuring.
        QTRY_VERIFY_WITH_TIMEOUT(!window.model().isBusy(), 10000);
        QTRY_COMPARE(window.content().page(), ContentView::Page::Views);
        auto *month = window.findChild<views::MonthCalendarView *>();
        QVERIFY(month);
        const QList<CalendarEvent> &items = window.model().events();
        const auto lecture = std::find_if(items.cbegin(), items.cend(),
                                          [](const CalendarEvent &item) { return item.id == u"lecture"; });
        QVERIFY(lecture != items.cend());
        // Shows the lecture's day, so the day list has at least that row.
        month->showItem(*lecture);
        QTest::qWait(300); // the grid slides in
        const auto place = [&](const QWidget *w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
        const QRect header = place(month->header());
        const QRect grid = place(month->slider());
        const QRect heading = place(month->dayHeadingLabel());
        const QRect list = place(month->dayList());
        // The grid keeps its fixed height even at the smallest size.
        QCOMPARE(grid.height(), int(views::monthGridHeight));
        // Header, grid, heading and list lie in that order from top to bottom with no overlap, and
        // the heading is at least as tall as its size hint.
        QVERIFY(header.bottom() < grid.top());
        QVERIFY2(grid.bottom() < heading.top(), qPrintable(QStringLiteral("grid ends %1, heading starts %2")
                                                               .arg(grid.bottom())
                                                               .arg(heading.top())));
        QVERIFY(heading.height() >= month->dayHeadingLabel()->sizeHint().height());
        QVERIFY(heading.bottom() < list.top());
        // The list shows its first row whole.
        views::EventListView *rows = month->dayList();
        QVERIFY(rows->listModel().eventAt(0));
        // The day list's first row lies wholly inside its viewport.
        QVERIFY(rows->viewport()->rect().contains(rows->visualRect(rows->model()->index(0, 0))));
        // The list lies wholly inside the window, and the window is at least 520 wide.
        QVERIFY(window.rect().contains(list));
        QVERIFY(window.width() >= 520);
        QVERIFY(window.grab().save(screenshotPath(QStringLiteral("main-window-month-smallest.png"))));
        saveViewMode(TimetableViewMode::List);
    }

    // On a screen too short for the month whole (1280x900 at twice the
    // scale), the month makes the window no taller than the list does and
    // scrolls to its day list.
    void theMonthScrollsOnAShortScreen()
    {
        saveViewMode(TimetableViewMode::Month);
        // A fitting area 640 by 438, too short for the month.
        const QRect area(0, 0, 640, 438);
        const ScopedFittingArea screen(area);
        MainWindow window;
        auto *views = window.findChild<WindowViews *>();
        QVERIFY(views);
        // The size the window would get from 760 by 720 fitted to that area.
        window.resize(fittedWindowSize(QSize(760, 720), area));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(!window.model().isBusy(), 10000);
        QTRY_COMPARE(window.content().page(), ContentView::Page::Views);
        // The month asks for no more height than the list does, and the
        // window opens no taller than either.
        const int monthMinimum = window.minimumSizeHint().height();
        // The window is exactly as tall as the fitted size, unless the month's minimum height is
        // greater.
        QCOMPARE(window.height(), std::max(monthMinimum, fittedWindowSize(QSize(760, 720), area).height()));
        // Each view's layout settles through posted layout requests.
        views->pickerButton(TimetableViewMode::List)->click();
        QTRY_COMPARE(window.minimumSizeHint().height(), monthMinimum);
        views->pickerButton(TimetableViewMode::Month)->click();
        QTRY_COMPARE(window.minimumSizeHint().height(), monthMinimum);
        // Scrolled to, once the new month's layout has settled.
        const auto dayListInSight = [&window] {
            auto *month = window.findChild<views::MonthCalendarView *>();
            auto *scroll = month ? qobject_cast<QScrollArea *>(month->parentWidget()->parentWidget()) : nullptr;
            if (!scroll)
                return false;
            scroll->ensureWidgetVisible(month->dayList(), 0, 0);
            return window.rect().contains(QRect(month->dayList()->mapTo(&window, QPoint(0, 0)), month->dayList()->size()));
        };
        QTRY_VERIFY(dayListInSight());
        QVERIFY(window.grab().save(screenshotPath(QStringLiteral("main-window-month-short-screen.png"))));
        saveViewMode(TimetableViewMode::List);
    }

    // Keyboard only, on a screen too short for the month whole: the month's
    // scroll area follows the selected day down the month, and Return's
    // day list, the keyboard's row of it in sight.
    void theMonthFollowsTheKeyboardOnAShortScreen_data()
    {
        QTest::addColumn<QRect>("area");
        // Two short areas: 640 by 426, and 1024 by 552.
        QTest::newRow("1280x900 at 2x") << QRect(0, 0, 640, 426);
        QTest::newRow("1024x600 with a panel") << QRect(0, 0, 1024, 552);
    }

    void theMonthFollowsTheKeyboardOnAShortScreen()
    {
        QFETCH(QRect, area);
        saveViewMode(TimetableViewMode::Month);
        const ScopedFittingArea screen(area);
        MainWindow window;
        WindowViews *views = readyViews(window, fittedWindowSize(QSize(760, 720), area));
        QVERIFY(views);
        views::MonthCalendarView *month = views->monthView();
        auto *scroll = qobject_cast<QScrollArea *>(month->parentWidget()->parentWidget());
        QVERIFY(scroll);
        // A positive scroll maximum confirms that the month does not fit in this area.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Maps a rectangle in `widget`'s coordinates into the viewport's and tests that it is
        // wholly visible.
        const auto inSight = [&](const QWidget *widget, const QRect &rect) {
            const QRect shown(widget->mapTo(scroll->viewport(), rect.topLeft()), rect.size());
            return scroll->viewport()->rect().contains(shown);
        };

        // From the month's first day, scrolled to the top, a week at a time.
        const QDate first(month->month().year(), month->month().month(), 1);
        // Starts from the first day of the month, scrolled to the top, with the keyboard on the
        // grid.
        month->selectDay(first);
        scroll->verticalScrollBar()->setValue(0);
        views->takeKeyboard();
        QTRY_COMPARE(QApplication::focusWidget(), month->grid());
        // Each Down moves one week: the first day plus 7, 14 and 21 days. After each move the
        // day's cell must be in sight, so the scroll area follows the keyboard.
        for (int week = 1; week <= 3; ++week) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(month->selectedDay(), first.addDays(7 * week));
            const QRect day = month->grid()->partRect(month->grid()->currentPart());
            QVERIFY2(inSight(month->grid(), day), qPrintable(QStringLiteral("%1 at %2, scrolled by %3")
                                                                  .arg(month->selectedDay().toString())
                                                                  .arg(month->grid()->mapTo(scroll->viewport(), day.topLeft()).y())
                                                                  .arg(scroll->verticalScrollBar()->value())));
        }
        // Return on the day moves the keyboard into its list, whose current row must also be in
        // sight.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        views::EventListView *list = month->dayList();
        QCOMPARE(QApplication::focusWidget(), list);
        QVERIFY(list->currentIndex().isValid());
        QVERIFY2(inSight(list->viewport(), list->visualRect(list->currentIndex())),
                 qPrintable(QStringLiteral("the row at %1, scrolled by %2")
                                .arg(list->mapTo(scroll->viewport(), QPoint(0, 0)).y())
                                .arg(scroll->verticalScrollBar()->value())));
        // The screenshot's name carries the area's width, so the two rows save different files.
        QVERIFY(window.grab().save(screenshotPath(QStringLiteral("main-window-month-short-screen-keyboard-%1.png")
                                                      .arg(area.width()))));
        saveViewMode(TimetableViewMode::List);
    }

    // The delete confirmation, asked by the window and by the detail sheet:
    // Return and Escape never delete, Delete's mnemonic does, and the question
    // is shown whole however long the title.
    void theDeleteConfirmation_data()
    {
        QTest::addColumn<bool>("fromDetails");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("deletes");
        // Three titles: a short one, a long one with spaces, and a long one with no spaces that
        // can only break at inserted break points.
        const QString shortTitle = QStringLiteral("COMP2310 Lecture");
        const QString longTitle = QStringLiteral("COMP2310 Systems Programming: revision lecture on processes, threads, "
                                                 "virtual memory and the file system before the final examination");
        const QString unbroken = QStringLiteral("https://example.edu/courses/comp2310/2026/semester-two/lectures/"
                                                "revision-week-thirteen-processes-threads-memory");
        // Each key case runs both from the window and from the detail sheet. Only Alt+D deletes;
        // Return, keypad Enter and Escape never do.
        for (const bool details : {false, true}) {
            const char *from = details ? "detail sheet" : "window";
            QTest::addRow("%s, Return", from) << details << shortTitle << int(Qt::Key_Return) << 0 << false;
            QTest::addRow("%s, Enter, a long title", from)
                << details << longTitle << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
            QTest::addRow("%s, Escape, a long title without spaces", from)
                << details << unbroken << int(Qt::Key_Escape) << 0 << false;
            QTest::addRow("%s, Alt+D", from) << details << shortTitle << int(Qt::Key_D) << int(Qt::AltModifier) << true;
        }
    }

    void theDeleteConfirmation()
    {
        QFETCH(bool, fromDetails);
        QFETCH(QString, title);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, deletes);
        auto model = makeModel();
        QVERIFY(!run(model->refresh()).error);
        const auto shown = showListViews(*model);
        WindowViews &views = *shown;
        QVERIFY(QTest::qWaitForWindowExposed(&views));
        // A copy of the lecture with its title replaced. Only the confirmation's text uses the new
        // title; the DELETE still names the lecture's id.
        CalendarEvent item;
        for (const CalendarEvent &listed : model->events()) {
            if (listed.id == QLatin1String("lecture"))
                item = listed;
        }
        item.title = title;
        // Clears the recorded requests, so the DELETE counts below start from zero.
        m_fake->clearRequests();

        QPointer<QMessageBox> box;
        if (fromDetails) {
            model->setDetailEvent(item);
            QDialog *sheet = views.openSheet();
            QVERIFY(sheet);
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
            // From the sheet, the sheet's Delete button is clicked, and the confirmation box is
            // looked for among the sheet's children.
            for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
                if (button->text() == QLatin1String("Delete"))
                    button->click();
            }
            QTRY_VERIFY((box = sheet->findChild<QMessageBox *>()) && box->isVisible());
        } else {
            model->setDeletingEvent(item);
            // From the window, the deleting event makes the box the window's sheet.
            box = qobject_cast<QMessageBox *>(views.openSheet());
        }
        QVERIFY(box);
        // A transient window counts as active with its parent; wait for the box itself.
        box->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), box.data());
        QAbstractButton *cancel = box->button(QMessageBox::Cancel);
        // Cancel is the default button, the escape button and the focus widget, which is why
        // Return, Enter and Escape cancel.
        QCOMPARE(box->defaultButton(), cancel);
        QCOMPARE(box->escapeButton(), cancel);
        QCOMPARE(QApplication::focusWidget(), cancel);

        // The object name Qt gives QMessageBox's text label.
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        // Less the zero-width spaces that let a long word break.
        QCOMPARE(QString(label->text()).remove(QChar(0x200B)), vandrel::deleteTitle(item));
        QVERIFY(label->isVisible());
        // The whole question is visible inside the box, and the box is no wider than the screen's
        // available area.
        QVERIFY(showsWhole(label, box));
        QVERIFY(box->width() <= box->screen()->availableGeometry().width());
        // Only the long-title rows save a screenshot, named for where the box came from and
        // whether the title has spaces.
        if (title != QLatin1String("COMP2310 Lecture"))
            QVERIFY(box->grab().save(screenshotPath(QStringLiteral("delete-confirmation-%1-%2.png")
                                                        .arg(fromDetails ? "sheet" : "window")
                                                        .arg(title.contains(u' ') ? "long" : "unbroken"))));

        // The row's key, with its modifiers, goes to whatever holds the keyboard in the box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Every key closes or hides the box.
        QTRY_VERIFY(!box || !box->isVisible());
        if (deletes) {
            // Alt+D must send exactly one DELETE for the lecture.
            QTRY_COMPARE(requestsTo("DELETE", QStringLiteral("/events/lecture")), 1);
        } else {
            QTest::qWait(300); // a delete would have reached Google by now
            QCOMPARE(requestsTo("DELETE", QStringLiteral("/events/lecture")), 0);
        }
    }

    void screenshot()
    {
        saveViewMode(TimetableViewMode::List);
        // A fixed time of 09:20 on 20 November 2026, so the lab from 07:30 to 09:00 is already
        // over and the lecture at 10:00 is still ahead.
        m_now = at(2026, 11, 20, 9, 20);
        CalendarEvent cls = timed("cls", "CS101 Lecture", at(2026, 11, 20, 10), 90, std::nullopt);
        cls.eventColour = QStringLiteral("#5484ed");
        cls.location = QStringLiteral("Hall 1");
        CalendarEvent past = timed("past", "BIO 12 Lab", at(2026, 11, 20, 7, 30), 90, QStringLiteral("Biology"));
        past.location = QStringLiteral("Lab 2");
        // Writes the events straight into the local cache, and the model then loads them from the
        // cache instead of from the fake service.
        QVERIFY(EventStore::save({past, cls, coursework("quiz", "CS101 Quiz: Unit 3", cls.start),
                                  timed("choir", "Choir", at(2026, 11, 21, 18), 60, QStringLiteral("Choir")),
                                  allDay("trip", "Field trip", QDate(2026, 11, 23), 1, QStringLiteral("Trips"))}));
        auto model = makeModel();
        QVERIFY(!run(model->reloadFromCache()).error);
        // The content view alone, without a MainWindow, at 760 by 640.
        ContentView content(*model);
        content.resize(760, 640);
        content.show();
        QVERIFY(QTest::qWaitForWindowExposed(&content));
        // Loading from the cache puts the content on the Views page, with no wait for a refresh.
        QCOMPARE(content.page(), ContentView::Page::Views);
        QVERIFY(content.grab().save(screenshotPath(QStringLiteral("main-window-list.png"))));
        auto *views = content.findChild<WindowViews *>();
        QVERIFY(views);
        // Switches to the month and the week, waiting for each page to slide in before its
        // screenshot.
        for (const auto &[mode, name] : {std::pair{TimetableViewMode::Month, "main-window-month.png"},
                                         std::pair{TimetableViewMode::Week, "main-window-week.png"}}) {
            views->pickerButton(mode)->click();
            QTest::qWait(300); // the page slides in
            QVERIFY(content.grab().save(screenshotPath(QString::fromLatin1(name))));
        }
        saveViewMode(TimetableViewMode::List);
    }
};

int main(int argc, char **argv)
{
    // The zone and locale this test is written for, whatever the environment holds.
    testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8");
    // Created only after the zone and locale are set, so it starts with them.
    QApplication app(argc, argv);
    // Runs before any test builds a WindowViews.
    WindowViews::install();
    TestWindowViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windowviews.moc"
