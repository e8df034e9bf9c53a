// The course list's section and its edit sheet: normalised codes, duplicates,
// when a rename is offered, and the rename sheet opening only after the edit
// sheet has finished, with the sheet flag up throughout.
#include "common/TestEnvironment.h"
#include "editing/MemoryKeyValueStore.h"

#include "Vandrel/editing/CourseSheetFlag.h"
#include "Vandrel/editing/CourseStore.h"
#include "Vandrel/editing/ui/courses/CourseEditDialog.h"
#include "Vandrel/editing/ui/courses/CourseRenameDialog.h"
#include "Vandrel/editing/ui/courses/CourseSheets.h"
#include "Vandrel/editing/ui/courses/CoursesSection.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vandrel;

namespace {

using MemoryStore = editingtest::MemoryKeyValueStore;

// A store holding MUSC141 (Ethnomusicology), HIST200 and ART300 (Studio).
struct Fixture {
    // Two separate in-memory stores back the CourseStore. Tests change their contents and flags
    // directly to make reads or writes fail.
    MemoryStore cloud;
    MemoryStore local;
    // The callable hands the store its cached calendar events. Returning none keeps the list to
    // exactly the three courses added below.
    CourseStore store{cloud, local, [] { return QList<CalendarEvent>(); }};
    Fixture()
    {
        // Each course gets a fresh id. HIST200 has an empty name, so its label is the bare code,
        // as labels() callers expect.
        store.upsert(Course{QUuid::createUuid(), "MUSC141", "Ethnomusicology"});
        store.upsert(Course{QUuid::createUuid(), "HIST200", ""});
        store.upsert(Course{QUuid::createUuid(), "ART300", "Studio"});
    }
    // Returns a default Course when no code matches; callers only pass codes the fixture holds.
    Course find(const QString &code) const
    {
        for (const Course &course : store.courses())
            if (course.code == code)
                return course;
        return {};
    }
    // Keeps the order of store.courses(), so comparing against a list also checks that the store
    // sorts by code.
    QStringList labels() const
    {
        QStringList result;
        for (const Course &course : store.courses())
            result.append(course.label());
        return result;
    }
};

// Writes a PNG of the widget into a "screenshots" folder beside the application's directory,
// creating the folder first. A failed save fails the running test, but the caller goes on.
void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
    QDir().mkpath(folder);
    QVERIFY(widget->grab().save(folder + "/" + name + ".png"));
}

} // namespace

