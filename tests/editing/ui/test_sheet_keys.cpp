// Every sheet of ours, every button in it: Return, Enter and Space on the
// focused button press that button and no other.
#include "common/TestEnvironment.h"
#include "editing/EditingTestSupport.h"
#include "editing/MemoryKeyValueStore.h"

#include "Vandrel/editing/CourseStore.h"
#include "Vandrel/editing/EditorState.h"
#include "Vandrel/editing/ui/DeleteConfirmation.h"
#include "Vandrel/editing/ui/EventEditorDialog.h"
#include "Vandrel/editing/ui/courses/CourseEditDialog.h"
#include "Vandrel/editing/ui/courses/CourseRenameDialog.h"
#include "Vandrel/editing/ui/detail/EventDetailDialog.h"

#include "Vandrel/data/model/LocalTime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace vandrel;

namespace {

// Checks that, in each of six sheets, pressing Return, keypad Enter or Space on whichever
// keyboard-reachable button has focus emits clicked on that button alone and leaves the sheet
// shown. The data function pairs every sheet factory with the three keys. The test function builds
// one throwaway sheet to count its reachable buttons, then builds a fresh sheet for each button
// index, so every press starts from an untouched dialog. The fixed zone and day give the sample
// events a stable wall-clock time.
const QTimeZone berlin("Europe/Berlin");
const QDate day(2026, 3, 2);

// A timed, non-all-day event from 09:00 to 10:00 Berlin time on the fixed day, used by the edit,
// details and delete sheets.
CalendarEvent ownEvent()
{
    return CalendarEvent(QStringLiteral("ev1"), QStringLiteral("Dentist"), QStringLiteral("Main St 12"),
                         atLocalTime(day, 9, 0, 0, berlin), atLocalTime(day, 10, 0, 0, berlin), false);
}

using Sheet = std::function<std::unique_ptr<QDialog>()>;

// The buttons the keyboard can reach in a shown sheet, in the order they were made.
QList<QAbstractButton *> reachableButtons(QDialog &sheet)
{
    // Order follows findChildren, so the same factory yields the same order on every call, which
    // lets an index pick the same button in each fresh sheet.
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *button : sheet.findChildren<QAbstractButton *>()) {
        // isVisibleTo checks relative to the sheet, so a button under a hidden container is left
        // out. Buttons without Tab focus are mouse-only and cannot take keyboard focus here.
        if (button->isVisibleTo(&sheet) && button->isEnabled() && (button->focusPolicy() & Qt::TabFocus))
            buttons.append(button);
    }
    return buttons;
}

// In-memory cloud and local stores behind a CourseStore whose event source yields an empty list,
// so the course edit sheet needs neither disk nor network. cloud and local are declared first
// because members are built in order and store takes them by reference.
struct Fixture {
    editingtest::MemoryKeyValueStore cloud;
    editingtest::MemoryKeyValueStore local;
    CourseStore store{cloud, local, [] { return QList<CalendarEvent>(); }};
};

} // namespace

// Lets the factory type be stored in and fetched from a QTest data column.
Q_DECLARE_METATYPE(Sheet)

