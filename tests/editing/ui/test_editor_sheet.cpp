/*
 * Qt Test cases that drive the event editor sheet, EventEditorDialog, much as a student would, and
 * check what it shows and what it sends. Most cases build a dialog over an EditorState made for a
 * fixed Monday in Berlin, then act on it through keys, mouse clicks, accessibility actions or
 * direct state setters. After that they check the state, the widgets, or the JSON bodies that
 * m_google recorded for POST and PATCH requests. A save's completion runs through a Completion
 * record and a coroutine that waits 50 ms before recording the id, so tests can see whether the
 * sheet stayed open during that wait. init gives each case and data row a fresh m_google, and
 * cleanup puts the default locale back to en_GB, so no row's locale or requests reach the next.
 * Some rows also write screenshots into SCREENSHOT_DIR.
 */
#include "common/FittingArea.h"
#include "common/TestEnvironment.h"

#include "../EditingTestSupport.h"
#include "common/ZoneScope.h"

#include "Vandrel/data/changes/CalendarServiceSend.h"
#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/WindowFit.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/editing/EditorState.h"
#include "Vandrel/editing/ui/ColourSwatches.h"
#include "Vandrel/editing/ui/EditorFields.h"
#include "Vandrel/editing/ui/EventEditorDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTimer>

#include <chrono>
#include <memory>

using namespace vandrel;
using namespace std::chrono_literals;
using Row = EditorRow;

// Registers ShownDays with the metatype system so it can be a column type in the data tables
// below; QFETCH and addColumn need that.
Q_DECLARE_METATYPE(vandrel::ShownDays)

namespace {

// Every expected time and date is read in this zone, and initMain sets the process to the same
// zone name, so system-zone code and this constant agree.
const QTimeZone berlin("Europe/Berlin");
// A Monday, the day every new item of these tests is made for.
const QDate baseDay(2026, 3, 2);
// The clock that new items are made with: 10:00 in Berlin on Sunday 1 March, the day before
// baseDay, so baseDay lies in the future. ShownDays::list of its date is the range from 3/1/26
// that the note tests use.
const QDateTime fixedNow = atLocalTime(QDate(2026, 3, 1), 10, 0, 0, berlin);

// A create-state for baseDay with no save yet. The events passed in are the calendar items the
// state draws on: classes for the course picker, and the last class as Until's starting value in
// the screenshots.
std::unique_ptr<EditorState> newItem(QList<CalendarEvent> events = {})
{
    return EditorState::forCreate(baseDay, fixedNow, berlin, std::move(events));
}

// A one-day all-day item with id "dentist" on baseDay; the edit sheets open over it, and its id
// builds the PATCH route that is made to fail in the screenshots.
CalendarEvent primaryItem()
{
    return editingtest::allDayItem(QStringLiteral("dentist"), QStringLiteral("Dentist"), berlin, baseDay, 1);
}

// What the opener's completion saw.
struct Completion {
    // Ids handed to the completion, appended only after its wait, so a size of 1 means one
    // completion ran to its end.
    QStringList saved;
    // A QPointer, so it reads null rather than dangling once the dialog is deleted.
    QPointer<QDialog> dialog;
    // Set after the 50 ms wait: true only if the sheet was still on screen while its completion
    // was running.
    bool shownDuringRefresh = false;
};

// Stands for the main window's refresh: a short wait, while the sheet must stay.
QCoro::Task<> refreshThenRecord(std::shared_ptr<Completion> completion, QString id)
{
    // Suspends without blocking the event loop; the sheet's own save finishes and its signals run
    // during this time.
    co_await QCoro::sleepFor(50ms);
    // Sampled after the wait, not before: a sheet that closed as soon as the request returned
    // would read false here.
    completion->shownDuringRefresh = completion->dialog && completion->dialog->isVisible();
    completion->saved.append(id);
}

// Builds the OnSaved callback the dialog calls with the saved id; the lambda captures its own copy
// of the shared_ptr, so every copy of the callback keeps the record alive.
OnSaved recordIn(std::shared_ptr<Completion> completion)
{
    return [completion](QString id) { return refreshThenRecord(completion, std::move(id)); };
}

// Writes a picture of the widget as it is drawn now; mkpath succeeds when the folder already
// exists, and a failed write fails the running test.
void saveShot(QWidget &widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    QVERIFY(widget.grab().save(QStringLiteral(SCREENSHOT_DIR "/") + name));
}

// Where a click lands in a date or time field's text, right after the
// character at `position`.
QPoint afterCharacter(QAbstractSpinBox *field, int position)
{
    auto *edit = field->findChild<QLineEdit *>();
    const int saved = edit->cursorPosition();
    edit->setCursorPosition(position);
    // The input-method cursor rectangle is in the line edit's own coordinates, which is what
    // QTest::mouseClick on that line edit expects.
    const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    edit->setCursorPosition(saved);
    return at;
}

// Where a click lands inside the `index`th part of a date field's text,
// just after its first character.
QPoint partPosition(QDateEdit *field, int index)
{
    // Only '/' counts as a separator, so this fits the M/d/yy fields of the en_US rows.
    const QString text = field->findChild<QLineEdit *>()->text();
    int start = 0;
    // Each pass moves start past the next '/'. For "3/2/26" and index 2, start goes 0 → 2 → 4, and
    // the click lands after character 5, inside "26"; index 0 leaves start at 0 and clicks after
    // the "3".
    for (int i = 0; i < index; ++i)
        start = int(text.indexOf(u'/', start)) + 1;
    return afterCharacter(field, start + 1);
}

// A screen with room for the tallest sheet.
const QRect roomyScreen(0, 0, 1920, 1050);

// The route new items are posted to; the tests make it stall or fail, and the edit route for one
// item is this path plus "/" and the item's id.
const QString eventsPath = QStringLiteral("/calendar/v3/calendars/primary/events");

} // namespace

// Each private slot is one test case, and each *_data slot fills the table that its case with the
// same name reads through QFETCH. Cases that save go through m_google and wait, up to 10 s, for
// the completion or a request to appear. Cases that don't save pass an empty OnSaved.
class TestEditorSheet : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_GB.UTF-8"); }

private:
    // The calendar server the sheet talks to: load seeds its events and fails the test through
    // QVERIFY when it reports false; requests(method) returns the recorded requests with their
    // bodies; event(id) reads what is stored; fake() makes routes stall or fail.
    std::unique_ptr<editingtest::StandIn> m_google;

    // A new item's sheet over an empty calendar of the stand-in, in `locale`;
    // what it saves is recorded in `completion`.
    std::unique_ptr<EventEditorDialog> sheetSaving(const std::shared_ptr<Completion> &completion,
                                                   const QString &locale = QStringLiteral("en_US"))
    {
        // With no server to save to there is no sheet; a null return makes the caller's
        // QVERIFY(sheet) fail instead of dereferencing it.
        if (!m_google->load({}))
            return nullptr;
        // Set before the dialog is built, so its date and time fields take this locale's formats,
        // such as M/d/yy for en_US.
        QLocale::setDefault(QLocale(locale));
        auto dialog = std::make_unique<EventEditorDialog>(newItem(), recordIn(completion));
        // Lets the completion check the sheet's visibility after its wait; without it,
        // shownDuringRefresh stays false.
        completion->dialog = dialog.get();
        return dialog;
    }

