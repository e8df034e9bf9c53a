/*
 * Checks the item and day context menus in two ways. itemMenuEntries returns MenuEntry values that
 * describe turns into one string per entry, to compare with each data row. makeItemMenu and
 * makeDayMenu build real QMenu objects whose actions are triggered, clicked or drawn, to check
 * that they reach the callbacks in CalendarItemActions. Rows vary the item (own event, coursework,
 * all-day task, Google Task with or without its IDs, another or a local calendar) against the
 * canChange and canMoveTasks flags. initMain fixes the time zone before the application starts.
 */
#include "common/TestEnvironment.h"

#include "ViewFixtures.h"

#include "Vandrel/main/views/ItemMenus.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

using namespace vandrel;
using namespace vandrel::views;
using namespace view_fixtures;

// Lets CalendarEvent be a QTest data column read back by QFETCH.
Q_DECLARE_METATYPE(vandrel::CalendarEvent)

namespace {

// Shared start instant for the test items; entriesCallTheActions expects New… to pass exactly this
// value back.
const QDateTime nine = at(2026, 3, 10, 9, 0);

// A menu written as one line per entry: "---" for a divider, "[text]" for a
// section header, "(text)" for a disabled entry, "text" for an action.
QStringList describe(const QList<MenuEntry> &entries)
{
    QStringList lines;
    for (const MenuEntry &e : entries) {
        // Each kind maps to one line; a kind not listed here would add no line, so the comparison
        // would fail on length.
        switch (e.kind) {
        case MenuEntry::Kind::Divider: lines << QStringLiteral("---"); break;
        case MenuEntry::Kind::Section: lines << u'[' + e.text + u']'; break;
        case MenuEntry::Kind::Disabled: lines << u'(' + e.text + u')'; break;
        case MenuEntry::Kind::Action: lines << e.text; break;
        }
    }
    return lines;
}

// Sets only the two permission flags; the callbacks keep what CalendarItemActions gives them by
// default, and tests that trigger actions fill them in.
CalendarItemActions flags(bool canChange, bool canMoveTasks)
{
    CalendarItemActions a;
    a.canChange = canChange;
    a.canMoveTasks = canMoveTasks;
    return a;
}

// Without IDs the task has no taskListID or apiTaskID; the "Google Task without its list" row
// expects such an item to get the read-only line for another calendar and no Convert.
CalendarEvent googleTask(bool withIDs)
{
    CalendarEvent e = timed(QStringLiteral("gt"), QStringLiteral("Read ch. 4"), nine, 0, std::nullopt);
    e.googleTask = true;
    if (withIDs) {
        e.taskListID = QStringLiteral("list1");
        e.apiTaskID = QStringLiteral("task1");
    }
    return e;
}

// Returns the first top-level action whose text matches exactly, or nullptr; the text has none of
// the brackets describe adds, and submenus are not searched.
QAction *actionNamed(const QMenu &menu, const QString &text)
{
    for (QAction *a : menu.actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

} // namespace

// Each private slot runs as one test; a slot ending in _data supplies the rows for the slot of the
// same name.
class TestMenus : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private slots:
    // In these rows New Event… appears only when canChange is true, and Convert only when both
    // flags are true and the task has its IDs. When Convert is offered, the Google Task
    // explanation is a section header; otherwise it is a disabled line.
    void itemMenu_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<bool>("canChange");
        QTest::addColumn<bool>("canMoveTasks");
        QTest::addColumn<QStringList>("entries");

        const QString edit = QStringLiteral("Edit…");
        const QString remove = QStringLiteral("Delete…");
        const QString add = QStringLiteral("New Event or Coursework…");
        const QString sep = QStringLiteral("---");
        // Both strings carry the same words; describe wraps a Section in brackets and a Disabled
        // entry in parentheses, so the expected string tells which kind must be produced.
        const QString section = QStringLiteral("[Google Task — can't be edited here]");
        const QString header = QStringLiteral("(Google Task — can't be edited here)");
        const QString convert = QStringLiteral("Convert to Coursework");

        const CalendarEvent own = timed(QStringLiteral("o"), QStringLiteral("Meeting"), nine, 60, std::nullopt);
        CalendarEvent doneCoursework = coursework(QStringLiteral("c"), QStringLiteral("Essay"), nine);
        doneCoursework.completed = true;
        const CalendarEvent openAllDay = allDay(QStringLiteral("a"), QStringLiteral("Reading"), QDate(2026, 3, 10), 1,
                                                std::nullopt);
        CalendarEvent local = timed(QStringLiteral("l"), QStringLiteral("Dentist"), nine, 30, QStringLiteral("Home"));
        local.appleCalendar = true;

        // A plain timed item gets no done toggle; the two rows below add one after Edit, Reopen
        // Task for the completed coursework and Close Task for the open all-day item.
        QTest::newRow("own busy item") << own << true << true << QStringList{edit, sep, remove, sep, add};
        QTest::newRow("own completed coursework")
            << doneCoursework << true << true
            << QStringList{edit, QStringLiteral("Reopen Task"), sep, remove, sep, add};
        QTest::newRow("own one-day all-day task")
            << openAllDay << true << true << QStringList{edit, QStringLiteral("Close Task"), sep, remove, sep, add};
        QTest::newRow("Google Task, both scopes") << googleTask(true) << true << true
                                                  << QStringList{section, convert, sep, add};
        QTest::newRow("Google Task, tasks scope refused") << googleTask(true) << true << false
                                                          << QStringList{header, sep, add};
        QTest::newRow("Google Task, calendar scope refused") << googleTask(true) << false << true
                                                             << QStringList{header};
        QTest::newRow("Google Task, both refused") << googleTask(true) << false << false << QStringList{header};
        QTest::newRow("Google Task without its list")
            << googleTask(false) << true << true
            << QStringList{QStringLiteral("(From another calendar — read-only)"), sep, add};
        // The calendar name given as the last argument shows up in the read-only line as "From
        // Choir".
        QTest::newRow("another Google calendar")
            << timed(QStringLiteral("ch"), QStringLiteral("Rehearsal"), nine, 60, QStringLiteral("Choir")) << true << true
            << QStringList{QStringLiteral("(From Choir — read-only)"), sep, add};
        QTest::newRow("local calendar") << local << true << true
                                        << QStringList{QStringLiteral("(Calendar on this computer — read-only)"), sep, add};
        // Signed out, an own item produces no entries at all, while the local item below still
        // keeps its read-only line.
        QTest::newRow("own item, signed out") << own << false << true << QStringList{};
        QTest::newRow("local calendar, signed out")
            << local << false << false << QStringList{QStringLiteral("(Calendar on this computer — read-only)")};
    }

