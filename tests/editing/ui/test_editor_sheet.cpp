#include "common/TestEnvironment.h"

#include "../EditingTestSupport.h"
#include "common/ZoneScope.h"

#include "Vandrel/data/changes/CalendarServiceSend.h"
#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/editing/EditorState.h"
#include "Vandrel/editing/ui/ColourSwatches.h"
#include "Vandrel/editing/ui/EventEditorDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QJsonDocument>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QTest>

#include <QCoroTimer>

#include <chrono>
#include <memory>

using namespace vandrel;
using namespace std::chrono_literals;
using Row = EditorRow;

namespace {

const QTimeZone berlin("Europe/Berlin");
// A Monday, the day every new item of these tests is made for.
const QDate baseDay(2026, 3, 2);
const QDateTime fixedNow = atLocalTime(QDate(2026, 3, 1), 10, 0, 0, berlin);

std::unique_ptr<EditorState> newItem(QList<CalendarEvent> events = {})
{
    return EditorState::forCreate(baseDay, fixedNow, berlin, std::move(events));
}

CalendarEvent primaryItem()
{
    return editingtest::allDayItem(QStringLiteral("dentist"), QStringLiteral("Dentist"), berlin, baseDay, 1);
}

// What the opener's completion saw.
struct Completion {
    QStringList saved;
    QPointer<QDialog> dialog;
    bool shownDuringRefresh = false;
};

// Stands for the main window's refresh: a short wait, while the sheet must stay.
QCoro::Task<> refreshThenRecord(std::shared_ptr<Completion> completion, QString id)
{
    co_await QCoro::sleepFor(50ms);
    completion->shownDuringRefresh = completion->dialog && completion->dialog->isVisible();
    completion->saved.append(id);
}

OnSaved recordIn(std::shared_ptr<Completion> completion)
{
    return [completion](QString id) { return refreshThenRecord(completion, std::move(id)); };
}

void saveShot(QWidget &widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    QVERIFY(widget.grab().save(QStringLiteral(SCREENSHOT_DIR "/") + name));
}

const QString eventsPath = QStringLiteral("/calendar/v3/calendars/primary/events");

} // namespace

class TestEditorSheet : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_GB.UTF-8"); }

