// A main window's model and views with the sheets they open, in one process
// against the Google stand-in: the editor from New and from a detail sheet's
// Edit, and the course rename from the Settings window's course list.
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/editing/CourseStore.h"
#include "Vandrel/editing/ui/EventEditorDialog.h"
#include "Vandrel/editing/ui/courses/CourseEditDialog.h"
#include "Vandrel/editing/ui/courses/CourseRenameDialog.h"
#include "Vandrel/main/CoursesInSettings.h"
#include "Vandrel/editing/ui/courses/CoursesSection.h"
#include "Vandrel/editing/ui/detail/EventDetailDialog.h"
#include "Vandrel/main/MainWindowModel.h"
#include "Vandrel/main/WindowViews.h"
#include "Vandrel/menubar/settings/SettingsWindow.h"
#include "common/NetTestSupport.h"
#include "common/StandIn.h"
#include "common/TestEnvironment.h"
#include "TestHome.h"
#include "WindowScenario.h"
#include "platform/MemorySecretStore.h"
#include "common/Keychain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <memory>

using namespace vandrel;

namespace {

using windowtest::event;
using windowtest::noLocalItems;

// Coursework: a free item of the primary calendar.
QJsonObject quiz()
{
    QJsonObject item = event("quiz", "COMP2310 Quiz: Week 3", 2, "16:00");
    item.insert("transparency", "transparent");
    return item;
}

QJsonObject scenario()
{
    QJsonObject scenario = windowtest::signedInScenario(
        "rt-main", QJsonArray{QJsonObject{{"primary", true},
                                          {"events", QJsonArray{event("dentist", "Dentist", 2, "10:00"),
                                                                event("musc1", "MUSC141 Lecture", 1, "09:00"),
                                                                event("musc2", "MUSC141 Lecture", 3, "09:00"),
                                                                event("musc3", "MUSC141 Lab", 5, "14:00"),
                                                                quiz()}}}});
    scenario.insert("timeZone", "Europe/Berlin");
    return scenario;
}

QStringList titlesOf(const QList<CalendarEvent> &items)
{
    QStringList titles;
    for (const CalendarEvent &item : items)
        titles.append(item.title);
    return titles;
}

QPushButton *buttonNamed(const QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

void saveShot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    // QVERIFY inside this void helper records a failed save but only returns from the helper, so
    // the calling test carries on after it.
    QVERIFY(widget->grab().save(QStringLiteral(SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
}

} // namespace

class TestWindowSheets : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private:
    QTemporaryDir m_home;
    // Started anew for each test from scenario(); storedEvent reads what it holds, so a test can
    // check that a change reached Google and not only the model.
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    // Installed in GoogleToken by init and removed again in cleanup before it is freed, so
    // GoogleToken never points at a deleted store.
    std::unique_ptr<platform::MemorySecretStore> m_store;
    std::unique_ptr<MainWindowModel> m_model;
    // The top-level window that parents m_views, so resetting it also destroys the views.
    std::unique_ptr<QWidget> m_window;
    // Not owned here: it is a child of m_window and goes with it.
    WindowViews *m_views = nullptr;

    // URLs that QDesktopServices handed to openInBrowser while it was registered for https.
    QList<QUrl> m_opened;

    QJsonObject storedEvent(const QString &id) const { return m_fake->event(QStringLiteral("primary"), id); }

    // Linear scan over the model's events; a default CalendarEvent comes back when the id is not
    // there, so callers comparing its id or start see a mismatch rather than a crash.
    CalendarEvent windowItem(const QString &id) const
    {
        for (const CalendarEvent &item : m_model->events())
            if (item.id == id)
                return item;
        return CalendarEvent();
    }

    // The sheet opens from the model's detail event, so the detail event is set first. nullptr
    // comes back when the open sheet is not a detail dialog or is never exposed.
    detail::EventDetailDialog *openDetails(const QString &id)
    {
        m_model->setDetailEvent(windowItem(id));
        auto *sheet = qobject_cast<detail::EventDetailDialog *>(m_views->openSheet());
        if (sheet && !QTest::qWaitForWindowExposed(sheet))
            return nullptr;
        return sheet;
    }

public Q_SLOTS:
    // Stands for the browser.
    void openInBrowser(const QUrl &url) { m_opened.append(url); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        useTestHome(m_home);
        // Pins the default locale, so the ShortFormat dates built in
        // theEditorNotesTheDaysOfItsView match the editor's note.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }

    void init()
    {
        QString error;
        // A failed start leaves m_fake empty, and the error text explains it in the test log.
        m_fake = standin::start(scenario(), &error);
        QVERIFY2(m_fake, qPrintable(error));
        m_store = std::make_unique<platform::MemorySecretStore>();
        // Must be the same refresh token the scenario signs in with, or the refresh below cannot
        // authorise.
        keychaintest::storeRefreshToken(*m_store, QStringLiteral("rt-main"));
        GoogleToken::setSecretStore(m_store.get());
        // Removes the event cache file so that no earlier test's events are carried into this one.
        QFile::remove(*EventStore::fileURL());
        if (auto defaults = sharedDefaults())
            defaults->setValue(SharedKey::hasLaunchedBefore, true);

        MainWindowModel::Services services;
        // The real clock, so dates such as the editor's note are computed from today.
        services.now = [] { return QDateTime::currentDateTimeUtc(); };
        services.reloadTimelines = [] {};
        services.readLocalItems = noLocalItems;
        services.watchLocalCalendars = false;
        m_model = std::make_unique<MainWindowModel>(std::move(services));
        // nettest::run waits for the refresh to finish, and any error fails the setup before a
        // window is built.
        QVERIFY(!nettest::run(m_model->refresh()).error);
        QVERIFY(titlesOf(m_model->events()).contains(QStringLiteral("Dentist")));

        m_window = std::make_unique<QWidget>();
        m_window->resize(700, 800);
        // The views take the window as parent, which owns and deletes them.
        m_views = new WindowViews(*m_model, m_window.get());
        m_window->show();
        // Tests click and type into sheets, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The window, and with it the views that hold a reference to *m_model, goes before the
        // model.
        m_window.reset();
        m_model.reset();
        // Unset before m_store is reset, so GoogleToken is never left pointing at a freed store.
        GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        m_fake.reset();
    }

    // Keyboard only: New opens the sheet with the focus in its title.
    void aNewItemSheetStartsAtItsTitle()
    {
        // Keyboard focus only lands in a sheet of an active window, so activation is waited for
        // before New.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_model->requestNewItem();
        QPointer<EventEditorDialog> editor = qobject_cast<EventEditorDialog *>(m_views->openSheet());
        QVERIFY(editor);
        QTRY_VERIFY(editor->isActiveWindow());
        // The focus starts in the title row with no click, which is the point of this test.
        QCOMPARE(QApplication::focusWidget(), editor->row(EditorRow::title));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Lab"));
        // The typed text reaches the editor's state as its detail.
        QCOMPARE(editor->state().detail(), QStringLiteral("Lab"));
        // Closes the editor unsaved so the next test starts with no sheet.
        editor->reject();
    }

    // New, "Test", Weekly on two weekdays, Save: the sheet stays through the
    // refresh, then the first of the new instances is selected.
    void aNewWeeklyItemIsSelectedWithItsLaterInstances()
    {
        m_model->requestNewItem();
        QPointer<EventEditorDialog> editor = qobject_cast<EventEditorDialog *>(m_views->openSheet());
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        QTest::keyClicks(qobject_cast<QLineEdit *>(editor->row(EditorRow::title)), QStringLiteral("Test"));
        // One step down from the repeat combo's current entry, which the next check expects to be
        // Weekly.
        QTest::keyClick(editor->row(EditorRow::repeat)->findChild<QComboBox *>(), Qt::Key_Down);
        QCOMPARE(editor->state().repeatRule(), RepeatRule::weekly);
        QAbstractButton *second = nullptr;
        // Picks the first weekday not yet checked; clicking it gives the two repeat days checked
        // below.
        for (QAbstractButton *day : editor->weekdayButtons()) {
            if (!day->isChecked() && !second)
                second = day;
        }
        second->click();
        QCOMPARE(editor->state().repeatDays().size(), 2);
        // The default end is the last cached class, five days on; four weeks show the series.
        QCOMPARE(editor->state().repeatUntil(), windowItem(QStringLiteral("musc3")).start.toLocalTime().date());
        // Moves the end four weeks out, so the series has enough instances for the checks that
        // follow.
        editor->row(EditorRow::until)->findChild<QDateEdit *>()->setDate(QDate::currentDate().addDays(28));

        bool shownDuringRefresh = false;
        // Runs on every eventsChanged, so after the save the flag tells whether the editor was
        // still visible at the last change.
        connect(m_model.get(), &MainWindowModel::eventsChanged, this,
                [&] { shownDuringRefresh = editor && editor->isVisible(); });
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        // The QPointer turns null once the editor is deleted, which is how its closing is seen;
        // the wait allows up to 15 s.
        QTRY_VERIFY_WITH_TIMEOUT(!editor, 15000);
        QVERIFY(shownDuringRefresh);
        QVERIFY(!m_views->openSheet());

        QList<CalendarEvent> made;
        for (const CalendarEvent &item : m_model->upcomingEvents()) {
            if (item.title == QLatin1String("Test"))
                made.append(item);
        }
        // Fewer than four would mean the series was not expanded; the count is printed on failure.
        QVERIFY2(made.size() >= 4, qPrintable(QString::number(made.size())));
        // More than 7 days from first to last instance shows that later weeks were created, not
        // just the first one.
        QVERIFY(made.first().start.daysTo(made.last().start) > 7);
        // The selection is the first "Test" item in upcomingEvents order.
        QCOMPARE(m_model->selectedID(), std::optional<QString>(made.first().id));
    }

    // New coursework for a course with a class that day is shown inside the
    // class's row: after Save that row is selected and scrolled into view.
    void aSavedTopicSelectsItsClass_data()
    {
        QTest::addColumn<int>("rule");
        // The rule is stored as an int and turned back into RepeatRule with RepeatRule(rule).
        QTest::newRow("once") << int(RepeatRule::never);
        QTest::newRow("weekly") << int(RepeatRule::weekly);
    }

    void aSavedTopicSelectsItsClass()
    {
        QFETCH(int, rule);
        const CalendarEvent lecture = windowItem(QStringLiteral("musc1"));
        // Sizes the views to the window so the day list gets a scroll range; the next wait depends
        // on it.
        m_views->resize(m_window->size());
        views::EventListView *list = m_views->dayList();
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
        // Scrolled to the bottom, so the later visibility check can only pass if the save scrolls
        // back to the lecture.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());

        // A new-item request at the lecture's own start, with a fresh UUID as its key.
        m_model->setNewItem(NewItemRequest{QUuid::createUuid(), lecture.start});
        QPointer<EventEditorDialog> editor = qobject_cast<EventEditorDialog *>(m_views->openSheet());
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        EditorState &state = editor->state();
        state.setIsCoursework(true);
        state.setCourse(QStringLiteral("MUSC141"));
        state.setKind(CourseworkKind::reading);
        state.setDetail(QStringLiteral("Chapter 5"));
        state.setRepeatRule(RepeatRule(rule));
        // Ends the repeat three weeks after the lecture's date as seen in the system zone, which
        // initMain sets to Europe/Berlin.
        state.setRepeatUntil(lecture.start.toTimeZone(systemZone()).date().addDays(21));
        // Confirms the request's start time was carried into the editor's state.
        QCOMPARE(state.startTime(), lecture.start);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!editor, 15000);

        // The class is selected, not the new coursework item, in both the model and the list.
        QCOMPARE(m_model->selectedID(), std::optional<QString>(lecture.id));
        QCOMPARE(list->selectedID(), std::optional<QString>(lecture.id));
        const views::DayList &rows = list->listModel().list();
        // A negative row means the lecture is missing from the list.
        const int row = rows.rowOf(lecture.id);
        QVERIFY(row >= 0);
        // The saved reading shows up inside the class's row as its only topic task.
        QCOMPARE(titlesOf(rows.rows[row].topicTasks), QStringList{QStringLiteral("MUSC141 Reading: Chapter 5")});
        // The row's rectangle has to fall inside the viewport, so the list must have scrolled back
        // up.
        QTRY_VERIFY_WITH_TIMEOUT(list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0))),
                                 5000);
        if (rule == int(RepeatRule::never)) {
            // Taken for one rule only, after waiting for the scroll animation so the shot shows
            // the row in place.
            QTest::qWait(300); // the scroll's animation
            saveShot(m_views, QStringLiteral("window_saved_topic_selected"));
        }
    }

    // The note under Date names the days of the view the saved item will be
    // shown in: the list from today, the month and week views the fetched
    // days. From New and from a detail sheet's Edit alike.
    void theEditorNotesTheDaysOfItsView_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("fromDetails");
        // Six rows in all: each of the three view modes, opened once from New and once from a
        // detail sheet's Edit.
        for (const bool fromDetails : {false, true}) {
            const char *opener = fromDetails ? "Edit" : "New";
            QTest::addRow("list, %s", opener) << int(TimetableViewMode::List) << fromDetails;
            QTest::addRow("month, %s", opener) << int(TimetableViewMode::Month) << fromDetails;
            QTest::addRow("week, %s", opener) << int(TimetableViewMode::Week) << fromDetails;
        }
    }

    void theEditorNotesTheDaysOfItsView()
    {
        QFETCH(int, mode);
        QFETCH(bool, fromDetails);
        m_model->setViewMode(TimetableViewMode(mode));
        QPointer<EventEditorDialog> editor;
        if (fromDetails) {
            QPointer<detail::EventDetailDialog> sheet = openDetails(QStringLiteral("dentist"));
            QVERIFY(sheet);
            // From the dentist's detail sheet, Edit opens the editor over that sheet.
            buttonNamed(sheet, QStringLiteral("Edit"))->click();
            editor = qobject_cast<EventEditorDialog *>(sheet->editor());
        } else {
            m_model->requestNewItem();
            editor = qobject_cast<EventEditorDialog *>(m_views->openSheet());
        }
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        const QDate today = QDate::currentDate();
        // The calendar views start on the first day of the month before today's: on the 15th of a
        // month this is the 1st of the month before.
        const QDate firstFetched = QDate(today.year(), today.month(), 1).addMonths(-1);
        const QLocale locale;
        // The list note spans today through 123 days ahead, formatted in the default en_US locale
        // set by initTestCase.
        const QString list = QStringLiteral("The list shows %1 to %2 only: this is saved but not shown there.")
                                 .arg(locale.toString(today, QLocale::ShortFormat),
                                      locale.toString(today.addDays(123), QLocale::ShortFormat));
        const QString calendar = QStringLiteral("%1 shows %2 to %3 only: this is saved but not shown there.")
                                     .arg(mode == int(TimetableViewMode::Month) ? "The month view" : "The week view",
                                          locale.toString(firstFetched, QLocale::ShortFormat),
                                          locale.toString(today.addDays(123), QLocale::ShortFormat));
        const bool isList = mode == int(TimetableViewMode::List);
        // Yesterday is before the list's first day but inside the fetched range, so only the list
        // mode shows a note.
        editor->state().setDay(today.addDays(-1));
        QCOMPARE(editor->dateNote()->text(), isList ? list : QString());
        // The day before the first fetched day falls outside every view's range, so each mode
        // shows its own note.
        editor->state().setDay(firstFetched.addDays(-1));
        QCOMPARE(editor->dateNote()->text(), isList ? list : calendar);
        QVERIFY(editor->dateNote()->isVisible());
        editor->reject();
        // Puts the model back in List mode so the next test does not start in another view.
        m_model->setViewMode(TimetableViewMode::List);
    }

    // A detail sheet's Edit opens the editor over it; a save refreshes the
    // window, then both sheets close.
    void editFromTheDetailSheetRefreshesThenClosesBoth()
    {
        QPointer<detail::EventDetailDialog> sheet = openDetails(QStringLiteral("dentist"));
        QVERIFY(sheet);
        QPushButton *edit = buttonNamed(sheet, QStringLiteral("Edit"));
        QVERIFY(edit);
        QVERIFY(edit->isEnabled());

        // Cancelling the editor leaves the sheet as it was.
        edit->click();
        QPointer<EventEditorDialog> editor = qobject_cast<EventEditorDialog *>(sheet->editor());
        QVERIFY(editor);
        // The editor is a child of the detail sheet, not of the main window.
        QCOMPARE(editor->parentWidget(), sheet.data());
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->state().title(), QStringLiteral("Dentist"));
        editor->reject();
        // Waits until the rejected editor is deleted; the sheet has to survive it unchanged.
        QTRY_VERIFY(!editor);
        QVERIFY(sheet && sheet->isVisible());

        buttonNamed(sheet, QStringLiteral("Edit"))->click();
        editor = qobject_cast<EventEditorDialog *>(sheet->editor());
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        QLineEdit *title = qobject_cast<QLineEdit *>(editor->row(EditorRow::title));
        // Selects the whole title so the typed text replaces it.
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Dentist (moved)"));
        saveShot(editor, QStringLiteral("editor_from_detail"));

        bool bothShownDuringRefresh = false;
        connect(m_model.get(), &MainWindowModel::eventsChanged, this, [&] {
            // Records, at each eventsChanged, whether both sheets were still up, so the test can
            // tell they closed only after the refresh.
            bothShownDuringRefresh = editor && editor->isVisible() && sheet && sheet->isVisible();
        });
        QSignalSpy refreshes(m_model.get(), &MainWindowModel::refreshStarted);
        QVERIFY(editor->saveButton()->isEnabled());
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet && !editor, 15000);
        QVERIFY(bothShownDuringRefresh);
        // Exactly one refresh for the whole save.
        QCOMPARE(refreshes.size(), 1);
        QVERIFY(!m_views->openSheet());
        // Closing the sheets also clears the model's detail event.
        QVERIFY(!m_model->detailEvent());
        QCOMPARE(storedEvent(QStringLiteral("dentist")).value("summary").toString(), QStringLiteral("Dentist (moved)"));
        QVERIFY(titlesOf(m_model->events()).contains(QStringLiteral("Dentist (moved)")));
    }

    // The editor cancelled while its save waits on Google, then Done on the
    // sheet under it: the save still ends, reaches the window, and the editor goes.
    void cancelMidSaveThenDone()
    {
        // Stalls the PATCH for this item, so the save is still pending when the editor is
        // cancelled and Done is pressed.
        m_fake->stallRoute("PATCH", QStringLiteral("/calendar/v3/calendars/primary/events/dentist"), 1, 300);
        QPointer<detail::EventDetailDialog> sheet = openDetails(QStringLiteral("dentist"));
        QVERIFY(sheet);
        buttonNamed(sheet, QStringLiteral("Edit"))->click();
        QPointer<EventEditorDialog> editor = qobject_cast<EventEditorDialog *>(sheet->editor());
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        editor->state().setTitle(QStringLiteral("Dentist (later)"));
        QSignalSpy refreshes(m_model.get(), &MainWindowModel::refreshStarted);
        editor->save();
        // Checked right after save(), while the stalled request is still out.
        QVERIFY(editor->state().saving());
        editor->reject();
        // Rejecting hides the editor, but the QPointer check below shows the object lives on until
        // its save ends.
        QVERIFY(!editor->isVisible());
        buttonNamed(sheet, QStringLiteral("Done"))->click();
        QTRY_VERIFY(!sheet);
        QVERIFY(editor); // kept until its save ends
        QTRY_VERIFY_WITH_TIMEOUT(!editor, 15000);
        QCOMPARE(storedEvent(QStringLiteral("dentist")).value("summary").toString(), QStringLiteral("Dentist (later)"));
        QTRY_VERIFY(titlesOf(m_model->events()).contains(QStringLiteral("Dentist (later)")));
        // The stalled save still causes one refresh, and only one.
        QCOMPARE(refreshes.size(), 1);
    }

    // Close Task on coursework: the sheet closes after the refresh, which shows it closed.
    void closeTaskFromTheSheet()
    {
        QPointer<detail::EventDetailDialog> sheet = openDetails(QStringLiteral("quiz"));
        QVERIFY(sheet);
        QPushButton *close = buttonNamed(sheet, QStringLiteral("Close Task"));
        QVERIFY(close && close->isEnabled());
        close->click();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet, 15000);
        QVERIFY(!m_views->openSheet());
        // Closing the task puts a check mark in front of the stored summary.
        QCOMPARE(storedEvent(QStringLiteral("quiz")).value("summary").toString(),
                 QStringLiteral("✓ COMP2310 Quiz: Week 3"));
        const CalendarEvent closed = windowItem(QStringLiteral("quiz"));
        QCOMPARE(closed.id, QStringLiteral("quiz"));
        // The refreshed model keeps the same id and marks the item completed.
        QVERIFY(closed.isCompleted());
    }

    // Open hands the item's Google link, on the signed-in account, to the browser.
    void openHandsTheLinkWithTheAccount()
    {
        // Sends https links to openInBrowser by slot name instead of a real browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openInBrowser");
        m_opened.clear();
        QPointer<detail::EventDetailDialog> sheet = openDetails(QStringLiteral("dentist"));
        QVERIFY(sheet);
        buttonNamed(sheet, QStringLiteral("Open in Google Calendar"))->click();
        // Unregistered at once, so no later test's https link lands here.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(m_opened.size(), 1);
        // The link carries the signed-in account in its authuser query item.
        QCOMPARE(QUrlQuery(m_opened.first()).queryItemValue(QStringLiteral("authuser")),
                 QStringLiteral("alex@example.edu"));
        // Opening the link leaves the detail sheet open.
        QVERIFY(sheet->isVisible());
    }

    // Done while a confirmed delete waits on Google: the sheet goes at once,
    // the delete still ends and refreshes the window.
    void doneDuringAStalledDelete()
    {
        // Stalls the DELETE, so the delete is still working when Done is clicked.
        m_fake->stallRoute("DELETE", QStringLiteral("/calendar/v3/calendars/primary/events/dentist"), 1, 300);
        QPointer<detail::EventDetailDialog> sheet = openDetails(QStringLiteral("dentist"));
        QVERIFY(sheet);
        buttonNamed(sheet, QStringLiteral("Delete"))->click();
        QMessageBox *confirm = nullptr;
        // Polls until the confirmation box exists as a child of the sheet and is shown.
        QTRY_VERIFY((confirm = sheet->findChild<QMessageBox *>()) && confirm->isVisible());
        QCOMPARE(confirm->text(), QStringLiteral("Delete “Dentist”?"));
        QSignalSpy refreshes(m_model.get(), &MainWindowModel::refreshStarted);
        for (QAbstractButton *button : confirm->buttons())
            if (confirm->buttonRole(button) == QMessageBox::DestructiveRole)
                button->click();
        // The delete is still in flight when Done is pressed.
        QVERIFY(sheet->runner().working());
        buttonNamed(sheet, QStringLiteral("Done"))->click();
        QTRY_VERIFY(!sheet);
        QVERIFY(!m_views->openSheet());
        // The window only loses the item once the stalled delete has finished and the refresh has
        // run.
        QTRY_VERIFY_WITH_TIMEOUT(!titlesOf(m_model->events()).contains(QStringLiteral("Dentist")), 15000);
        QCOMPARE(refreshes.size(), 1);
    }

    // Settings holds the course list; editing a course's code there opens the
    // rename sheet once the edit sheet has gone, and its rename reaches
    // Google and refreshes the window once.
    void aCourseRenameFromSettingsRefreshesTheWindowOnce()
    {
        const Course music{QUuid::createUuid(), QStringLiteral("MUSC141"), QStringLiteral("Ethnomusicology")};
        // The list holds only this course (the editor may have seeded one from the cache).
        const QList<Course> seeded = CourseStore::shared().courses();
        // Removes every stored course so the section lists only the course added next.
        for (const Course &course : seeded)
            CourseStore::shared().remove(course);
        CourseStore::shared().upsert(music);
        hostCoursesInSettings();
        auto *settings = settings::createSettingsWindow(true);
        // Tracks the settings window, so the final delete is a no-op if it is already gone.
        QPointer<QWidget> guard(settings);
        settings->show();
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        auto *section = settings->findChild<CoursesSection *>();
        QVERIFY(section);
        QVERIFY(section->isVisible());
        QCOMPARE(section->rows().size(), 1);
        QWidget *musicRow = section->rows().first();
        QCOMPARE(musicRow->findChild<QLabel *>()->text(), QStringLiteral("MUSC141"));
        saveShot(settings, QStringLiteral("settings_with_courses"));

        // The row's tool button with object name "edit" opens the course edit sheet.
        musicRow->findChild<QToolButton *>(QStringLiteral("edit"))->click();
        CourseEditDialog *edit = nullptr;
        QTRY_VERIFY((edit = settings->findChild<CourseEditDialog *>()) && edit->isVisible());
        edit->codeField()->selectAll();
        // Typed with a space; the stored summaries checked below read "MUSC142", without it.
        QTest::keyClicks(edit->codeField(), QStringLiteral("MUSC 142"));
        QVERIFY(edit->willOfferRename());
        // The rename sheet must not be open while the edit sheet is still up.
        QVERIFY(!settings->findChild<CourseRenameDialog *>());
        QSignalSpy refreshes(m_model.get(), &MainWindowModel::refreshStarted);
        edit->saveButton()->click();

        CourseRenameDialog *rename = nullptr;
        QTRY_VERIFY((rename = settings->findChild<CourseRenameDialog *>()) && rename->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(rename->phase(), CourseRenameDialog::Phase::ready, 10000);
        // Three scenario items carry MUSC141: two lectures and the lab.
        QCOMPARE(rename->primaryButton()->text(), QStringLiteral("Rename 3"));
        saveShot(rename, QStringLiteral("settings_rename_sheet"));
        // Preparing the rename does not refresh the window; only the rename itself does.
        QCOMPARE(refreshes.size(), 0);
        rename->primaryButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(rename->phase(), CourseRenameDialog::Phase::done, 10000);
        QCOMPARE(rename->bodyText(), QStringLiteral("Renamed 3 events."));
        QCOMPARE(storedEvent(QStringLiteral("musc3")).value("summary").toString(), QStringLiteral("MUSC142 Lab"));

        QTRY_VERIFY_WITH_TIMEOUT(titlesOf(m_model->events()).contains(QStringLiteral("MUSC142 Lab")), 10000);
        // Joins every title so that no event anywhere still contains the old code.
        QVERIFY(!titlesOf(m_model->events()).join(u'|').contains(QStringLiteral("MUSC141")));
        // A short wait so that a late second refresh would also be counted.
        QTest::qWait(100);
        QCOMPARE(refreshes.size(), 1);
        rename->primaryButton()->click();
        delete guard.data();
    }
};

// QTEST_MAIN calls initMain before it creates the application, then runs every private slot in the
// class.
QTEST_MAIN(TestWindowSheets)
#include "test_window_sheets.moc"