class TestSheetKeys : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private:
    // A temporary directory used as the home directory for the whole run; it is removed when the
    // test object is destroyed.
    QTemporaryDir m_home;
    Fixture m_courses;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        testenv::useHome(m_home.path());
    }

    void theKeyPressesTheFocusedButton_data()
    {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<int>("key");
        const QList<std::pair<const char *, Sheet>> sheets{
            {"new item, weekly", [] {
                 // A new item starting at 08:00 on the fixed day, filled in before the state is
                 // moved into the dialog.
                 auto state = EditorState::forCreate(day, atLocalTime(day, 8, 0, 0, berlin), berlin, {});
                 state->setDetail(QStringLiteral("Lab"));
                 state->setRepeatRule(RepeatRule::weekly);
                 return std::make_unique<EventEditorDialog>(std::move(state), OnSaved());
             }},
            {"edit", [] { return std::make_unique<EventEditorDialog>(EditorState::forEdit(ownEvent(), berlin, {}), OnSaved()); }},
            {"details", [] { return std::make_unique<detail::EventDetailDialog>(ownEvent(), QList<CalendarEvent>(),
                                                                                 detail::DetailActionRunner::ChangeCallback()); }},
            {"course edit", [this] {
                 // Captures this to reach the fixture's store; a random id keeps the course
                 // distinct from others.
                 return std::make_unique<CourseEditDialog>(m_courses.store, Course{QUuid::createUuid(), "MUSC141", "Ethnomusicology"});
             }},
            {"course rename, looking", [] {
                 // Both courses carry a null id and an empty second field.
                 return std::make_unique<CourseRenameDialog>(Course{QUuid(), "MUSC141", ""}, Course{QUuid(), "MUSC142", ""});
             }},
            {"delete confirmation", [] {
                 // The raw pointer is wrapped so this sheet is owned and destroyed like the
                 // others; the callback does nothing.
                 return std::unique_ptr<QDialog>(makeDeleteConfirmation(ownEvent(), [] {}, nullptr));
             }},
        };
        // Each sheet gives three rows, such as "edit, Return", "edit, Enter" and "edit, Space", 18
        // rows in all.
        for (const auto &[name, make] : sheets) {
            QTest::addRow("%s, Return", name) << make << int(Qt::Key_Return);
            QTest::addRow("%s, Enter", name) << make << int(Qt::Key_Enter);
            QTest::addRow("%s, Space", name) << make << int(Qt::Key_Space);
        }
    }

    void theKeyPressesTheFocusedButton()
    {
        QFETCH(Sheet, sheet);
        QFETCH(int, key);
        // A keypad Enter arrives with KeypadModifier set; Return and Space carry no modifier.
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        int count = 0;
        {
            // The probe only counts buttons. It must be shown so that isVisibleTo reflects the
            // laid-out sheet, and it is destroyed at the end of the block.
            const std::unique_ptr<QDialog> probe = sheet();
            // Without this a close could delete the dialog while the unique_ptr still owns it.
            probe->setAttribute(Qt::WA_DeleteOnClose, false);
            probe->show();
            count = int(reachableButtons(*probe).size());
        }
        // With fewer than two buttons the check that no other button was pressed would prove
        // nothing.
        QVERIFY(count >= 2);
        for (int index = 0; index < count; ++index) {
            const std::unique_ptr<QDialog> shown = sheet();
            shown->setAttribute(Qt::WA_DeleteOnClose, false);
            shown->show();
            // Focus and key events only reach widgets of an active window.
            QVERIFY(QTest::qWaitForWindowActive(shown.get()));
            const QList<QAbstractButton *> buttons = reachableButtons(*shown);
            // An equal count means index still names the same button as in the probe.
            QCOMPARE(buttons.size(), count);
            // What a press does is each sheet's own test; here only which button it presses.
            QList<std::shared_ptr<QSignalSpy>> clicks;
            for (QAbstractButton *button : buttons) {
                // With every clicked connection cut, the spy is the only receiver, so a press
                // cannot close or change the sheet before the checks below run.
                QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
                clicks.append(std::make_shared<QSignalSpy>(button, &QAbstractButton::clicked));
            }
            QAbstractButton *focused = buttons[index];
            // Label for failure messages; buttons without text fall back on their accessible name.
            const QString name = focused->text().isEmpty() ? focused->accessibleName() : focused->text();
            focused->setFocus(Qt::TabFocusReason);
            QVERIFY2(focused->hasFocus(), qPrintable(name));
            QTest::keyClick(focused, Qt::Key(key), modifiers);
            // For three buttons with index 1 focused, the spies must read 0, 1 and 0.
            for (int other = 0; other < count; ++other)
                QVERIFY2(clicks[other]->size() == (other == index ? 1 : 0),
                         qPrintable(name + QStringLiteral(" focused, ") +
                                    (buttons[other]->text().isEmpty() ? buttons[other]->accessibleName()
                                                                      : buttons[other]->text()) +
                                    QStringLiteral(" pressed %1 times").arg(clicks[other]->size())));
            // Since the buttons' own handlers were disconnected, nothing should have closed the
            // sheet.
            QVERIFY(shown->isVisible());
        }
    }
};


// Builds the application, calls initMain before it exists, and runs every private slot in order.
QTEST_MAIN(TestSheetKeys)
#include "test_sheet_keys.moc"