private:
    std::unique_ptr<editingtest::StandIn> m_google;

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("en_GB"))); }
    void init() { m_google = std::make_unique<editingtest::StandIn>(); }
    void cleanup()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        m_google.reset();
    }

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

    void rowsFollowTheState()
    {
        QFETCH(QString, setup);
        QFETCH(QList<Row>, shown);
        QFETCH(QList<Row>, hidden);
        QFETCH(QString, prompt);
        QFETCH(int, height);
        EventEditorDialog dialog(setup == u"edit" ? EditorState::forEdit(primaryItem(), berlin, {}) : newItem(), {});
        EditorState &state = dialog.state();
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
        QCOMPARE(dialog.height(), height);
        QCOMPARE(dialog.width(), 500);
    }

    void untilIsNotBeforeTheDay()
    {
        EventEditorDialog dialog(newItem(), {});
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

    void theTitleHasTheFocusAtOpen()
    {
        QFETCH(bool, editing);
        EventEditorDialog dialog(editing ? EditorState::forEdit(primaryItem(), berlin, {}) : newItem(), {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.row(Row::title));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" lab"));
        const EditorState &state = dialog.state();
        QCOMPARE(editing ? state.title() : state.detail(), QStringLiteral(" lab"));
    }

    // Dates typed into Date and Until (en_US, M/d/yy) count once the field
    // is left: over the whole text, into one part, through a part that is
    // out of range on the way. The dates on the way leave the editor alone.
    void typedDates_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("part"); // a QDateTimeEdit::Section, or none for the whole text
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("typed");
        const int whole = QDateTimeEdit::NoSection;
        QTest::newRow("date, whole") << Row::date << baseDay << whole << "1/5/27" << QDate(2027, 1, 5);
        QTest::newRow("date, whole, full parts") << Row::date << baseDay << whole << "12/25/26" << QDate(2026, 12, 25);
        QTest::newRow("date, the day") << Row::date << baseDay << int(QDateTimeEdit::DaySection) << "15"
                                       << QDate(2026, 3, 15);
        QTest::newRow("date, the year") << Row::date << baseDay << int(QDateTimeEdit::YearSection) << "27"
                                        << QDate(2027, 3, 2);
        QTest::newRow("date, a month short of the day") << Row::date << QDate(2027, 1, 31)
                                                        << int(QDateTimeEdit::MonthSection) << "2" << QDate(2027, 2, 28);
        QTest::newRow("until, whole") << Row::until << baseDay << whole << "1/5/27" << QDate(2027, 1, 5);
        QTest::newRow("until, a month first before the day")
            << Row::until << baseDay << int(QDateTimeEdit::MonthSection) << "12" << QDate(2026, 12, 2);
        QTest::newRow("until, the year") << Row::until << baseDay << int(QDateTimeEdit::YearSection) << "27"
                                         << QDate(2027, 6, 2);
        QTest::newRow("until, the day") << Row::until << baseDay << int(QDateTimeEdit::DaySection) << "9"
                                        << QDate(2026, 6, 9);
        QTest::newRow("until before the day") << Row::until << baseDay << whole << "2/1/26" << baseDay;
    }

    void typedDates()
    {
        QFETCH(Row, row);
        QFETCH(QDate, start);
        QFETCH(int, part);
        QFETCH(QString, keys);
        QFETCH(QDate, typed);
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        EventEditorDialog dialog(newItem(), {});
        EditorState &state = dialog.state();
        state.setDay(start);
        state.setRepeatRule(RepeatRule::weekly);
        state.setRepeatUntil(baseDay.addMonths(3));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *field = dialog.row(row)->findChild<QDateEdit *>();
        QCOMPARE(field->displayFormat(), QStringLiteral("M/d/yy"));
        field->setFocus();
        QVERIFY(field->hasFocus());
        if (part == QDateTimeEdit::NoSection)
            field->selectAll();
        else
            field->setSelectedSection(QDateTimeEdit::Section(part));
        const QDate untilBefore = state.repeatUntil();
        QTest::keyClicks(field, keys);
        if (row == Row::date)
            QCOMPARE(state.repeatUntil(), untilBefore);
        dialog.row(Row::location)->setFocus();
        QVERIFY(!field->hasFocus());
        QCOMPARE(row == Row::date ? state.day() : state.repeatUntil(), typed);
        QCOMPARE(field->date(), typed);
    }

    // Keyboard only: the title as the sheet opens, Tab, a date, Return saves.
    void keyboardOnlyNewItem()
    {
        QVERIFY(m_google->load({}));
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        auto completion = std::make_shared<Completion>();
        EventEditorDialog dialog(newItem(), recordIn(completion));
        completion->dialog = &dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Dentist"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.row(Row::date)->findChild<QDateEdit *>());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1/5/27"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(completion->saved.size(), 1, 10000);
        const QJsonObject saved = m_google->event(completion->saved.first());
        QCOMPARE(saved.value("summary").toString(), QStringLiteral("Dentist"));
        const QDateTime start = QDateTime::fromString(saved.value("start").toObject().value("dateTime").toString(), Qt::ISODate);
        QCOMPARE(start.toTimeZone(berlin).date(), QDate(2027, 1, 5));
    }

    // The title changes on another device while the sheet is open; the
    // student types only a location and presses Return.
    void aLocationSaveKeepsATitleChangedElsewhere()
    {
        QVERIFY(m_google->load({editingtest::object("{'id': 'ev1', 'summary': 'Edit me',"
                                                    " 'start': {'daysFromToday': 1, 'time': '09:00'},"
                                                    " 'durationMinutes': 60}")}));
        const QDate tomorrow = QDateTime::currentDateTimeUtc().toTimeZone(berlin).date().addDays(1);
        const CalendarEvent item(QStringLiteral("ev1"), QStringLiteral("Edit me"), std::nullopt,
                                 atLocalTime(tomorrow, 9, 0, 0, berlin), atLocalTime(tomorrow, 10, 0, 0, berlin), false);
        auto completion = std::make_shared<Completion>();
        EventEditorDialog dialog(EditorState::forEdit(item, berlin, {}), recordIn(completion));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));

        const QString token = QCoro::waitFor(GoogleToken::accessToken());
        QCoro::waitFor(CalendarService::send("PATCH", CalendarService::eventURL("ev1"),
                                             QJsonObject{{"summary", "Edit me (moved)"}}, token));

        QLineEdit *location = nullptr;
        for (QLineEdit *field : dialog.findChildren<QLineEdit *>())
            if (field->placeholderText() == QLatin1String("Location"))
                location = field;
        QVERIFY(location);
        location->setFocus();
        QTest::keyClicks(location, QStringLiteral("Room 9"));
        QTest::keyClick(location, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(completion->saved, QStringList{"ev1"}, 10000);
        const QJsonObject stored = m_google->event(QStringLiteral("ev1"));
        QCOMPARE(stored.value("summary").toString(), QStringLiteral("Edit me (moved)"));
        QCOMPARE(stored.value("location").toString(), QStringLiteral("Room 9"));
        const auto patches = m_google->requests("PATCH");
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
        state.setRepeatUntil(baseDay.addDays(14));
        auto *date = dialog.row(Row::date)->findChild<QDateEdit *>();
        auto *until = dialog.row(Row::until)->findChild<QDateEdit *>();

        date->setDate(baseDay.addDays(21));
        QCOMPARE(until->date(), baseDay.addDays(21));
        QCOMPARE(state.repeatUntil(), until->date());
        QVERIFY(dialog.saveButton()->isEnabled());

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
        for (const QByteArray &tz : tzForms("Europe/Berlin")) {
            QTest::addRow("%s, timed", tz.constData()) << tz << false;
            QTest::addRow("%s, all day", tz.constData()) << tz << true;
        }
    }

    void systemZoneFromEveryTZForm()
    {
        QFETCH(QByteArray, tz);
        QFETCH(bool, allDay);
        const ZoneScope zone(tz);
        QVERIFY(m_google->load({}));
        QWidget window;
        QPointer<EventEditorDialog> dialog = createEventEditor(&window, EditorMode::create(baseDay), {});
        EditorState &state = dialog->state();
        QCOMPARE(state.zone().offsetFromUtc(fixedNow), berlin.offsetFromUtc(fixedNow));
        state.setDetail(QStringLiteral("Lab"));
        state.setAllDay(allDay);
        if (!allDay)
            state.setTimes(state.timeOnDay(9, 0), state.timeOnDay(10, 30));
        QVERIFY(dialog->saveButton()->isEnabled());
        dialog->save();
        QTRY_COMPARE_WITH_TIMEOUT(m_google->requests("POST").size(), 1, 10000);

        const QJsonObject body = QJsonDocument::fromJson(m_google->requests("POST").first().body).object();
        const QJsonObject start = body.value("start").toObject(), end = body.value("end").toObject();
        if (allDay) {
            QCOMPARE(start.value("date").toString(), QStringLiteral("2026-03-02"));
            QCOMPARE(end.value("date").toString(), QStringLiteral("2026-03-03"));
        } else {
            QCOMPARE(start.value("dateTime").toString(), QStringLiteral("2026-03-02T09:00:00+01:00"));
            QCOMPARE(end.value("dateTime").toString(), QStringLiteral("2026-03-02T10:30:00+01:00"));
            QCOMPARE(start.value("timeZone").toString(), QStringLiteral("Europe/Berlin"));
        }
        QTRY_VERIFY(!dialog || !dialog->state().saving());
    }

    void courseOptionsFallBack_data()
    {
        QTest::addColumn<QList<Course>>("stored");
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<QStringList>("labels");
        const QList<CalendarEvent> classes{
            editingtest::timedClass("a", "MUSC141 Ethnomusicology", atLocalTime(baseDay, 9, 0, 0, berlin)),
            editingtest::timedClass("b", "HIST200", atLocalTime(baseDay, 11, 0, 0, berlin))};
        QTest::newRow("nothing") << QList<Course>{} << QList<CalendarEvent>{} << QStringList{};
        QTest::newRow("derived from classes") << QList<Course>{} << classes
                                              << QStringList{"HIST200", "MUSC141 (Ethnomusicology)"};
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
        dialog.state().setIsCoursework(true);
        QComboBox *course = dialog.courseBox();
        QCOMPARE(course->itemText(0), QStringLiteral("None"));
        QCOMPARE(course->itemText(1), QStringLiteral("MUSC141 (Ethnomusicology)"));
        course->activated(1);
        QCOMPARE(dialog.state().course(), QStringLiteral("MUSC141"));
    }

    void weekdaysFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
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
        QCOMPARE(buttons.first()->size(), QSize(30, 30));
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
    // Tab into them selects it), they take the typed time.
    void timeFieldsShowHoursAndMinutes_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("time");
        QTest::newRow("C.UTF-8, Starts") << QLocale(QStringLiteral("C.UTF-8")) << Row::starts << "08:15" << "0930"
                                         << QTime(9, 30);
        QTest::newRow("C.UTF-8, Ends") << QLocale(QStringLiteral("C.UTF-8")) << Row::ends << "10:45" << "14:05"
                                       << QTime(14, 5);
        QTest::newRow("C") << QLocale::c() << Row::starts << "08:15" << "9:30" << QTime(9, 30);
        QTest::newRow("POSIX") << QLocale(QStringLiteral("POSIX")) << Row::ends << "10:45" << "1405" << QTime(14, 5);
        QTest::newRow("en_GB") << QLocale(QStringLiteral("en_GB")) << Row::starts << "08:15" << "0930" << QTime(9, 30);
        QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")) << Row::ends << "10:45 AM" << "11:50"
                               << QTime(11, 50);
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
        dialog.state().setStartTime(atLocalTime(baseDay, 8, 15, 0, berlin));
        dialog.state().setEndTime(atLocalTime(baseDay, 10, 45, 0, berlin));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *field = dialog.row(row)->findChild<QTimeEdit *>();
        QVERIFY(field);
        QVERIFY2(!field->displayFormat().contains(u's'), qPrintable(field->displayFormat()));
        QCOMPARE(field->text(), shown);

        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Tab);
        const EditorState &state = dialog.state();
        QCOMPARE((row == Row::starts ? state.startTime() : state.endTime()).toTimeZone(berlin).time(), time);
        if (row == Row::ends && locale.language() == QLocale::C)
            saveShot(dialog, QStringLiteral("editor_times_c_locale.png"));
    }

    void lastWeekdayUntickedDisablesSave()
    {
        EventEditorDialog dialog(newItem(), {});
        dialog.state().setDetail(QStringLiteral("Test"));
        dialog.state().setRepeatRule(RepeatRule::weekly);
        // The day's own weekday (Monday, 2) is ticked to start with.
        QAbstractButton *monday = dialog.weekdayButtons().first();
        QVERIFY(monday->isChecked());
        QVERIFY(dialog.saveButton()->isEnabled());
        monday->click();
        QVERIFY(!monday->isChecked());
        QVERIFY(dialog.state().repeatDays().isEmpty());
        QVERIFY(!dialog.saveButton()->isEnabled());
        dialog.weekdayButtons()[3]->click();
        QCOMPARE(dialog.state().repeatDays(), QSet<int>{5});
        QVERIFY(dialog.saveButton()->isEnabled());
    }

    void swatchesInTwoRowsOfSix()
    {
        ColourSwatches swatches;
        swatches.resize(460, 120);
        swatches.show();
        QVERIFY(QTest::qWaitForWindowExposed(&swatches));
        const QStringList names{"Calendar colour", "Tomato", "Flamingo", "Tangerine", "Banana", "Sage",
                                "Basil", "Peacock", "Blueberry", "Lavender", "Grape", "Graphite"};
        const auto buttons = swatches.buttons();
        QCOMPARE(buttons.size(), 12);
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(buttons[i]->accessibleName(), names[i]);
            QCOMPARE(buttons[i]->y(), buttons[i < 6 ? 0 : 6]->y());
            if (i % 6)
                QVERIFY(buttons[i]->x() > buttons[i - 1]->x());
        }
        QVERIFY(buttons[6]->y() > buttons[0]->y());
    }

    void swatchRingFollowsTheSelection_data()
    {
        QTest::addColumn<std::optional<QString>>("selection");
        QTest::addColumn<int>("ringed");
        QTest::addColumn<QString>("heading");
        QTest::newRow("none") << std::optional<QString>() << 0 << "Colour (Calendar colour)";
        QTest::newRow("Peacock") << std::optional<QString>("7") << 7 << "Colour (Peacock)";
        QTest::newRow("closed task") << std::optional<QString>("8") << 11 << "Colour (Graphite)";
        QTest::newRow("unknown") << std::optional<QString>("99") << -1 << "Colour (Calendar colour)";
    }

    void swatchRingFollowsTheSelection()
    {
        QFETCH(std::optional<QString>, selection);
        QFETCH(int, ringed);
        QFETCH(QString, heading);
        ColourSwatches swatches;
        swatches.setSelection(selection);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(swatches.buttons()[i]->isChecked(), i == ringed);
        QCOMPARE(swatches.heading(), heading);
    }

    void pickingASwatchSetsTheColourOnce()
    {
        EventEditorDialog dialog(newItem(), {});
        QSignalSpy picks(dialog.swatches(), &ColourSwatches::picked);
        QAbstractButton *peacock = dialog.swatches()->buttons()[7];
        peacock->click();
        QCOMPARE(picks.size(), 1);
        QCOMPARE(dialog.state().colourChoice(), ColourChoice(std::optional<QString>("7")));
        QCOMPARE(dialog.swatches()->heading(), QStringLiteral("Colour (Peacock)"));
        peacock->click(); // the same swatch again still counts as a pick
        QCOMPARE(picks.size(), 2);
        QVERIFY(peacock->isChecked());
        dialog.swatches()->buttons()[0]->click();
        QCOMPARE(dialog.state().colourChoice(), ColourChoice(std::optional<QString>()));
    }

    void emptyTitleCannotBeSaved()
    {
        EventEditorDialog dialog(newItem(), {});
        QVERIFY(!dialog.saveButton()->isEnabled());
        auto *title = dialog.row(Row::title)->findChild<QLineEdit *>();
        title = title ? title : qobject_cast<QLineEdit *>(dialog.row(Row::title));
        QTest::keyClicks(title, QStringLiteral("Test"));
        QCOMPARE(dialog.state().detail(), QStringLiteral("Test"));
        QVERIFY(dialog.saveButton()->isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Test"));
    }

    void weeklySaveWaitsForTheRefresh()
    {
        QVERIFY(m_google->load({}));
        m_google->fake().stallRoute("POST", eventsPath, 1, 300);
        auto completion = std::make_shared<Completion>();
        EventEditorDialog dialog(newItem(), recordIn(completion));
        completion->dialog = &dialog;
        dialog.show();
        dialog.state().setDetail(QStringLiteral("Test"));
        dialog.state().setRepeatRule(RepeatRule::weekly);
        dialog.weekdayButtons()[2]->click(); // Wednesday besides Monday
        dialog.save();
        QVERIFY(dialog.busyIndicator()->isVisibleTo(&dialog));
        QVERIFY(!dialog.saveButton()->isVisibleTo(&dialog));
        QTRY_COMPARE_WITH_TIMEOUT(completion->saved.size(), 1, 10000);
        QVERIFY(completion->shownDuringRefresh);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QJsonObject saved = m_google->event(completion->saved.first());
        QCOMPARE(saved.value("summary").toString(), QStringLiteral("Test"));
        const QString rule = saved.value("recurrence").toArray().first().toString();
        QVERIFY2(rule.contains("FREQ=WEEKLY") && rule.contains("MO") && rule.contains("WE"), qPrintable(rule));
    }

    void refusedSaveShowsItsSentence()
    {
        QVERIFY(m_google->load({}));
        m_google->fake().failRoute("POST", eventsPath, 403, R"({"error":{"code":403,"message":"Insufficient Permission"}})");
        auto completion = std::make_shared<Completion>();
        EventEditorDialog dialog(newItem(), recordIn(completion));
        dialog.show();
        dialog.state().setDetail(QStringLiteral("Test"));
        dialog.save();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.state().saving(), 10000);
        QVERIFY(dialog.isVisible());
        QVERIFY(completion->saved.isEmpty());
        QVERIFY(dialog.errorLabel()->isVisibleTo(&dialog));
        QVERIFY(!dialog.errorLabel()->text().isEmpty());
        QCOMPARE(dialog.errorLabel()->text(), *dialog.state().error());
        QVERIFY(dialog.saveButton()->isVisibleTo(&dialog));
    }

    void cancelDuringASaveLetsItFinish()
    {
        QVERIFY(m_google->load({}));
        m_google->fake().stallRoute("POST", eventsPath, 1, 300);
        auto completion = std::make_shared<Completion>();
        QPointer<EventEditorDialog> dialog = new EventEditorDialog(newItem(), recordIn(completion));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        dialog->show();
        dialog->state().setDetail(QStringLiteral("Dentist"));
        dialog->save();
        dialog->reject();
        QVERIFY(!dialog->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dialog); // kept until the save ends
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
        QCOMPARE(completion->saved.size(), 1);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!m_google->event(completion->saved.first()).isEmpty());
    }

    void screenshots()
    {
        // The term's classes: the first on the new item's day, the last eleven weeks on.
        const QDate lastClass = baseDay.addDays(77);
        EventEditorDialog coursework(
            newItem({editingtest::timedClass("a", "MUSC141 Ethnomusicology", atLocalTime(baseDay, 9, 0, 0, berlin)),
                     editingtest::timedClass("b", "MUSC141 Ethnomusicology", atLocalTime(lastClass, 9, 0, 0, berlin))}),
            {});
        EditorState &state = coursework.state();
        state.setIsCoursework(true);
        state.setCourse(QStringLiteral("MUSC141"));
        state.setKind(CourseworkKind::reading);
        state.setDetail(QStringLiteral("Chapter 4"));
        state.setRepeatRule(RepeatRule::weekly);
        state.setRepeatDays({2, 4});
        coursework.show();
        QVERIFY(QTest::qWaitForWindowExposed(&coursework));
        QCOMPARE(coursework.height(), 790);
        QCOMPARE(coursework.row(Row::until)->findChild<QDateEdit *>()->date(), lastClass);
        QCOMPARE(coursework.row(Row::date)->findChild<QDateEdit *>()->date(), baseDay);
        saveShot(coursework, QStringLiteral("editor_new_coursework_weekly.png"));

        // The day moved past Until: both fields show the new day, Save stays on.
        coursework.row(Row::date)->findChild<QDateEdit *>()->setDate(lastClass.addDays(7));
        QVERIFY(coursework.saveButton()->isEnabled());
        QTest::qWait(50); // the rows' new layout
        saveShot(coursework, QStringLiteral("editor_day_past_until.png"));

        // A three-day event: the times of its first and last days.
        EventEditorDialog trip(EditorState::forEdit(CalendarEvent(QStringLiteral("trip"), QStringLiteral("Trip to Lyon"),
                                                                  std::nullopt, atLocalTime(baseDay, 10, 0, 0, berlin),
                                                                  atLocalTime(baseDay.addDays(2), 16, 0, 0, berlin),
                                                                  false),
                                                    berlin, {}),
                               {});
        trip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&trip));
        QVERIFY(trip.saveButton()->isEnabled());
        saveShot(trip, QStringLiteral("editor_edit_three_days.png"));

        QVERIFY(m_google->load({}));
        const CalendarEvent item = primaryItem();
        m_google->fake().failRoute("PATCH", eventsPath + "/" + item.id, 403,
                                   R"({"error":{"code":403,"message":"Insufficient Permission"}})");
        EventEditorDialog edit(EditorState::forEdit(item, berlin, {}), {});
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.state().setTitle(QStringLiteral("Dentist (moved)"));
        edit.save();
        QTRY_VERIFY_WITH_TIMEOUT(edit.state().error().has_value(), 10000);
        QTRY_VERIFY(!edit.state().saving());
        // The sentence sits under the form: scroll to the end to show it.
        edit.errorLabel()->setFocus();
        QTest::qWait(50);
        saveShot(edit, QStringLiteral("editor_edit_error.png"));
    }
};

QTEST_MAIN(TestEditorSheet)
#include "test_editor_sheet.moc"