    // Besides order and kinds, checks that only Delete… is marked destructive and that Convert
    // carries its help text.
    void itemMenu()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(bool, canChange);
        QFETCH(bool, canMoveTasks);
        QFETCH(QStringList, entries);
        const QList<MenuEntry> menu = itemMenuEntries(flags(canChange, canMoveTasks), item);
        QCOMPARE(describe(menu), entries);
        for (const MenuEntry &e : menu) {
            // Compares two bools, so dividers and headers must also have destructive false.
            QCOMPARE(e.destructive, e.text == QStringLiteral("Delete…"));
            if (e.text == QLatin1String("Convert to Coursework"))
                QCOMPARE(e.help, QStringLiteral("It's a Google Task — converting lets you edit it here."));
        }
    }

    // The menu as drawn keeps the line that says why a task cannot be
    // changed, with or without Convert under it.
    void aGoogleTaskMenuShowsItsHeader_data()
    {
        QTest::addColumn<bool>("canChange");
        QTest::addColumn<bool>("canMoveTasks");
        QTest::newRow("both scopes") << true << true;
        QTest::newRow("tasks scope refused") << true << false;
        QTest::newRow("calendar scope refused") << false << true;
        QTest::newRow("both refused") << false << false;
    }

    // Pops up a real menu and waits until it is exposed so actionGeometry reflects its layout; a
    // non-empty rect means the header line is actually drawn. A QMenu section is a separator
    // action carrying text, hence isSeparator as the alternative to being disabled.
    void aGoogleTaskMenuShowsItsHeader()
    {
        QFETCH(bool, canChange);
        QFETCH(bool, canMoveTasks);
        std::unique_ptr<QMenu> menu(makeItemMenu(flags(canChange, canMoveTasks), googleTask(true), nullptr));
        menu->popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        QAction *header = actionNamed(*menu, QStringLiteral("Google Task — can't be edited here"));
        QVERIFY(header);
        QVERIFY(!menu->actionGeometry(header).isEmpty());
        QVERIFY(!header->isEnabled() || header->isSeparator());
        menu->close();
    }

    // Entries call the window's callbacks with the item as it was shown.
    void entriesCallTheActions()
    {
        // The callbacks capture calls and newDays by reference; the menus are declared after these
        // lists, so they are destroyed first and the lists outlive every action.
        CalendarItemActions actions = flags(true, true);
        QStringList calls;
        QList<QDateTime> newDays;
        actions.newItem = [&](const QDateTime &d) { newDays << d; };
        actions.edit = [&](const CalendarEvent &e) { calls << QStringLiteral("edit ") + e.title; };
        actions.remove = [&](const CalendarEvent &e) { calls << QStringLiteral("delete ") + e.title; };
        actions.toggleDone = [&](const CalendarEvent &e) { calls << QStringLiteral("done ") + e.title; };
        actions.moveToCalendar = [&](const CalendarEvent &e) { calls << QStringLiteral("move ") + e.title; };

        CalendarEvent item = coursework(QStringLiteral("c"), QStringLiteral("Essay"), nine);
        // The end is set apart from the start so the New… check below can tell which of the two is
        // passed.
        item.end = at(2026, 3, 10, 10, 15);
        std::unique_ptr<QMenu> menu(makeItemMenu(actions, item, nullptr));
        item.title = QStringLiteral("changed after the menu was built");
        // Triggers every non-separator action in menu order; the expected edit, done, delete order
        // follows the menu, and New… records into newDays instead of calls.
        for (QAction *a : menu->actions()) {
            if (!a->isSeparator())
                a->trigger();
        }
        QCOMPARE(calls, (QStringList{QStringLiteral("edit Essay"), QStringLiteral("done Essay"),
                                     QStringLiteral("delete Essay")}));
        // "New…" gets the item's start instant, not its day.
        QCOMPARE(newDays, QList<QDateTime>{nine});

        // Only the enabled Convert entry is triggered, and it must reach moveToCalendar;
        // calls.last() looks only at the newest record.
        std::unique_ptr<QMenu> convert(makeItemMenu(actions, googleTask(true), nullptr));
        for (QAction *a : convert->actions()) {
            if (a->isEnabled() && !a->isSeparator() && a->text() == QLatin1String("Convert to Coursework"))
                a->trigger();
        }
        QCOMPARE(calls.last(), QStringLiteral("move Read ch. 4"));
    }

    // The two-line entry is a widget in the menu; a click on it still converts.
    void clickOnTheConvertEntry()
    {
        // Counts moveToCalendar calls, since only whether the click reached it matters.
        CalendarItemActions actions = flags(true, true);
        int moved = 0;
        actions.moveToCalendar = [&](const CalendarEvent &) { ++moved; };
        std::unique_ptr<QMenu> menu(makeItemMenu(actions, googleTask(true), nullptr));
        menu->popup(QPoint(100, 100));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
        QAction *convert = actionNamed(*menu, QStringLiteral("Convert to Coursework"));
        QVERIFY(convert);
        // The click goes to the child widget under the entry's centre, with the point mapped into
        // that widget, or to the menu itself if none is there.
        const QPoint centre = menu->actionGeometry(convert).center();
        QTest::mouseMove(menu.get(), centre);
        QTest::mouseClick(menu->childAt(centre) ? menu->childAt(centre) : menu.get(), Qt::LeftButton, {},
                          menu->childAt(centre) ? menu->childAt(centre)->mapFrom(menu.get(), centre) : centre);
        // Keeps processing events until the count reaches 1 or the wait times out.
        QTRY_COMPARE(moved, 1);
    }

    // Saves three menus as images without showing them; adjustSize gives each its natural size
    // first. The second shot passes canChange false to capture the read-only Google Task form.
    void screenshot()
    {
        CalendarEvent own = coursework(QStringLiteral("c"), QStringLiteral("Essay"), nine);
        const struct {
            QString name;
            CalendarEvent item;
            bool canChange;
        } shots[] = {{QStringLiteral("menu-google-task.png"), googleTask(true), true},
                     {QStringLiteral("menu-google-task-read-only.png"), googleTask(true), false},
                     {QStringLiteral("menu-coursework.png"), own, true}};
        for (const auto &[name, item, canChange] : shots) {
            std::unique_ptr<QMenu> menu(makeItemMenu(flags(canChange, true), item, nullptr));
            menu->adjustSize();
            QVERIFY(menu->grab().save(screenshotPath(name)));
        }
    }

    void dayMenu()
    {
        // The day menu holds one entry, New Event or Coursework….
        QCOMPARE(describe(dayMenuEntries()), QStringList{QStringLiteral("New Event or Coursework…")});
        CalendarItemActions actions; // the menu itself does not look at canChange
        QList<QDateTime> days;
        // Triggering it must pass back the given QDateTime, the day's start, unchanged.
        actions.newItem = [&](const QDateTime &d) { days << d; };
        const QDateTime day = QDate(2026, 3, 12).startOfDay();
        std::unique_ptr<QMenu> menu(makeDayMenu(actions, day, nullptr));
        menu->actions().first()->trigger();
        QCOMPARE(days, QList<QDateTime>{day});
    }
};

QTEST_MAIN(TestMenus)
#include "test_menus.moc"