class TestCourseSheets : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private Q_SLOTS:
    // Drops the shared sheet flag after every test, so a test that fails with a sheet open cannot
    // leave it raised for the next.
    void cleanup() { setCourseSheetShowing(false); }

    void editSheet_data()
    {
        QTest::addColumn<QString>("editing"); // empty: adding
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("canSave");
        QTest::addColumn<bool>("offersRename");

        // Shown when saving will go on to offer a rename of future events.
        const QString renameNote = "After saving, you'll see the future events that use this course and choose "
                                   "which to rename.";
        // "bio-110" is accepted with no message because it is a new, unlisted code.
        QTest::newRow("new course, typed loosely") << "" << "bio-110" << "" << "" << true << false;
        // "musc-141" is compared after normalising, so it clashes with MUSC141, and the message
        // names the normalised code.
        QTest::newRow("new course, code listed") << "" << "musc-141" << "" << "MUSC141 is already in the list."
                                                 << false << false;
        // A code with no letters blocks saving but shows no message.
        QTest::newRow("new course, no letters") << "" << " - " << "Name" << "" << false << false;
        QTest::newRow("same course, same code") << "MUSC141" << "MUSC141" << "Ethnomusicology" << "" << true << false;
        // Editing HIST200 to ART300's code blocks saving, yet a rename is still offered because
        // the code differs from the original.
        QTest::newRow("another course's code") << "HIST200" << "art300" << "" << "ART300 is already in the list."
                                               << false << true;
        // A change in the name's case counts as a change and offers a rename. Leading and trailing
        // whitespace (the "padded" row) does not.
        QTest::newRow("name case changed") << "MUSC141" << "MUSC141" << "ethnomusicology" << renameNote << true
                                           << true;
        // Hyphen and case in the code alone are not a change: "musc-141" is the same course as
        // MUSC141.
        QTest::newRow("code hyphen and case only") << "MUSC141" << "musc-141" << "Ethnomusicology" << "" << true
                                                   << false;
        QTest::newRow("name padded only") << "MUSC141" << "MUSC141" << "  Ethnomusicology \n" << "" << true << false;
        QTest::newRow("code changed") << "HIST200" << "HIST210" << "" << renameNote << true << true;
    }

    void editSheet()
    {
        QFETCH(QString, editing);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, canSave);
        QFETCH(bool, offersRename);

        Fixture fixture;
        std::optional<Course> original;
        if (!editing.isEmpty())
            original = fixture.find(editing);
        CourseEditDialog dialog(fixture.store, original);
        // Cleared so that if the dialog closes, Qt does not delete a dialog that lives on the
        // stack.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.codeField()->setText(code);
        dialog.nameField()->setText(name);
        // Checked straight after setText with no event processing, so the dialog must update its
        // message, save state and rename offer as the text changes.
        QCOMPARE(dialog.messageLabel()->text(), message);
        QCOMPARE(dialog.canSave(), canSave);
        QCOMPARE(dialog.saveButton()->isEnabled(), canSave);
        QCOMPARE(dialog.willOfferRename(), offersRename);
    }

    void aNewCourseIsStoredNormalisedInCodeOrderAndNeverRenames()
    {
        Fixture fixture;
        CourseSheets sheets(fixture.store);
        QWidget host;
        // The presenter shows the sheets' dialogs over `host`; currentSheet() gives the dialog on
        // show.
        CourseSheetsPresenter presenter(sheets, &host);
        // A brand-new course has nothing to rename, so this spy must stay at zero.
        QSignalSpy renames(&sheets, &CourseSheets::renamingChanged);

        sheets.addCourse();
        // The flag goes up as soon as the sheet is requested, before any event is processed.
        QVERIFY(courseSheetShowing());
        auto *dialog = qobject_cast<CourseEditDialog *>(presenter.currentSheet());
        QVERIFY(dialog);
        dialog->codeField()->setText("bio-110");
        dialog->nameField()->setText("  Biology ");
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);

        // The save reaches the store at once: the code is normalised to BIO110, the name is
        // trimmed, and BIO110 sorts between ART300 and HIST200.
        QCOMPARE(fixture.labels(),
                 QStringList({"ART300 (Studio)", "BIO110 (Biology)", "HIST200", "MUSC141 (Ethnomusicology)"}));
        // Polled because the flag drops only after the sheet has finished closing, later in the
        // event loop.
        QTRY_VERIFY(!courseSheetShowing());
        QVERIFY(!sheets.renaming());
        QCOMPARE(renames.count(), 0);
    }

    void cancelLeavesTheListAndClearsTheFlag()
    {
        Fixture fixture;
        const QStringList before = fixture.labels();
        CourseSheets sheets(fixture.store);
        QWidget host;
        CourseSheetsPresenter presenter(sheets, &host);

        sheets.editCourse(fixture.find("HIST200"));
        auto *dialog = qobject_cast<CourseEditDialog *>(presenter.currentSheet());
        QVERIFY(dialog);
        // This typed code must never reach the store, since Escape cancels the sheet.
        dialog->codeField()->setText("HIST999");
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(courseSheetShowing()); // until the sheet has finished closing
        QTRY_VERIFY(!courseSheetShowing());
        QCOMPARE(fixture.labels(), before);
        QVERIFY(!sheets.editing());
        QVERIFY(!sheets.renaming());
    }

    // The rename sheet appears only once the edit sheet has finished; the flag
    // stays up across the hand-over and drops when the rename sheet closes.
    void aSavedNameChangeChainsToTheRenameSheet()
    {
        Fixture fixture;
        CourseSheets sheets(fixture.store);
        QWidget host;
        CourseSheetsPresenter presenter(sheets, &host);
        // `order` and `flagSeen` record, step by step, which event came first and whether the flag
        // was up at that moment.
        QList<QString> order;
        QList<bool> flagSeen;

        const Course old = fixture.find("MUSC141");
        sheets.editCourse(old);
        auto *edit = qobject_cast<CourseEditDialog *>(presenter.currentSheet());
        QVERIFY(edit);
        connect(edit, &QDialog::finished, this, [&] {
            order.append("edit finished");
            flagSeen.append(courseSheetShowing());
        });
        connect(&sheets, &CourseSheets::renamingChanged, this, [&] {
            if (sheets.renaming()) {
                order.append("rename requested");
                flagSeen.append(courseSheetShowing());
            }
        });
        edit->nameField()->setText("World Music");
        // Called directly, so the save runs synchronously. At that point the edit sheet has
        // finished, but the rename request is still deferred.
        edit->saveCourse();
        QCOMPARE(order, QStringList{"edit finished"}); // nothing else yet
        QVERIFY(!sheets.renaming());

        // Polled until the presenter has swapped the edit sheet for the rename sheet.
        QTRY_VERIFY(qobject_cast<CourseRenameDialog *>(presenter.currentSheet()));
        QCOMPARE(order, QStringList({"edit finished", "rename requested"}));
        // The flag was up at both steps, so nothing could slip in between the two sheets.
        QCOMPARE(flagSeen, QList<bool>({true, true}));
        // The rename request carries the course as it was before the edit. The store already holds
        // the new name before any event is renamed.
        QCOMPARE(sheets.renaming()->old, old);
        QCOMPARE(sheets.renaming()->updated.name, "World Music");
        QCOMPARE(fixture.find("MUSC141").name, "World Music");

        auto *rename = qobject_cast<CourseRenameDialog *>(presenter.currentSheet());
        QVERIFY(courseSheetShowing());
        // Rejecting the rename sheet drops the flag and clears renaming() synchronously.
        rename->reject();
        QVERIFY(!courseSheetShowing());
        QVERIFY(!sheets.renaming());
    }

    void removeAndRows()
    {
        Fixture fixture;
        CourseSheets sheets(fixture.store);
        // The third argument is the explanatory text shown in the section.
        CoursesSection section(sheets, fixture.store, "The Course menu in New Coursework uses this list.");
        // Sized to its hint height so the screenshot shows the whole section.
        section.resize(380, section.sizeHint().height());
        section.show();
        QCOMPARE(section.rows().size(), 3);
        // Rows follow code order, so the first row's first label reads ART300.
        QCOMPARE(section.rows().first()->findChild<QLabel *>()->text(), "ART300");
        saveScreenshot(&section, "courses_section");

        // Row 1 is HIST200. Its "remove" button takes it out of the store, and the rows are polled
        // because they are rebuilt afterwards.
        QTest::mouseClick(section.rows().at(1)->findChild<QToolButton *>("remove"), Qt::LeftButton);
        QTRY_COMPARE(fixture.labels(), QStringList({"ART300 (Studio)", "MUSC141 (Ethnomusicology)"}));
        QCOMPARE(section.rows().size(), 2);

        // With no presenter here, the flag and sheets.editing() alone show that the edit sheet for
        // ART300 was requested.
        QTest::mouseClick(section.rows().at(0)->findChild<QToolButton *>("edit"), Qt::LeftButton);
        QVERIFY(courseSheetShowing());
        QCOMPARE(sheets.editing()->original->code, "ART300");
    }

    // Each row's buttons name the course they act on, and Tab reaches them
    // in the order they are shown, before "Add Course…" under them; also
    // after the rows are made again.
    void rowButtonsNameTheirCourseInTheOrderShown()
    {
        Fixture fixture;
        CourseSheets sheets(fixture.store);
        QWidget window;
        // A line edit before the section gives Tab a start point and tells when focus has wrapped
        // back round.
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QLineEdit(&window);
        layout->addWidget(before);
        auto *section = new CoursesSection(sheets, fixture.store, QString(), &window);
        layout->addWidget(section);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Tabs from `before` up to 12 times and stops when focus returns to it. Each stop records
        // the widget's accessible name, or the button's text when that name is empty. 12 caps the
        // loop above the 7 stops expected.
        const auto tabOrder = [&] {
            before->setFocus();
            QStringList heard;
            for (int i = 0; i < 12; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget *focused = QApplication::focusWidget();
                if (focused == before)
                    break;
                const QString name = focused->accessibleName();
                heard << (name.isEmpty() ? qobject_cast<QAbstractButton *>(focused)->text() : name);
            }
            return heard;
        };
        const QString remove = QStringLiteral("Remove %1 from the list (its events aren't changed)");
        QCOMPARE(tabOrder(), (QStringList{"Edit ART300", remove.arg("ART300"), "Edit HIST200", remove.arg("HIST200"),
                                          "Edit MUSC141", remove.arg("MUSC141"), "Add Course…"}));
        // The course is removed through the store, not the UI, so the section must rebuild its
        // rows itself.
        fixture.store.remove(fixture.find("HIST200"));
        QTRY_COMPARE(section->rows().size(), 2);
        // Waits until the rebuilt rows are visible, because Tab skips hidden widgets.
        QTRY_VERIFY(section->rows().last()->isVisible());
        QCOMPARE(tabOrder(), (QStringList{"Edit ART300", remove.arg("ART300"), "Edit MUSC141", remove.arg("MUSC141"),
                                          "Add Course…"}));
    }

    void anEmptyListIsSeededWhenShown()
    {
        MemoryStore cloud, local;
        QList<CalendarEvent> cached;
        // Captures `cached` by reference, so assigning it later changes what the store is given.
        CourseStore store(cloud, local, [&] { return cached; });
        CourseSheets sheets(store);
        CoursesSection section(sheets, store, QString());
        // With no courses and no cached events there are no rows, only a label.
        QVERIFY(section.rows().isEmpty());
        QVERIFY(section.findChild<QLabel *>() != nullptr);

        // A single lecture starting now, so it is a current event when the section is shown.
        CalendarEvent lecture;
        lecture.id = "c1";
        lecture.title = "CHEM101 Lab";
        lecture.start = QDateTime::currentDateTime();
        lecture.end = lecture.start.addSecs(3600);
        cached = {lecture};
        // Seeding happens when the section is shown, not when it is built: the rows were empty
        // just before.
        section.show();
        QTRY_COMPARE(section.rows().size(), 1);
    }

    // What Settings says of the stored list: a saved list that neither store
    // could read, in place of "No courses yet.", until a save replaces it; a
    // save that failed, until one succeeds.
    void whatIsSaidOfTheStoredList_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        const QString unreadable = "The saved course list could not be read.";
        const QString notSaved = "The course list could not be saved.";
        // "[{" is not valid JSON, so decoding fails; "[]" decodes to an empty list.
        QTest::newRow("unreadable, then saved") << QByteArray("[{") << true << QStringList{"Courses", unreadable}
                                                << QStringList{"Courses"};
        QTest::newRow("unreadable, and the save fails") << QByteArray("[{") << false
                                                        << QStringList{"Courses", unreadable}
                                                        << QStringList{"Courses", notSaved, unreadable};
        QTest::newRow("empty, and the save fails") << QByteArray("[]") << false
                                                   << QStringList{"Courses", "No courses yet."}
                                                   << QStringList{"Courses", notSaved};
    }

    void whatIsSaidOfTheStoredList()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, writable);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        MemoryStore cloud, local;
        // Both stores hold the same bytes, so when they are unreadable neither store can read
        // them.
        cloud.values.insert(CourseStore::storageKey, stored);
        local.values.insert(CourseStore::storageKey, stored);
        // With writes refused, setData returns false in both stores.
        cloud.canWrite = local.canWrite = writable;
        // Registered before the CourseStore is built, because its constructor reads the key and
        // logs this warning.
        if (!decodeCourses(stored))
            QTest::ignoreMessage(QtWarningMsg, "CourseStore: courses.v1 unreadable");
        CourseStore store(cloud, local, [] { return QList<CalendarEvent>(); });
        CourseSheets sheets(store);
        CoursesSection section(sheets, store, QString());
        section.resize(380, section.sizeHint().height());
        section.show();
        // Sorting the visible label texts makes the comparison independent of layout order:
        // "Courses" < "The course…" < "The saved…".
        const auto shownTexts = [&section] {
            QStringList texts;
            for (const QLabel *label : section.findChildren<QLabel *>())
                if (label->isVisible())
                    texts << label->text();
            texts.sort();
            return texts;
        };
        QCOMPARE(shownTexts(), before);

        if (!writable)
            QTest::ignoreMessage(QtWarningMsg, "CourseStore: courses.v1 could not be saved");
        // The upsert makes the store save, which fails in the rows that refuse writes.
        store.upsert(Course{QUuid::createUuid(), "HIST200", ""});
        QCOMPARE(section.rows().size(), 1);
        QCOMPARE(shownTexts(), after); // the row's own labels show once events are processed
        // A course that could not be saved is never listed as an ordinary row.
        const QLabel *notSaved = section.rows().at(0)->findChild<QLabel *>(QStringLiteral("notSaved"));
        // The row carries a "notSaved" label exactly when the save failed.
        QCOMPARE(notSaved != nullptr, !writable);
        if (notSaved)
            QCOMPARE(notSaved->text(), QStringLiteral("Not saved"));
        // Lets the row's labels lay out before resizing, so the screenshot shows them.
        QCoreApplication::processEvents();
        section.resize(380, section.sizeHint().height());
        // Runs of non-word characters in the row's name become "_", e.g. "unreadable, then saved"
        // → "unreadable_then_saved".
        const QString tag = QString::fromUtf8(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_");
        saveScreenshot(&section, "courses_section_" + tag);
    }
};

QTEST_MAIN(TestCourseSheets)
#include "test_course_sheets.moc"