private Q_SLOTS:
    // en_GB here and in cleanup is the locale that cases assume unless they set one, for example a
    // Monday-first week in lastWeekdayUntickedDisablesSave.
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("en_GB"))); }
    // QTest calls init before each data row as well, so requests recorded in one row never count
    // in the next.
    void init() { m_google = std::make_unique<editingtest::StandIn>(); }
    void cleanup()
    {
        // Undoes the en_US or other locale a case set, since QLocale::setDefault lasts for the
        // whole process.
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        m_google.reset();
    }

    // setup names one change to a fresh state; shown and hidden are rows that must or must not
    // appear; prompt is the Details field's placeholder; height is the sheet's expected height,
    // 790 once it repeats weekly and 700 otherwise.
    void rowsFollowTheState_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QList<Row>>("shown");
        QTest::addColumn<QList<Row>>("hidden");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("height");
        QTest::newRow("editing") << "edit"
                                 << QList<Row>{Row::type, Row::title, Row::date, Row::allDay, Row::location,
                                               Row::notes, Row::colours}
                                 << QList<Row>{Row::course, Row::kind, Row::details, Row::repeat, Row::error}
                                 << "Details" << 700;
        QTest::newRow("new event") << "event" << QList<Row>{Row::title, Row::repeat}
                                   << QList<Row>{Row::course, Row::weekdays, Row::until} << "Details" << 700;
        QTest::newRow("new coursework") << "coursework" << QList<Row>{Row::course, Row::kind, Row::details}
                                        << QList<Row>{Row::title} << "Details" << 700;
        QTest::newRow("assignment") << "assignment" << QList<Row>{Row::details} << QList<Row>{} << "Number and topic"
                                    << 700;
        QTest::newRow("reading") << "reading" << QList<Row>{Row::details} << QList<Row>{}
                                 << "Chapter, pages or topic" << 700;
        QTest::newRow("all day") << "allday" << QList<Row>{Row::date, Row::allDay}
                                 << QList<Row>{Row::starts, Row::ends} << "Details" << 700;
        QTest::newRow("weekly") << "weekly" << QList<Row>{Row::repeat, Row::weekdays, Row::until} << QList<Row>{}
                                << "Details" << 790;
        QTest::newRow("failed save") << "error" << QList<Row>{Row::error} << QList<Row>{} << "Details" << 700;
    }

    // The sheet's rows are checked against visibleRows(state) as a whole, then against the row
    // lists, which pin down particular rows on their own.
    void rowsFollowTheState()
    {
        QFETCH(QString, setup);
        QFETCH(QList<Row>, shown);
        QFETCH(QList<Row>, hidden);
        QFETCH(QString, prompt);
        QFETCH(int, height);
        // A screen tall enough that the heights compared below are the sheet's own and not a fit
        // to the screen.
        const ScopedFittingArea roomy(roomyScreen);
        // Only "edit" opens over an existing item; every other setup starts from a new item.
        EventEditorDialog dialog(setup == u"edit" ? EditorState::forEdit(primaryItem(), berlin, {}) : newItem(), {});
        EditorState &state = dialog.state();
        // Coursework goes on for "coursework", "assignment" and "reading", and off for "allday",
        // "weekly" and "error"; "edit" and "event" keep the state as it was made. For example,
        // "reading" sets coursework and then the reading kind.
        if (setup != u"edit" && setup != u"event")
            state.setIsCoursework(setup != u"allday" && setup != u"weekly" && setup != u"error");
        if (setup == u"assignment")
            state.setKind(CourseworkKind::assignment);
        if (setup == u"reading")
            state.setKind(CourseworkKind::reading);
        if (setup == u"allday")
            state.setAllDay(true);
        if (setup == u"weekly")
            state.setRepeatRule(RepeatRule::weekly);
        if (setup == u"error")
            state.setError(QStringLiteral("Couldn't save."));
        QCOMPARE(dialog.shownRows(), visibleRows(state));
        for (Row row : shown)
            QVERIFY2(dialog.shownRows().contains(row), qPrintable(QString::number(int(row))));
        for (Row row : hidden)
            QVERIFY2(!dialog.shownRows().contains(row), qPrintable(QString::number(int(row))));
        QCOMPARE(dialog.detailsField()->placeholderText(), prompt);
        // Height and width are fixed for a roomy screen: 500 wide, and 700 or 790 high, depending
        // on the repeat.
        QCOMPARE(dialog.height(), height);
        QCOMPARE(dialog.width(), 500);
    }

    // An Until three days before the item's day is pulled up to the day itself, in the state and
    // in the field alike.
    void untilIsNotBeforeTheDay()
    {
        EventEditorDialog dialog(newItem(), {});
        // Weekly repeat is needed for the Until row to hold a date field.
        dialog.state().setRepeatRule(RepeatRule::weekly);
        auto *until = qobject_cast<QDateEdit *>(dialog.row(Row::until)->findChild<QDateEdit *>());
        QVERIFY(until);
        until->setDate(baseDay.addDays(-3));
        QCOMPARE(dialog.state().repeatUntil(), baseDay);
        QCOMPARE(until->date(), baseDay);
    }

    // The sheet opens with the focus in the item's name, so what the student
    // types first lands there (over an edited title, as when tabbing in).
    void theTitleHasTheFocusAtOpen_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("new") << false;
        QTest::newRow("edit") << true;
    }

    // For a new item, the Title row feeds detail(); for an edited one it feeds title(). The
    // leading space shows that nothing was selected away or trimmed.
    void theTitleHasTheFocusAtOpen()
    {
        QFETCH(bool, editing);
        EventEditorDialog dialog(editing ? EditorState::forEdit(primaryItem(), berlin, {}) : newItem(), {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The Title row widget itself must hold the focus, not a child of it.
        QCOMPARE(QApplication::focusWidget(), dialog.row(Row::title));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" lab"));
        const EditorState &state = dialog.state();
        QCOMPARE(editing ? state.title() : state.detail(), QStringLiteral(" lab"));
    }

    // Dates typed into Date and Until (en_US, M/d/yy) count once the field
    // is left: over the whole text, into one part selected or clicked,
    // after Shift+Tab, through a part that is out of range on the way. The
    // dates on the way leave the editor alone.
    void typedDates_data()
    {
        // how is "whole" (all text selected), "select N" (part N selected), "click N" (a click
        // inside part N), or "backtab" (Shift+Tab into the field from the next control). The "a
        // month short of the day" row types 2 over January in 1/31/27; February 2027 has 28 days,
        // so the date becomes 2/28/27.
        QTest::addColumn<Row>("row");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("how"); // whole, select or click a part (0 1 2), backtab
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("typed");
        QTest::newRow("date, whole") << Row::date << baseDay << "whole" << "1/5/27" << QDate(2027, 1, 5);
        QTest::newRow("date, whole, full parts") << Row::date << baseDay << "whole" << "12/25/26" << QDate(2026, 12, 25);
        QTest::newRow("date, the day") << Row::date << baseDay << "select 1" << "15" << QDate(2026, 3, 15);
        QTest::newRow("date, the year") << Row::date << baseDay << "select 2" << "27" << QDate(2027, 3, 2);
        QTest::newRow("date, a month short of the day") << Row::date << QDate(2027, 1, 31) << "select 0" << "2"
                                                        << QDate(2027, 2, 28);
        QTest::newRow("date, a click on the year") << Row::date << baseDay << "click 2" << "27" << QDate(2027, 3, 2);
        QTest::newRow("date, a click on the day") << Row::date << baseDay << "click 1" << "15" << QDate(2026, 3, 15);
        QTest::newRow("date, a click on the month") << Row::date << baseDay << "click 0" << "12" << QDate(2026, 12, 2);
        QTest::newRow("date, a click on the month, a whole date")
            << Row::date << baseDay << "click 0" << "7/4/27" << QDate(2027, 7, 4);
        QTest::newRow("date, Feb 29 typed whole over a common year")
            << Row::date << QDate(2027, 3, 2) << "whole" << "2/29/28" << QDate(2028, 2, 29);
        QTest::newRow("date, Feb 29 after a click, over a common year")
            << Row::date << QDate(2027, 3, 2) << "click 0" << "2/29/28" << QDate(2028, 2, 29);
        QTest::newRow("date, Feb 29 that the year lacks") << Row::date << QDate(2027, 3, 2) << "whole" << "2/29/27"
                                                          << QDate(2027, 2, 28);
        QTest::newRow("date, Shift+Tab then a whole date") << Row::date << baseDay << "backtab" << "2/28/27"
                                                           << QDate(2027, 2, 28);
        QTest::newRow("until, whole") << Row::until << baseDay << "whole" << "1/5/27" << QDate(2027, 1, 5);
        QTest::newRow("until, a month first before the day")
            << Row::until << baseDay << "select 0" << "12" << QDate(2026, 12, 2);
        // Until starts at baseDay plus three months, 6/2/26, so typing 27 over its year gives
        // 6/2/27 and a day of 9 gives 6/9/26.
        QTest::newRow("until, the year") << Row::until << baseDay << "select 2" << "27" << QDate(2027, 6, 2);
        QTest::newRow("until, the day") << Row::until << baseDay << "select 1" << "9" << QDate(2026, 6, 9);
        QTest::newRow("until, a click on the year") << Row::until << baseDay << "click 2" << "27" << QDate(2027, 6, 2);
        QTest::newRow("until, a click on the day") << Row::until << baseDay << "click 1" << "9" << QDate(2026, 6, 9);
        QTest::newRow("until, Shift+Tab then a whole date") << Row::until << baseDay << "backtab" << "2/29/28"
                                                            << QDate(2028, 2, 29);
        // An Until typed before the item's day is pulled up to that day once the field is left.
        QTest::newRow("until before the day") << Row::until << baseDay << "whole" << "2/1/26" << baseDay;
    }

    void typedDates()
    {
        QFETCH(Row, row);
        QFETCH(QDate, start);
        QFETCH(QString, how);
        QFETCH(QString, keys);
        QFETCH(QDate, typed);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        EventEditorDialog dialog(newItem(), {});
        EditorState &state = dialog.state();
        // The row's start date is set before the weekly repeat, so Until is then set on top of it.
        state.setDay(start);
        state.setRepeatRule(RepeatRule::weekly);
        // Until starts at 6/2/26, after every Date row's start, so any move of Until while Date is
        // typed would show.
        state.setRepeatUntil(baseDay.addMonths(3));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *field = dialog.row(row)->findChild<QDateEdit *>();
        QCOMPARE(field->displayFormat(), QStringLiteral("M/d/yy"));
        // For "select 2" or "click 2" this is 2; "whole" and "backtab" have no second word and
        // give 0, which they don't use.
        const int part = how.section(u' ', 1).toInt();
        // Focus goes on the control after the field in the tab order, and Shift+Tab then brings it
        // back into the field. For Date that control is the All day row's check box; for Until it
        // is the Location row or its focus proxy.
        if (how == u"backtab") {
            QWidget *next = dialog.row(row == Row::date ? Row::allDay : Row::location);
            next = next->focusProxy() ? next->focusProxy() : next;
            if (row == Row::date)
                next = dialog.row(Row::allDay)->findChild<QCheckBox *>();
            next->setFocus(Qt::OtherFocusReason);
            QVERIFY(next->hasFocus());
            QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (how.startsWith(u"click")) {
            // The click goes to the line edit inside the date field, at a point inside the part.
            QTest::mouseClick(field->findChild<QLineEdit *>(), Qt::LeftButton, {}, partPosition(field, part));
        } else {
            field->setFocus();
        }
        QVERIFY(field->hasFocus());
        // "whole" replaces the whole text; "select N" replaces only the part at index N.
        if (how == u"whole")
            field->selectAll();
        else if (how.startsWith(u"select"))
            field->setSelectedSection(field->sectionAt(part));
        // Typing "1/5/27" passes through dates such as 1/… that would lie before Until; reading
        // Until before and after shows that those steps never reached the state.
        const QDate untilBefore = state.repeatUntil();
        QTest::keyClicks(field, keys);
        if (row == Row::date)
            QCOMPARE(state.repeatUntil(), untilBefore);
        // Moving the focus out is what makes the typed date count; the checks below read the state
        // only after it.
        dialog.row(Row::location)->setFocus();
        QVERIFY(!field->hasFocus());
        QCOMPARE(row == Row::date ? state.day() : state.repeatUntil(), typed);
        QCOMPARE(field->date(), typed);
    }

    // The list shows today and the 123 days after it; a day outside the
    // days the view shows gets a note naming them, inside it none.
    void outsideShownDaysNote_data()
    {
        // ShownDays::list(today) runs from today to today plus 123 days. From 12/17/26 that is 14
        // days left in December, then 31, 28 and 31, plus 19, so the last day is 4/19/27 and
        // 4/20/27 is the first outside.
        QTest::addColumn<ShownDays>("shown");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("note");
        const QDate today(2026, 12, 17);
        const ShownDays list = ShownDays::list(today);
        const QString listNote = QStringLiteral("The list shows 12/17/26 to 4/19/27 only: this is saved but not shown there.");
        QTest::newRow("list: today") << list << today << QString();
        QTest::newRow("list: yesterday") << list << today.addDays(-1) << listNote;
        QTest::newRow("list: today plus 123 days") << list << QDate(2027, 4, 19) << QString();
        QTest::newRow("list: today plus 124 days") << list << QDate(2027, 4, 20) << listNote;
        // A range with its own name; the note opens with that name, as the expected text for the
        // day before shows.
        const ShownDays month{QDate(2026, 11, 1), QDate(2027, 4, 19), QStringLiteral("The month view")};
        QTest::newRow("month: the first day") << month << QDate(2026, 11, 1) << QString();
        QTest::newRow("month: the day before it")
            << month << QDate(2026, 10, 31)
            << QStringLiteral("The month view shows 11/1/26 to 4/19/27 only: this is saved but not shown there.");
    }

    void outsideShownDaysNote()
    {
        QFETCH(ShownDays, shown);
        QFETCH(QDate, day);
        QFETCH(QString, note);
        // Passed en_US, so the note writes its dates as M/d/yy whatever the default locale is.
        QCOMPARE(vandrel::outsideShownDaysNote(day, shown, QLocale(QStringLiteral("en_US"))), note);
    }

    // A day typed outside the days the list shows is noted under its own
    // field as it is typed, before the field is left, and the note is the
    // field's accessible description; the sheet can still be saved.
    void theSheetNotesADayOutsideTheShownDays_data()
    {
        // typedNote is read while the field still has the focus; dateNote and untilNote are read
        // after Tab leaves it.
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("typedNote"); // under the field typed in, before it is left
        QTest::addColumn<bool>("dateNote");
        QTest::addColumn<bool>("untilNote");
        QTest::newRow("date inside") << Row::date << "3/20/26" << false << false << false;
        QTest::newRow("date earlier this week, before today") << Row::date << "2/27/26" << true << true << false;
        // 12/25/26 lies past the weekly Until, so Until is moved with it and falls outside the
        // shown days too.
        QTest::newRow("date in a later year") << Row::date << "12/25/26" << true << true << true; // Until follows it
        QTest::newRow("date in a later year, four digits") << Row::date << "12/24/2026" << true << true << true;
        QTest::newRow("date before") << Row::date << "1/5/26" << true << true << false;
        // Until typed past 7/2/26 gets a note of its own, while the day, 3/2/26, stays inside.
        QTest::newRow("until after") << Row::until << "8/1/26" << true << false << true;
        QTest::newRow("until inside") << Row::until << "6/1/26" << false << false << false;
    }

    void theSheetNotesADayOutsideTheShownDays()
    {
        QFETCH(Row, row);
        QFETCH(QString, keys);
        QFETCH(bool, typedNote);
        QFETCH(bool, dateNote);
        QFETCH(bool, untilNote);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        EventEditorDialog dialog(newItem(), {});
        dialog.setShownDays(ShownDays::list(fixedNow.date())); // shown: 3/1/26 to 7/2/26
        // A non-empty detail, so the Save check below is about the note and not about a missing
        // title.
        dialog.state().setDetail(QStringLiteral("Lab"));
        dialog.state().setRepeatRule(RepeatRule::weekly);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // At open, neither the day nor the Until the state starts with lies outside the shown
        // days.
        QVERIFY(dialog.dateNote()->isHidden() && dialog.untilNote()->isHidden());
        auto *field = dialog.row(row)->findChild<QDateEdit *>();
        field->setFocus();
        // The whole text is typed over, as in the "whole" rows of typedDates.
        field->selectAll();
        QTest::keyClicks(field, keys);
        QLabel *typedIn = row == Row::date ? dialog.dateNote() : dialog.untilNote();
        QCOMPARE(typedIn->isVisible(), typedNote);
        // The field's accessible description carries the note's text while the note is shown, and
        // is empty otherwise.
        QCOMPARE(field->accessibleDescription(), typedIn->isVisible() ? typedIn->text() : QString());
        // Tab leaves the field, so the typed date is committed before the notes are read.
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(dialog.dateNote()->isVisible(), dateNote);
        QCOMPARE(dialog.untilNote()->isVisible(), untilNote);
        if (dateNote || untilNote) {
            QLabel *note = dateNote ? dialog.dateNote() : dialog.untilNote();
            // The note's text is the same sentence outsideShownDaysNote gives for the committed
            // day, with the sheet's default en_US locale.
            QCOMPARE(note->text(), vandrel::outsideShownDaysNote(dateNote ? dialog.state().day() : dialog.state().repeatUntil(),
                                                                 ShownDays::list(fixedNow.date())));
            QVERIFY2(note->text().startsWith(u"The list shows 3/1/26 to 7/2/26 only"), qPrintable(note->text()));
            // Right under its field.
            QWidget *fieldRow = dialog.row(dateNote ? Row::date : Row::until);
            // The note's top must lie below the field row's top and at most 20 px below the row's
            // bottom.
            QVERIFY(note->y() > fieldRow->y() && note->y() <= fieldRow->geometry().bottom() + 20);
            // A day outside the shown days is only noted; Save stays enabled.
            QVERIFY(dialog.saveButton()->isEnabled());
        }
        // Of all the rows, only this one writes a screenshot.
        if (QTest::currentDataTag() == QByteArray("date earlier this week, before today"))
            saveShot(dialog, QStringLiteral("editor_day_outside_shown_days.png"));
    }

    // Captions and the fields' names are read against their background on a
    // light and on a dark palette, whatever the palette's own placeholder.
    void captionsCanBeRead_data()
    {
        // The dark palette starts from a default palette and only these roles are set. Its
        // placeholder, 0x4a4a4a on a 0x1e1e1e base, is about 1.8:1 by the WCAG luminance formula,
        // well below the 4.5 asked below, so the row passes only if the sheet's fields draw
        // placeholders that are readable.
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QString>("shot");
        QPalette light = QApplication::palette();
        QPalette dark;
        for (auto [role, colour] : {std::pair{QPalette::Window, QColor(0x32, 0x32, 0x32)},
                                    std::pair{QPalette::WindowText, QColor(0xee, 0xee, 0xee)},
                                    std::pair{QPalette::Base, QColor(0x1e, 0x1e, 0x1e)},
                                    std::pair{QPalette::Text, QColor(0xee, 0xee, 0xee)},
                                    std::pair{QPalette::Button, QColor(0x3c, 0x3c, 0x3c)},
                                    std::pair{QPalette::ButtonText, QColor(0xee, 0xee, 0xee)},
                                    std::pair{QPalette::PlaceholderText, QColor(0x4a, 0x4a, 0x4a)}})
            dark.setColor(role, colour);
        QTest::newRow("light") << light << QString();
        QTest::newRow("dark, a dim placeholder colour") << dark << "editor_dark_palette.png";
    }

    void captionsCanBeRead()
    {
        QFETCH(QPalette, palette);
        QFETCH(QString, shot);
        // The application palette is swapped for this row and put back at the end, so later rows
        // see the palette they were written for.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(palette);
        const ScopedFittingArea roomy(roomyScreen);
        EventEditorDialog dialog(newItem(), {});
        dialog.setShownDays(ShownDays::list(fixedNow.date()));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPalette sheet = dialog.palette();
        QLabel *caption = dialog.captionLabel();
        QCOMPARE(caption->text(), QStringLiteral("Events are saved as Busy, like your classes."));
        // Caption text against the sheet's window colour must reach 4.5:1; the message gives the
        // caption colour that was used.
        QVERIFY2(contrastRatio(caption->palette().color(QPalette::WindowText), sheet.color(QPalette::Window)) >= 4.5,
                 qPrintable(caption->palette().color(QPalette::WindowText).name()));
        // Title, Location and Notes are checked by their placeholder colour against their own base
        // colour, where the field names are shown.
        for (Row row : {Row::title, Row::location, Row::notes}) {
            QWidget *field = dialog.row(row);
            QVERIFY2(contrastRatio(field->palette().color(QPalette::PlaceholderText),
                                   field->palette().color(QPalette::Base)) >= 4.5,
                     qPrintable(QString::number(int(row))));
        }
        if (!shot.isEmpty())
            saveShot(dialog, shot);
        QApplication::setPalette(before);
    }

    // Assistive technology's Toggle on a checkable control does what a click
    // does: the state that would be saved follows it.
    void theAccessibleToggleActs_data()
    {
        // control is matched against a button's text or accessible name; days are weekday numbers
        // with Monday as 2 and Thursday as 5; colour is the effective colour id, empty for the
        // calendar's colour.
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("coursework");
        QTest::addColumn<QSet<int>>("days");
        QTest::addColumn<std::optional<QString>>("colour");
        // The item's day is a Monday, so a new weekly item starts with Monday ticked.
        const QSet<int> monday{2};
        QTest::newRow("type: Coursework") << "Coursework" << true << monday << std::optional<QString>();
        QTest::newRow("type: Event, back from coursework") << "Event" << false << monday << std::optional<QString>();
        QTest::newRow("weekday: Thursday ticked") << "Thursday" << false << QSet<int>{2, 5} << std::optional<QString>();
        QTest::newRow("weekday: Monday unticked") << "Monday" << false << QSet<int>{} << std::optional<QString>();
        QTest::newRow("swatch: Peacock") << "Peacock" << false << monday << std::optional<QString>("7");
        QTest::newRow("swatch: the selected one stays") << "Calendar colour" << false << monday
                                                         << std::optional<QString>();
    }

    void theAccessibleToggleActs()
    {
        QFETCH(QString, control);
        QFETCH(bool, coursework);
        QFETCH(QSet<int>, days);
        QFETCH(std::optional<QString>, colour);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        EventEditorDialog dialog(newItem(), {});
        EditorState &state = dialog.state();
        state.setRepeatRule(RepeatRule::weekly);
        // Only the "Event" row starts from coursework, so toggling Event then turns it off.
        if (control == u"Event")
            state.setIsCoursework(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QAbstractButton *button = nullptr;
        // The last button that matches wins; the names in the table are chosen to match a single
        // control.
        for (QAbstractButton *candidate : dialog.findChildren<QAbstractButton *>()) {
            if (candidate->text() == control || candidate->accessibleName() == control)
                button = candidate;
        }
        QVERIFY(button);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible && accessible->actionInterface());
        QVERIFY(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // The toggle goes through the accessibility action interface, not through a mouse click.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(state.isCoursework(), coursework);
        QCOMPARE(state.repeatDays(), days);
        QCOMPARE(state.effectiveColour(), colour);
        // A swatch counts as a pick even of the colour already shown.
        QCOMPARE(state.colourChoice().has_value(), dialog.swatches()->buttons().contains(button));
        // Every control here ends up checked except Monday, which was ticked and is toggled off.
        QCOMPARE(button->isChecked(), control != u"Monday");
    }

    // As a student drives the sheet: the title as it opens, then Tab and a
    // whole date, or a click on the year and its digits; Return saves. In
    // Until, a click in it and a whole date.
    void typedDateThenReturnSaves_data()
    {
        // over is the field's date before typing; how is "tab" (from the title into Date) or
        // "click N" on part N; saved is the expected start day or the last day of the repeat.
        QTest::addColumn<Row>("row");
        QTest::addColumn<QDate>("over"); // the field's day before typing
        QTest::addColumn<QString>("how"); // tab, or click on a part (0 1 2)
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("saved"); // the first day, or the last of a repeating item
        const QDate until = baseDay.addMonths(3);
        QTest::newRow("Tab, a whole date") << Row::date << baseDay << "tab" << "1/5/27" << QDate(2027, 1, 5);
        QTest::newRow("Tab, a whole date, four-digit year") << Row::date << baseDay << "tab" << "12/24/2026"
                                                            << QDate(2026, 12, 24);
        QTest::newRow("Tab, a whole date, two-digit year") << Row::date << baseDay << "tab" << "12/24/26"
                                                           << QDate(2026, 12, 24);
        QTest::newRow("Tab, the month and day as they were, four-digit year")
            << Row::date << baseDay << "tab" << "3/2/2027" << QDate(2027, 3, 2);
        QTest::newRow("a click on the year") << Row::date << baseDay << "click 2" << "27" << QDate(2027, 3, 2);
        QTest::newRow("a click on the year, four digits") << Row::date << baseDay << "click 2" << "2027"
                                                          << QDate(2027, 3, 2);
        // Until starts at 6/2/26; a click on its month and a whole date typed from there gives
        // 3/1/27, with either a two-digit or a four-digit year.
        QTest::newRow("until, four-digit year") << Row::until << until << "click 0" << "3/1/2027" << QDate(2027, 3, 1);
        QTest::newRow("until, two-digit year") << Row::until << until << "click 0" << "3/1/27" << QDate(2027, 3, 1);
        // The month typed is the one shown, so the field's own parts already
        // hold the typed month and day when the year's four digits come.
        QTest::newRow("until, four-digit year, the month as it was")
            << Row::until << QDate(2027, 3, 10) << "click 0" << "3/1/2027" << QDate(2027, 3, 1);
    }

    void typedDateThenReturnSaves()
    {
        QFETCH(Row, row);
        QFETCH(QDate, over);
        QFETCH(QString, how);
        QFETCH(QString, keys);
        QFETCH(QDate, saved);
        auto completion = std::make_shared<Completion>();
        // A new item in en_US over an empty calendar in m_google, whose completion writes into
        // `completion`.
        const auto sheet = sheetSaving(completion);
        QVERIFY(sheet);
        EventEditorDialog &dialog = *sheet;
        // A weekly repeat is needed for an Until row to exist.
        if (row == Row::until) {
            dialog.state().setRepeatRule(RepeatRule::weekly);
            dialog.state().setRepeatUntil(over);
        } else {
            dialog.state().setDay(over);
        }
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The title has the focus at open, so these keys give the new item its name and turn Save
        // on.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Dentist"));
        auto *field = dialog.row(row)->findChild<QDateEdit *>();
        if (how.startsWith(u"click"))
            QTest::mouseClick(field->findChild<QLineEdit *>(), Qt::LeftButton, {},
                              partPosition(field, how.section(u' ', 1).toInt()));
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(QApplication::focusWidget(), keys);
        // Return in the date field commits the typed date and saves in one step.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Waits until the completion has run to its end, 50 ms after the save.
        QTRY_COMPARE_WITH_TIMEOUT(completion->saved.size(), 1, 10000);
        const QJsonObject body = QJsonDocument::fromJson(m_google->requests("POST").first().body).object();
        QCOMPARE(body.value("summary").toString(), QStringLiteral("Dentist"));
        if (row == Row::date) {
            const QString start = body.value("start").toObject().value("dateTime").toString();
            // The start is read back in Berlin time, because the JSON time may carry any offset.
            QCOMPARE(QDateTime::fromString(start, Qt::ISODate).toTimeZone(berlin).date(), saved);
        } else {
            // The last second of the last day on the student's clock, in UTC.
            const QString rule = body.value("recurrence").toArray().first().toString();
            // The expected UNTIL is 23:59:59 in Berlin on the last day, in UTC. For 3/1/27, a
            // winter day at +01:00, that is 20270301T225959Z.
            const QString until = atLocalTime(saved, 23, 59, 59, berlin).toUTC().toString("yyyyMMdd'T'HHmmss'Z'");
            QVERIFY2(rule.endsWith(";UNTIL=" + until), qPrintable(rule));
        }
    }

    // Times typed as people write them, after a click on the hour of Starts
    // in a twelve-hour locale (or a 24-hour one), from a morning and from an
    // afternoon start; a or p typed on the AM/PM part. Return saves the time
    // typed, and the end keeps its hour after the start.
    void typedTimeThenReturnSaves_data()
    {
        // part is "hour" for a click inside the hour, or "half" for a click inside the AM/PM text;
        // every row clicks Starts.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QTime>("from");
        QTest::addColumn<QString>("part"); // hour or half, clicked
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QTime>("saved");
        const QString us = QStringLiteral("en_US");
        const QList<std::pair<const char *, QTime>> forms{
            {"9:15 AM", QTime(9, 15)},  {"9:15 am", QTime(9, 15)},   {"9:15a", QTime(9, 15)},
            {"915a", QTime(9, 15)},     {"4:30 pm", QTime(16, 30)},  {"4:30 PM", QTime(16, 30)},
            {"4:30p", QTime(16, 30)},   {"4:30PM", QTime(16, 30)},   {"16:30", QTime(16, 30)},
            {"0:05", QTime(0, 5)},      {"12:00 AM", QTime(0, 0)},   {"12:00 PM", QTime(12, 0)},
            {"9:15 a.m.", QTime(9, 15)}};
        // Each written form runs once from a 10:00 start and once from a 17:00 start, with rows
        // named such as "4:30p from 5 PM".
        for (const QTime from : {QTime(10, 0), QTime(17, 0)}) {
            for (const auto &[keys, saved] : forms)
                QTest::addRow("%s from %s", keys, qPrintable(from.toString("h AP"))) << us << from << "hour" << keys
                                                                                      << saved;
        }
        // From 5:30 PM, a 9 typed over the hour gives 9:30 PM: the minutes and the PM are kept.
        QTest::newRow("the hour alone keeps the minutes and the half") << us << QTime(17, 30) << "hour" << "9"
                                                                       << QTime(21, 30);
        // A lone "a" or "p" on the AM/PM part moves the same hour between morning and afternoon,
        // so 17:00 becomes 5:00 and 10:00 becomes 22:00.
        QTest::newRow("a on the AM/PM part of an afternoon") << us << QTime(17, 0) << "half" << "a" << QTime(5, 0);
        QTest::newRow("p on the AM/PM part of a morning") << us << QTime(10, 0) << "half" << "p" << QTime(22, 0);
        QTest::newRow("A on the AM/PM part of an afternoon") << us << QTime(17, 0) << "half" << "A" << QTime(5, 0);
        QTest::newRow("pm on the AM/PM part of a morning") << us << QTime(10, 0) << "half" << "pm" << QTime(22, 0);
        const QString gb = QStringLiteral("en_GB");
        // In en_GB the field is 24-hour, yet a typed "pm" is still understood, and "915" with no
        // separator is read as 9:15.
        QTest::newRow("24-hour: 9:15 pm") << gb << QTime(10, 0) << "hour" << "9:15 pm" << QTime(21, 15);
        QTest::newRow("24-hour: 915") << gb << QTime(17, 0) << "hour" << "915" << QTime(9, 15);
        QTest::newRow("24-hour: 16:30") << gb << QTime(10, 0) << "hour" << "16:30" << QTime(16, 30);
    }

    void typedTimeThenReturnSaves()
    {
        QFETCH(QString, locale);
        QFETCH(QTime, from);
        QFETCH(QString, part);
        QFETCH(QString, keys);
        QFETCH(QTime, saved);
        auto completion = std::make_shared<Completion>();
        const auto sheet = sheetSaving(completion, locale);
        QVERIFY(sheet);
        EventEditorDialog &dialog = *sheet;
        // The end is set one hour after the start, so the check on the end below begins from a
        // known gap.
        dialog.state().setTimes(dialog.state().timeOnDay(from.hour(), from.minute()),
                                dialog.state().timeOnDay(from.hour() + 1, from.minute()));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The title has the focus at open; a name turns Save on, so only the time decides whether
        // Return saves.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Lab"));
        auto *starts = dialog.row(Row::starts)->findChild<TimeField *>();
        auto *edit = starts->findChild<QLineEdit *>();
        // "hour" clicks after the first character, inside the hour; "half" clicks before the last
        // character, inside AM or PM. In "5:00 PM" that is position 6, between P and M.
        const int at = part == u"hour" ? 1 : int(edit->text().size()) - 1;
        QTest::mouseClick(edit, Qt::LeftButton, {}, afterCharacter(starts, at));
        QCOMPARE(QApplication::focusWidget(), starts);
        QTest::keyClicks(starts, keys);
        // Return in the time field commits the typed time and saves.
        QTest::keyClick(starts, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(completion->saved.size(), 1, 10000);
        const QJsonObject body = QJsonDocument::fromJson(m_google->requests("POST").first().body).object();
        const auto local = [&body](const char *key) {
            return QDateTime::fromString(body.value(key).toObject().value("dateTime").toString(), Qt::ISODate)
                .toTimeZone(berlin);
        };
        QCOMPARE(local("start").time(), saved);
        QCOMPARE(local("start").date(), baseDay);
        // The end stays one hour after the start that was typed, but never past 23:59; for
        // example, a 16:30 start ends at 17:30.
        QCOMPARE(local("end").time(), std::min(saved.addSecs(3600), QTime(23, 59)));
    }

    // A time that cannot be read is not saved: Return leaves the sheet open
    // with the last good time selected in the field; leaving the field shows
    // that time again. Keys that belong to no time are refused as typed.
    void anUnreadableTimeIsNotSaved_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown"); // what the field holds before Return
        QTest::addColumn<bool>("leave");    // Tab instead of Return
        QTest::newRow("minutes past 59") << "9:75" << "9:75" << false;
        QTest::newRow("hour 25") << "25" << "25" << false;
        QTest::newRow("16:30 am") << "16:30 am" << "16:30 am" << false;
        QTest::newRow("a separator alone at the end") << "9:" << "9:" << false;
        QTest::newRow("minutes past 59, then Tab") << "9:75" << "9:75" << true;
        QTest::newRow("letters of no time refused") << "9x:1y5" << "9:15" << false;
    }

    void anUnreadableTimeIsNotSaved()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(bool, leave);
        auto completion = std::make_shared<Completion>();
        const auto sheet = sheetSaving(completion);
        QVERIFY(sheet);
        EventEditorDialog &dialog = *sheet;
        dialog.state().setDetail(QStringLiteral("Lab"));
        // A 5 PM start, so in en_US the field reads "5:00 PM" before any typing; the checks below
        // expect exactly that text back.
        dialog.state().setTimes(dialog.state().timeOnDay(17, 0), dialog.state().timeOnDay(18, 0));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *starts = dialog.row(Row::starts)->findChild<TimeField *>();
        auto *edit = starts->findChild<QLineEdit *>();
        // The click after the first character puts the cursor in the hour, as a student would
        // click there.
        QTest::mouseClick(edit, Qt::LeftButton, {}, afterCharacter(starts, 1));
        QTest::keyClicks(starts, keys);
        // The field keeps an unreadable text as it was typed, while letters that belong to no time
        // are dropped as they come, leaving "9:15".
        QCOMPARE(edit->text(), shown);
        // The refused-letters row stops here: what is left, 9:15, is a time that can be read, and
        // the row only checks the keys that were dropped.
        if (keys.contains(u'x'))
            return;
        QTest::keyClick(starts, leave ? Qt::Key_Tab : Qt::Key_Return);
        // After Return or Tab, the field shows the last good time again and the state still holds
        // 17:00.
        QCOMPARE(edit->text(), QStringLiteral("5:00 PM"));
        QCOMPARE(dialog.state().startTime().toTimeZone(berlin).time(), QTime(17, 0));
        // Return keeps the focus in the field, with its text selected for retyping; Tab moves the
        // focus on.
        QCOMPARE(starts->hasFocus(), !leave);
        if (!leave)
            QCOMPARE(edit->selectedText(), QStringLiteral("5:00 PM"));
        // A short wait gives any save that was wrongly started time to reach m_google before the
        // checks.
        QTest::qWait(100);
        QVERIFY(dialog.isVisible());
        QVERIFY(completion->saved.isEmpty());
        QVERIFY(m_google->requests("POST").isEmpty());
    }

    // Return on a focused button does that button's job, and nothing else:
    // Cancel cancels, a type, a weekday, a colour or All day is chosen;
    // Return saves from Save or where no button has the focus.
    void returnOnTheFocusedButton_data()
    {
        // focus is a button's text or accessible name, or "Title", which matches no button and
        // leaves the Title row as the target.
        QTest::addColumn<QString>("focus"); // a button's text or accessible name, or "Title"
        QTest::addColumn<bool>("saved");
        QTest::newRow("Cancel") << "Cancel" << false;
        QTest::newRow("Save") << "Save" << true;
        QTest::newRow("Coursework") << "Coursework" << false;
        QTest::newRow("a weekday") << "Thursday" << false;
        QTest::newRow("a colour") << "Peacock" << false;
        QTest::newRow("All day") << "All day" << false;
        QTest::newRow("no button: the title") << "Title" << true;
    }

    void returnOnTheFocusedButton()
    {
        QFETCH(QString, focus);
        QFETCH(bool, saved);
        auto completion = std::make_shared<Completion>();
        const auto sheet = sheetSaving(completion);
        QVERIFY(sheet);
        EventEditorDialog &dialog = *sheet;
        dialog.state().setRepeatRule(RepeatRule::weekly);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Lab"));
        // The Title row stays the target when no button matches.
        QWidget *target = dialog.row(Row::title);
        for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
            if (button->text() == focus || button->accessibleName() == focus)
                target = button;
        }
        // TabFocusReason gives the focus as the keyboard would, so a focused button takes Return
        // as its own key.
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key_Return);
        const EditorState &state = dialog.state();
        if (saved) {
            QTRY_COMPARE_WITH_TIMEOUT(completion->saved.size(), 1, 10000);
            QCOMPARE(m_google->requests("POST").size(), 1);
            return;
        }
        // Only Cancel closes the sheet; every other button leaves it open. None of them accepts
        // the dialog, so the result is Rejected either way.
        QCOMPARE(dialog.isVisible(), focus != u"Cancel");
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(state.isCoursework(), focus == u"Coursework");
        // 5 is Thursday in the state's weekday numbers.
        QCOMPARE(state.repeatDays().contains(5), focus == u"Thursday");
        QCOMPARE(state.colourChoice().has_value(), focus == u"Peacock");
        QCOMPARE(state.allDay(), focus == u"All day" || focus == u"Coursework"); // coursework without a class is all-day
        QTest::qWait(100);
        QVERIFY(m_google->requests("POST").isEmpty());
    }

    // The title changes on another device while the sheet is open; the
    // student types only a location and presses Return.
    void aLocationSaveKeepsATitleChangedElsewhere()
    {
        // m_google holds one timed item, 09:00 to 10:00, one day from today.
        QVERIFY(m_google->load({editingtest::object("{'id': 'ev1', 'summary': 'Edit me',"
                                                    " 'start': {'daysFromToday': 1, 'time': '09:00'},"
                                                    " 'durationMinutes': 60}")}));
        // Today is taken from the real clock in Berlin, so the item the sheet opens over matches
        // the one stored in m_google.
        const QDate tomorrow = QDateTime::currentDateTimeUtc().toTimeZone(berlin).date().addDays(1);
        const CalendarEvent item(QStringLiteral("ev1"), QStringLiteral("Edit me"), std::nullopt,
                                 atLocalTime(tomorrow, 9, 0, 0, berlin), atLocalTime(tomorrow, 10, 0, 0, berlin), false);
        auto completion = std::make_shared<Completion>();
        EventEditorDialog dialog(EditorState::forEdit(item, berlin, {}), recordIn(completion));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        // The title is changed straight through the service API with a fresh token, outside the
        // sheet, so the sheet still holds "Edit me".
        const QString token = QCoro::waitFor(GoogleToken::accessToken());
        QCoro::waitFor(CalendarService::send("PATCH", CalendarService::eventURL("ev1"),
                                             QJsonObject{{"summary", "Edit me (moved)"}}, token));

        QLineEdit *location = nullptr;
        // The location field is found by its placeholder; the last match wins.
        for (QLineEdit *field : dialog.findChildren<QLineEdit *>())
            if (field->placeholderText() == QLatin1String("Location"))
                location = field;
        QVERIFY(location);
        location->setFocus();
        QTest::keyClicks(location, QStringLiteral("Room 9"));
        QTest::keyClick(location, Qt::Key_Return);
        // The completion saw one save, of ev1.
        QTRY_COMPARE_WITH_TIMEOUT(completion->saved, QStringList{"ev1"}, 10000);
        const QJsonObject stored = m_google->event(QStringLiteral("ev1"));
        // The title changed elsewhere survives the sheet's save, beside the new location.
        QCOMPARE(stored.value("summary").toString(), QStringLiteral("Edit me (moved)"));
        QCOMPARE(stored.value("location").toString(), QStringLiteral("Room 9"));
        const auto patches = m_google->requests("PATCH");
        // The sheet's last PATCH names only location, so the title it opened with is never sent
        // back.
        QCOMPARE(QJsonDocument::fromJson(patches.last().body).object().keys(), QStringList{"location"});
    }

    // A day moved past Until takes Until with it, in the field and in the
    // state alike, so Save stays enabled; moving back leaves Until there.
    void untilFollowsADayPastIt()
    {
        EventEditorDialog dialog(newItem(), {});
        EditorState &state = dialog.state();
        state.setDetail(QStringLiteral("Lab"));
        state.setRepeatRule(RepeatRule::weekly);
        // Until starts two weeks after the day, on 3/16/26.
        state.setRepeatUntil(baseDay.addDays(14));
        auto *date = dialog.row(Row::date)->findChild<QDateEdit *>();
        auto *until = dialog.row(Row::until)->findChild<QDateEdit *>();

        // The day moves to 3/23/26, past Until, and Until moves to the same day in the field and
        // in the state.
        date->setDate(baseDay.addDays(21));
        QCOMPARE(until->date(), baseDay.addDays(21));
        QCOMPARE(state.repeatUntil(), until->date());
        QVERIFY(dialog.saveButton()->isEnabled());

        // Moving the day back to 3/9/26 leaves Until on 3/23/26, where the move put it.
        date->setDate(baseDay.addDays(7));
        QCOMPARE(state.repeatUntil(), baseDay.addDays(21));
        QCOMPARE(until->date(), state.repeatUntil());
    }

    // The editor opened as the window opens it takes the system zone from
    // every form of TZ, so a timed item can be saved and an all-day one
    // sends its date.
    void systemZoneFromEveryTZForm_data()
    {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<bool>("allDay");
        // Two rows, timed and all day, for each TZ form that tzForms gives for Berlin.
        for (const QByteArray &tz : tzForms("Europe/Berlin")) {
            QTest::addRow("%s, timed", tz.constData()) << tz << false;
            QTest::addRow("%s, all day", tz.constData()) << tz << true;
        }
    }

    void systemZoneFromEveryTZForm()
    {
        QFETCH(QByteArray, tz);
        QFETCH(bool, allDay);
        // TZ holds this form for the rest of the case.
        const ZoneScope zone(tz);
        QVERIFY(m_google->load({}));
        QWidget window;
        // Built the way the window builds it, with a parent and a create mode for baseDay, and no
        // save callback; the QPointer lets the last check survive the dialog's deletion.
        QPointer<EventEditorDialog> dialog = createEventEditor(&window, EditorMode::create(baseDay), {});
        EditorState &state = dialog->state();
        // The state's zone has Berlin's offset at fixedNow, +01:00 in early March, whichever TZ
        // form was set.
        QCOMPARE(state.zone().offsetFromUtc(fixedNow), berlin.offsetFromUtc(fixedNow));
        state.setDetail(QStringLiteral("Lab"));
        state.setAllDay(allDay);
        if (!allDay)
            state.setTimes(state.timeOnDay(9, 0), state.timeOnDay(10, 30));
        QVERIFY(dialog->saveButton()->isEnabled());
        // save() is called directly; Save's enabled check comes just before.
        dialog->save();
        QTRY_COMPARE_WITH_TIMEOUT(m_google->requests("POST").size(), 1, 10000);

        const QJsonObject body = QJsonDocument::fromJson(m_google->requests("POST").first().body).object();
        const QJsonObject start = body.value("start").toObject(), end = body.value("end").toObject();
        if (allDay) {
            // An all-day item is sent as dates; the end date is the day after, so a one-day item
            // on 3/2 ends on 3/3.
            QCOMPARE(start.value("date").toString(), QStringLiteral("2026-03-02"));
            QCOMPARE(end.value("date").toString(), QStringLiteral("2026-03-03"));
        } else {
            // The times go out with Berlin's winter offset and the zone's name.
            QCOMPARE(start.value("dateTime").toString(), QStringLiteral("2026-03-02T09:00:00+01:00"));
            QCOMPARE(end.value("dateTime").toString(), QStringLiteral("2026-03-02T10:30:00+01:00"));
            QCOMPARE(start.value("timeZone").toString(), QStringLiteral("Europe/Berlin"));
        }
        // The case ends only once the dialog is gone or has stopped saving, before the zone and
        // window go out of scope.
        QTRY_VERIFY(!dialog || !dialog->state().saving());
    }

    void courseOptionsFallBack_data()
    {
        // stored is the saved course list; events are the calendar's classes; labels are the
        // options expected, in order.
        QTest::addColumn<QList<Course>>("stored");
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<QStringList>("labels");
        const QList<CalendarEvent> classes{
            editingtest::timedClass("a", "MUSC141 Ethnomusicology", atLocalTime(baseDay, 9, 0, 0, berlin)),
            editingtest::timedClass("b", "HIST200", atLocalTime(baseDay, 11, 0, 0, berlin))};
        QTest::newRow("nothing") << QList<Course>{} << QList<CalendarEvent>{} << QStringList{};
        // Derived from class titles: "MUSC141 Ethnomusicology" gives code MUSC141 with its name in
        // brackets, and "HIST200" gives the code alone. HIST200 comes first, the reverse of the
        // class list.
        QTest::newRow("derived from classes") << QList<Course>{} << classes
                                              << QStringList{"HIST200", "MUSC141 (Ethnomusicology)"};
        // When courses are stored, the classes are not used; the stored order is kept, and a
        // course with an empty name shows its code alone. The ids are random and never compared.
        QTest::newRow("stored wins") << QList<Course>{{QUuid::createUuid(), "MUSC141", "Ethnomusicology"},
                                                      {QUuid::createUuid(), "ART10", ""}}
                                     << classes << QStringList{"MUSC141 (Ethnomusicology)", "ART10"};
    }

    void courseOptionsFallBack()
    {
        QFETCH(QList<Course>, stored);
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(QStringList, labels);
        QStringList got;
        for (const CourseOption &option : courseOptions(stored, events))
            got.append(option.label());
        QCOMPARE(got, labels);
    }

    void coursePickerStartsWithNone()
    {
        EventEditorDialog dialog(newItem({editingtest::timedClass("a", "MUSC141 Ethnomusicology",
                                                                  atLocalTime(baseDay, 9, 0, 0, berlin))}),
                                 {});
        // Coursework has to be on for the course picker to matter to the state.
        dialog.state().setIsCoursework(true);
        QComboBox *course = dialog.courseBox();
        // "None" is always item 0, so the options from the classes start at 1.
        QCOMPARE(course->itemText(0), QStringLiteral("None"));
        QCOMPARE(course->itemText(1), QStringLiteral("MUSC141 (Ethnomusicology)"));
        // activated is emitted by hand, as it is when a student picks an item; the state takes
        // only the course's code.
        course->activated(1);
        QCOMPARE(dialog.state().course(), QStringLiteral("MUSC141"));
    }

    void weekdaysFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // The weekday buttons start on the locale's first day of the week, and their accessible
        // names are the full day names.
        QTest::newRow("en_US") << "en_US" << "Sunday" << "Saturday";
        QTest::newRow("en_GB") << "en_GB" << "Monday" << "Sunday";
    }

    void weekdaysFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QLocale::setDefault(QLocale(locale));
        EventEditorDialog dialog(newItem(), {});
        const auto buttons = dialog.weekdayButtons();
        QCOMPARE(buttons.size(), 7);
        QCOMPARE(buttons.first()->accessibleName(), first);
        QCOMPARE(buttons.last()->accessibleName(), last);
        // A 30 x 30 circle, with room around it for the keyboard's ring.
        QCOMPARE(buttons.first()->size(), QSize(30 + 2 * weekdayRingRoom, 30 + 2 * weekdayRingRoom));
    }

    void weekdaysShareLettersButNotNames()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        EventEditorDialog dialog(newItem(), {});
        const auto buttons = dialog.weekdayButtons();
        // Sunday-first: Tuesday and Thursday are the third and fifth.
        QCOMPARE(buttons[2]->text(), QStringLiteral("T"));
        QCOMPARE(buttons[4]->text(), QStringLiteral("T"));
        QVERIFY(buttons[2]->accessibleName() != buttons[4]->accessibleName());
    }

    // The time fields show hours and minutes as the locale writes them, also
    // where its short format has seconds; typed over their whole text (as a
    // Tab into them selects it), or into a part clicked, they take the typed
    // time.
    void timeFieldsShowHoursAndMinutes_data()
    {
        // clicked is the cursor position that the click goes to, or -1 to select and type over the
        // whole text.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("clicked"); // the character clicked after, or -1 for the whole text
        // Even C and POSIX locales show a 24-hour 08:15 with no seconds, and accept "0930" or
        // "1405" with no separator.
        QTest::newRow("C.UTF-8, Starts") << QLocale(QStringLiteral("C.UTF-8")) << Row::starts << "08:15" << "0930"
                                         << QTime(9, 30) << -1;
        QTest::newRow("C.UTF-8, Ends") << QLocale(QStringLiteral("C.UTF-8")) << Row::ends << "10:45" << "14:05"
                                       << QTime(14, 5) << -1;
        QTest::newRow("C") << QLocale::c() << Row::starts << "08:15" << "9:30" << QTime(9, 30) << -1;
        QTest::newRow("POSIX") << QLocale(QStringLiteral("POSIX")) << Row::ends << "10:45" << "1405" << QTime(14, 5)
                               << -1;
        QTest::newRow("en_GB") << QLocale(QStringLiteral("en_GB")) << Row::starts << "08:15" << "0930" << QTime(9, 30)
                               << -1;
        QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")) << Row::ends << "10:45 AM" << "11:50"
                               << QTime(11, 50) << -1;
        // A click in the minutes of "08:15" and then "40" changes only the minutes, giving 8:40.
        QTest::newRow("en_GB, a click on the minutes") << QLocale(QStringLiteral("en_GB")) << Row::starts << "08:15"
                                                       << "40" << QTime(8, 40) << 4;
        // A click in the hour of "10:45 AM" and then "9" keeps the minutes and the AM, giving
        // 9:45.
        QTest::newRow("en_US, a click on the hour") << QLocale(QStringLiteral("en_US")) << Row::ends << "10:45 AM"
                                                    << "9" << QTime(9, 45) << 1;
    }

    void timeFieldsShowHoursAndMinutes()
    {
        QFETCH(QLocale, locale);
        QFETCH(Row, row);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QTime, time);
        QLocale::setDefault(locale);
        EventEditorDialog dialog(newItem(), {});
        // Start 8:15 and end 10:45 are the texts the shown column expects.
        dialog.state().setStartTime(atLocalTime(baseDay, 8, 15, 0, berlin));
        dialog.state().setEndTime(atLocalTime(baseDay, 10, 45, 0, berlin));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *field = dialog.row(row)->findChild<TimeField *>();
        QVERIFY(field);
        // The format must hold no seconds, even where the locale's short time format has them.
        QVERIFY2(!field->displayFormat().contains(u's'), qPrintable(field->displayFormat()));
        QCOMPARE(field->text(), shown);

        QFETCH(int, clicked);
        if (clicked < 0) {
            field->setFocus();
            field->selectAll();
        } else {
            QTest::mouseClick(field->findChild<QLineEdit *>(), Qt::LeftButton, {}, afterCharacter(field, clicked));
        }
        QTest::keyClicks(field, typed);
        // Tab leaves the field, which commits the typed time before the state is read.
        QTest::keyClick(field, Qt::Key_Tab);
        const EditorState &state = dialog.state();
        QCOMPARE((row == Row::starts ? state.startTime() : state.endTime()).toTimeZone(berlin).time(), time);
        // Only the C-locale Ends row writes a screenshot.
        if (row == Row::ends && locale.language() == QLocale::C)
            saveShot(dialog, QStringLiteral("editor_times_c_locale.png"));
    }

    void lastWeekdayUntickedDisablesSave()
    {
        EventEditorDialog dialog(newItem(), {});
        // A name and a weekly repeat, so only the weekdays decide whether Save is on.
        dialog.state().setDetail(QStringLiteral("Test"));
        dialog.state().setRepeatRule(RepeatRule::weekly);
        // The day's own weekday (Monday, 2) is ticked to start with.
        QAbstractButton *monday = dialog.weekdayButtons().first();
        QVERIFY(monday->isChecked());
        QVERIFY(dialog.saveButton()->isEnabled());
        // Unticking the only ticked day leaves no weekday, and Save turns off.
        monday->click();
        QVERIFY(!monday->isChecked());
        QVERIFY(dialog.state().repeatDays().isEmpty());
        QVERIFY(!dialog.saveButton()->isEnabled());
        // In the en_GB order, Monday first, index 3 is Thursday, weekday 5 in the state, so one
        // day is ticked and Save turns back on.
        dialog.weekdayButtons()[3]->click();
        QCOMPARE(dialog.state().repeatDays(), QSet<int>{5});
        QVERIFY(dialog.saveButton()->isEnabled());
    }

    void swatchesInTwoRowsOfSix()
    {
        ColourSwatches swatches;
        // At 460 px wide the twelve swatches must lay out as two rows of six.
        swatches.resize(460, 120);
        swatches.show();
        QVERIFY(QTest::qWaitForWindowExposed(&swatches));
        const QStringList names{"Calendar colour", "Tomato", "Flamingo", "Tangerine", "Banana", "Sage",
                                "Basil", "Peacock", "Blueberry", "Lavender", "Grape", "Graphite"};
        const auto buttons = swatches.buttons();
        QCOMPARE(buttons.size(), 12);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(buttons[i]->accessibleName(), names[i]);
            // The first six share the height of swatch 0, and the rest share that of swatch 6.
            QCOMPARE(buttons[i]->y(), buttons[i < 6 ? 0 : 6]->y());
            // Within a row, each swatch lies to the right of the one before it.
            if (i % 6)
                QVERIFY(buttons[i]->x() > buttons[i - 1]->x());
        }
        QVERIFY(buttons[6]->y() > buttons[0]->y());
    }

    // A weekday toggle and a colour swatch with the keyboard wear a ring
    // around what they draw, one that stands out from the sheet (3:1), in
    // the light and the dark palettes, ticked or not, selected or not.
    void theKeyboardsControlShowsIt_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("dark");
        // Five controls for each palette, ten rows in all.
        for (const bool dark : {false, true}) {
            const QString palette = dark ? QStringLiteral(", dark") : QStringLiteral(", light");
            QTest::newRow(qPrintable(QStringLiteral("weekday ticked") + palette)) << "weekday" << true << dark;
            QTest::newRow(qPrintable(QStringLiteral("weekday unticked") + palette)) << "weekday" << false << dark;
            QTest::newRow(qPrintable(QStringLiteral("swatch selected") + palette)) << "swatch" << true << dark;
            QTest::newRow(qPrintable(QStringLiteral("swatch not selected") + palette)) << "swatch" << false << dark;
            QTest::newRow(qPrintable(QStringLiteral("calendar swatch") + palette)) << "calendar" << false << dark;
        }
    }

    void theKeyboardsControlShowsIt()
    {
        QFETCH(QString, control);
        QFETCH(bool, on);
        QFETCH(bool, dark);
        QWidget sheet;
        QPalette palette = sheet.palette();
        // A light or a dark sheet, with a blue highlight in both; the ring is measured against
        // this window colour.
        palette.setColor(QPalette::Window, dark ? QColor(0x2a, 0x2a, 0x2c) : QColor(0xf6, 0xf6, 0xf6));
        palette.setColor(QPalette::WindowText, dark ? QColor(Qt::white) : QColor(Qt::black));
        palette.setColor(QPalette::Highlight, QColor(0x30, 0x7a, 0xf0));
        sheet.setPalette(palette);
        sheet.setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(&sheet);
        // A line edit takes the focus first, so the first grab shows the control without the
        // keyboard's focus.
        auto *other = new QLineEdit(&sheet);
        layout->addWidget(other);
        QAbstractButton *button = nullptr;
        if (control == u"weekday") {
            button = new WeekdayButton(QStringLiteral("T"), QStringLiteral("Tuesday"), &sheet);
            button->setChecked(on);
            layout->addWidget(button);
        } else {
            auto *swatches = new ColourSwatches(&sheet);
            // Peacock, id "7", is selected when the row is "on" and for the calendar row;
            // otherwise id "1". So the calendar row grabs swatch 0 while another swatch is
            // selected.
            swatches->setSelection(on || control == u"calendar" ? std::optional<QString>(QStringLiteral("7"))
                                                                : std::optional<QString>(QStringLiteral("1")));
            button = swatches->buttons()[control == u"calendar" ? 0 : 7];
            layout->addWidget(swatches);
        }
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.activateWindow();
        QTRY_VERIFY(sheet.isActiveWindow());
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // The control is drawn without focus, then with focus given by Tab, and the two pictures
        // are compared pixel by pixel.
        const QImage without = button->grab().toImage();
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        const QImage with = button->grab().toImage();
        // The ring has to fit inside the control's own size, since the control does not grow when
        // focused.
        QCOMPARE(with.size(), without.size());

        // What changed is a ring around the drawing, not the drawing.
        const QColor window = palette.color(QPalette::Window);
        double best = 0;
        int changed = 0;
        // Counts the pixels that changed and keeps the best contrast any of them has against the
        // sheet's window colour.
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) == without.pixel(x, y))
                    continue;
                ++changed;
                best = std::max(best, contrastRatio(with.pixelColor(x, y), window));
            }
        }
        // More than 20 pixels must change, so a single dot or a faint edge does not count as a
        // ring.
        QVERIFY2(changed > 20, qPrintable(QString::number(changed)));
        // At least one changed pixel reaches 3:1 against the window.
        QVERIFY2(best >= 3.0, qPrintable(QString::number(best)));
        const QPoint centre = with.rect().center();
        // The centre pixel is the same in both pictures: the ring sits around the drawing and does
        // not recolour it.
        QCOMPARE(with.pixel(centre), without.pixel(centre));
        // The name carries the control, on or off, and "-dark" for the dark palette, such as
        // "focused-swatch-on-dark.png"; calendar rows always say "off".
        saveShot(*button, QStringLiteral("focused-%1-%2%3.png")
                              .arg(control, on ? QStringLiteral("on") : QStringLiteral("off"),
                                   dark ? QStringLiteral("-dark") : QString()));
    }

    void swatchRingFollowsTheSelection_data()
    {
        // ringed is the index of the one swatch expected to be checked, or -1 for none.
        QTest::addColumn<std::optional<QString>>("selection");
        QTest::addColumn<int>("ringed");
        QTest::addColumn<QString>("heading");
        QTest::newRow("none") << std::optional<QString>() << 0 << "Colour (Calendar colour)";
        QTest::newRow("Peacock") << std::optional<QString>("7") << 7 << "Colour (Peacock)";
        // Colour id "8" rings swatch 11, Graphite, not swatch 8.
        QTest::newRow("closed task") << std::optional<QString>("8") << 11 << "Colour (Graphite)";
        // An id that matches no swatch checks none, and the heading falls back to the calendar's
        // colour.
        QTest::newRow("unknown") << std::optional<QString>("99") << -1 << "Colour (Calendar colour)";
    }

    void swatchRingFollowsTheSelection()
    {
        QFETCH(std::optional<QString>, selection);
        QFETCH(int, ringed);
        QFETCH(QString, heading);
        ColourSwatches swatches;
        swatches.setSelection(selection);
        // Exactly one swatch is checked, the ringed one; with -1, none is.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(swatches.buttons()[i]->isChecked(), i == ringed);
        QCOMPARE(swatches.heading(), heading);
    }

    void pickingASwatchSetsTheColourOnce()
    {
        EventEditorDialog dialog(newItem(), {});
        // Counts the picked signal of the sheet's swatches.
        QSignalSpy picks(dialog.swatches(), &ColourSwatches::picked);
        QAbstractButton *peacock = dialog.swatches()->buttons()[7];
        peacock->click();
        QCOMPARE(picks.size(), 1);
        QCOMPARE(dialog.state().colourChoice(), ColourChoice(std::optional<QString>("7")));
        QCOMPARE(dialog.swatches()->heading(), QStringLiteral("Colour (Peacock)"));
        // Clicking the checked swatch again emits picked again and leaves it checked; it does not
        // untick it.
        peacock->click(); // the same swatch again still counts as a pick
        QCOMPARE(picks.size(), 2);
        QVERIFY(peacock->isChecked());
        // Swatch 0, Calendar colour, makes a choice built from an empty colour id.
        dialog.swatches()->buttons()[0]->click();
        QCOMPARE(dialog.state().colourChoice(), ColourChoice(std::optional<QString>()));
    }

    void emptyTitleCannotBeSaved()
    {
        EventEditorDialog dialog(newItem(), {});
        // A new item has no title, so Save is off at open.
        QVERIFY(!dialog.saveButton()->isEnabled());
        auto *title = dialog.row(Row::title)->findChild<QLineEdit *>();
        // The Title row is either a line edit itself or holds one; both cases are handled.
        title = title ? title : qobject_cast<QLineEdit *>(dialog.row(Row::title));
        QTest::keyClicks(title, QStringLiteral("Test"));
        QCOMPARE(dialog.state().detail(), QStringLiteral("Test"));
        QVERIFY(dialog.saveButton()->isEnabled());
        // The sheet's window title follows what is typed.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Test"));
    }

    void weeklySaveWaitsForTheRefresh()
    {
        QVERIFY(m_google->load({}));
        // The insert route is held back, so the sheet is still saving when the checks below run.
        m_google->fake().stallRoute("POST", eventsPath, 1, 300);
        auto completion = std::make_shared<Completion>();
        EventEditorDialog dialog(newItem(), recordIn(completion));
        // Without this, shownDuringRefresh could not see the sheet.
        completion->dialog = &dialog;
        dialog.show();
        dialog.state().setDetail(QStringLiteral("Test"));
        dialog.state().setRepeatRule(RepeatRule::weekly);
        // In the en_GB order, index 2 is Wednesday; Monday is already ticked as the item's own
        // day.
        dialog.weekdayButtons()[2]->click(); // Wednesday besides Monday
        dialog.save();
        // While saving, the busy indicator takes Save's place.
        QVERIFY(dialog.busyIndicator()->isVisibleTo(&dialog));
        QVERIFY(!dialog.saveButton()->isVisibleTo(&dialog));
        QTRY_COMPARE_WITH_TIMEOUT(completion->saved.size(), 1, 10000);
        // The sheet was still visible 50 ms into its completion; it closes only after the
        // completion ends.
        QVERIFY(completion->shownDuringRefresh);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QJsonObject saved = m_google->event(completion->saved.first());
        QCOMPARE(saved.value("summary").toString(), QStringLiteral("Test"));
        const QString rule = saved.value("recurrence").toArray().first().toString();
        // The stored rule repeats weekly on both Monday and Wednesday.
        QVERIFY2(rule.contains("FREQ=WEEKLY") && rule.contains("MO") && rule.contains("WE"), qPrintable(rule));
    }

    void refusedSaveShowsItsSentence()
    {
        QVERIFY(m_google->load({}));
        // The insert is refused with 403 and an error body.
        m_google->fake().failRoute("POST", eventsPath, 403, R"({"error":{"code":403,"message":"Insufficient Permission"}})");
        auto completion = std::make_shared<Completion>();
        EventEditorDialog dialog(newItem(), recordIn(completion));
        dialog.show();
        dialog.state().setDetail(QStringLiteral("Test"));
        dialog.save();
        // Waits for the save to end, not for a completion, since a refused save never calls one.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.state().saving(), 10000);
        QVERIFY(dialog.isVisible());
        QVERIFY(completion->saved.isEmpty());
        QVERIFY(dialog.errorLabel()->isVisibleTo(&dialog));
        QVERIFY(!dialog.errorLabel()->text().isEmpty());
        // The sentence shown is the state's error; the sheet stays open with Save back in view.
        QCOMPARE(dialog.errorLabel()->text(), *dialog.state().error());
        QVERIFY(dialog.saveButton()->isVisibleTo(&dialog));
    }

    void cancelDuringASaveLetsItFinish()
    {
        QVERIFY(m_google->load({}));
        // The insert is held back, so the Cancel below comes while the request is still out.
        m_google->fake().stallRoute("POST", eventsPath, 1, 300);
        auto completion = std::make_shared<Completion>();
        // Made on the heap with WA_DeleteOnClose, so closing it schedules its deletion; the
        // QPointer shows when that happens.
        QPointer<EventEditorDialog> dialog = new EventEditorDialog(newItem(), recordIn(completion));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        dialog->show();
        dialog->state().setDetail(QStringLiteral("Dentist"));
        dialog->save();
        // Cancel hides the sheet at once, even though its save has not ended.
        dialog->reject();
        QVERIFY(!dialog->isVisible());
        // Runs the pending deferred deletes now; the dialog still exists afterwards, so it was not
        // deleted while its save was running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog); // kept until the save ends
        // Once the save ends, the dialog deletes itself.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
        // The save still completed once, finished was emitted once, and the item is stored.
        QCOMPARE(completion->saved.size(), 1);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!m_google->event(completion->saved.first()).isEmpty());
    }

    // The weekly sheet fits the screen's free area, whatever its size: the
    // form scrolls to its last row while Save and Cancel stay in sight.
    void theWeeklySheetFitsTheScreen_data()
    {
        // area is the free screen area the sheet has to fit; shot names the screenshot, if any.
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QString>("shot");
        QTest::newRow("roomy") << roomyScreen << QString();
        // A 768 px tall screen less a 28 px panel leaves 740.
        QTest::newRow("1366x768, 28 px panel") << QRect(0, 0, 1366, 740) << "editor_weekly_1366x768.png";
        // 1280x900 at twice the scale is 640x450; its 24 px panel is 12.
        QTest::newRow("1280x900 at 2x") << QRect(0, 0, 640, 438) << "editor_weekly_1280x900_2x.png";
    }

    void theWeeklySheetFitsTheScreen()
    {
        QFETCH(QRect, area);
        QFETCH(QString, shot);
        const ScopedFittingArea screen(area);
        EventEditorDialog dialog(newItem(), {});
        dialog.setShownDays(ShownDays::list(fixedNow.date()));
        dialog.state().setDetail(QStringLiteral("Lab"));
        dialog.state().setRepeatRule(RepeatRule::weekly);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The sheet, plus room for a title bar, fits inside the area.
        QVERIFY(dialog.height() + titleBarAllowance <= area.height());
        // The sheet is 790 high when there is room, and otherwise as tall as the area allows after
        // the title bar.
        QCOMPARE(dialog.height(), std::min(790, area.height() - titleBarAllowance));
        QPushButton *cancel = nullptr;
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            cancel = button->text() == u"Cancel" ? button : cancel;
        QVERIFY(cancel);
        for (QWidget *button : {static_cast<QWidget *>(dialog.saveButton()), static_cast<QWidget *>(cancel)}) {
            const QRect inSheet(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            // Save and Cancel lie wholly inside the sheet, outside the part that scrolls; the
            // message gives the button's bottom edge.
            QVERIFY2(dialog.rect().contains(inSheet), qPrintable(QString::number(inSheet.bottom())));
        }
        // The last row can be scrolled to, and then lies whole in the view.
        auto *scroll = dialog.findChild<QScrollArea *>();
        QWidget *last = dialog.row(Row::colours);
        // Scrolls with no margins, so the check below is on the row itself.
        scroll->ensureWidgetVisible(last, 0, 0);
        const QRect lastInView(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
        QVERIFY(scroll->viewport()->rect().contains(lastInView));
        if (!shot.isEmpty())
            saveShot(dialog, shot);
    }

    void screenshots()
    {
        // The term's classes: the first on the new item's day, the last eleven weeks on.
        const QDate lastClass = baseDay.addDays(77);
        const ScopedFittingArea roomy(roomyScreen);
        EventEditorDialog coursework(
            newItem({editingtest::timedClass("a", "MUSC141 Ethnomusicology", atLocalTime(baseDay, 9, 0, 0, berlin)),
                     editingtest::timedClass("b", "MUSC141 Ethnomusicology", atLocalTime(lastClass, 9, 0, 0, berlin))}),
            {});
        EditorState &state = coursework.state();
        // A weekly reading for MUSC141 on days 2 and 4, so every coursework row is shown.
        state.setIsCoursework(true);
        state.setCourse(QStringLiteral("MUSC141"));
        state.setKind(CourseworkKind::reading);
        state.setDetail(QStringLiteral("Chapter 4"));
        state.setRepeatRule(RepeatRule::weekly);
        state.setRepeatDays({2, 4});
        coursework.setShownDays(ShownDays::list(fixedNow.date()));
        coursework.show();
        QVERIFY(QTest::qWaitForWindowExposed(&coursework));
        // Weekly, so the sheet is at its full 790.
        QCOMPARE(coursework.height(), 790);
        // Until starts at the date of the last class of the course, eleven weeks after baseDay,
        // while Date stays on baseDay.
        QCOMPARE(coursework.row(Row::until)->findChild<QDateEdit *>()->date(), lastClass);
        QCOMPARE(coursework.row(Row::date)->findChild<QDateEdit *>()->date(), baseDay);
        saveShot(coursework, QStringLiteral("editor_new_coursework_weekly.png"));

        // The day moved past Until: both fields show the new day, Save stays on.
        coursework.row(Row::date)->findChild<QDateEdit *>()->setDate(lastClass.addDays(7));
        QVERIFY(coursework.saveButton()->isEnabled());
        // The wait gives the rows time to settle into their new layout before the picture is
        // taken.
        QTest::qWait(50); // the rows' new layout
        saveShot(coursework, QStringLiteral("editor_day_past_until.png"));

        // A three-day event: the times of its first and last days.
        EventEditorDialog trip(EditorState::forEdit(CalendarEvent(QStringLiteral("trip"), QStringLiteral("Trip to Lyon"),
                                                                  std::nullopt, atLocalTime(baseDay, 10, 0, 0, berlin),
                                                                  atLocalTime(baseDay.addDays(2), 16, 0, 0, berlin),
                                                                  false),
                                                    berlin, {}),
                               {});
        trip.setShownDays(ShownDays::list(fixedNow.date()));
        trip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&trip));
        QVERIFY(trip.saveButton()->isEnabled());
        saveShot(trip, QStringLiteral("editor_edit_three_days.png"));

        // The error picture needs a server for the edit's save to reach.
        QVERIFY(m_google->load({}));
        const CalendarEvent item = primaryItem();
        // The PATCH for the dentist item is refused with 403, so the save ends with an error
        // sentence.
        m_google->fake().failRoute("PATCH", eventsPath + "/" + item.id, 403,
                                   R"({"error":{"code":403,"message":"Insufficient Permission"}})");
        EventEditorDialog edit(EditorState::forEdit(item, berlin, {}), {});
        edit.setShownDays(ShownDays::list(fixedNow.date()));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.state().setTitle(QStringLiteral("Dentist (moved)"));
        edit.save();
        // Waits until the error is set, then until saving has ended, before the picture.
        QTRY_VERIFY_WITH_TIMEOUT(edit.state().error().has_value(), 10000);
        QTRY_VERIFY(!edit.state().saving());
        // The sentence sits under the form: scroll to the end to show it.
        edit.errorLabel()->setFocus();
        QTest::qWait(50);
        saveShot(edit, QStringLiteral("editor_edit_error.png"));
    }
};

// QTEST_MAIN calls initMain before it builds the QApplication, so the zone and locale are in place
// before any Qt code reads them.
QTEST_MAIN(TestEditorSheet)
#include "test_editor_sheet.moc"
