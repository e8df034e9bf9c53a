// The rename sheet against the loopback stand-in: its phases, texts and
// buttons, and a rename that fails part-way.
#include "common/TestEnvironment.h"

#include "EditingTestSupport.h"

#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/editing/ui/courses/CourseRenameDialog.h"

#include <QAccessible>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace vandrel;
using Phase = CourseRenameDialog::Phase;

namespace {

// The Calendar events collection of the primary calendar. Appending "/musc3" targets one event's
// PATCH.
const QString eventsPath = "/calendar/v3/calendars/primary/events";

QJsonObject lecture(int n)
{
    // A future lecture with the old code in its title, n days from today at 10:00. Its id is
    // "musc<n>", in the fake's event format.
    return QJsonObject{{"id", QStringLiteral("musc%1").arg(n)},
                       {"summary", "MUSC141 Lecture"},
                       {"start", QJsonObject{{"daysFromToday", n}, {"time", "10:00"}}}};
}

// Lectures with ids musc1 to musc<count>, starting 1 to count days from today.
QJsonArray lectures(int count)
{
    QJsonArray result;
    for (int n = 1; n <= count; ++n)
        result.append(lecture(n));
    return result;
}

// Both share a name and null ids, so only the code changes, MUSC141 → MUSC142.
const Course oldCourse{QUuid(), "MUSC141", "Ethnomusicology"};
const Course newCourse{QUuid(), "MUSC142", "Ethnomusicology"};

// Writes a PNG of the widget into a "screenshots" folder beside the application's directory. A
// failed save fails the running test.
void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
    QDir().mkpath(folder);
    QVERIFY(widget->grab().save(folder + "/" + name + ".png"));
}

} // namespace

class TestRenameSheet : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private:
    // A fresh fake per test through init and cleanup, so a failed route or a sign-out never
    // carries over.
    std::unique_ptr<editingtest::StandIn> m_google;

    // A shown sheet that has finished looking for changes.
    std::unique_ptr<CourseRenameDialog> loadedSheet()
    {
        // Starts loadChanges without awaiting it and returns at once. Callers wait on phase() with
        // QTRY.
        auto dialog = std::make_unique<CourseRenameDialog>(oldCourse, newCourse);
        // Cleared so that closing the sheet hides it, and the tests can still read its state
        // afterwards.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
        [[maybe_unused]] QCoro::Task<> loading = dialog->loadChanges();
        return dialog;
    }

private Q_SLOTS:
    void init() { m_google = std::make_unique<editingtest::StandIn>(); }
    void cleanup() { m_google.reset(); }

    void nothingFoundOffersOnlyDone()
    {
        // With an empty calendar the search finds no future events using MUSC141.
        QVERIFY(m_google->load({}));
        auto sheet = loadedSheet();
        QTRY_COMPARE(sheet->phase(), Phase::ready);
        QCOMPARE(sheet->bodyText(), "No future events use MUSC141, so there's nothing to rename.");
        // isVisibleTo tests whether the button is hidden within the sheet, regardless of the sheet
        // itself.
        QVERIFY(!sheet->dontRenameButton()->isVisibleTo(sheet.get()));
        QCOMPARE(sheet->primaryButton()->text(), "Done");
    }

    void whileLoadingBothButtonsClose_data()
    {
        QTest::addColumn<bool>("primary");
        QTest::newRow("Don't Rename") << false;
        QTest::newRow("Done") << true;
    }

    void whileLoadingBothButtonsClose()
    {
        QFETCH(bool, primary);
        QVERIFY(m_google->load(lectures(2)));
        CourseRenameDialog sheet(oldCourse, newCourse);
        sheet.setAttribute(Qt::WA_DeleteOnClose, false);
        sheet.show();
        // Before loadChanges runs, the sheet is in its loading phase and both buttons only close
        // it.
        QCOMPARE(sheet.phase(), Phase::loading);
        QCOMPARE(sheet.primaryButton()->text(), "Done");
        QVERIFY(sheet.dontRenameButton()->isVisible());
        QTest::mouseClick(primary ? sheet.primaryButton() : sheet.dontRenameButton(), Qt::LeftButton);
        QVERIFY(!sheet.isVisible());
    }

    void theDoneTextCountsTheTicked_data()
    {
        QTest::addColumn<int>("unticked");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("done");
        // Four lectures with one unticked gives "Rename 3" and a plural sentence. With three
        // unticked, one is left and the sentence is singular.
        QTest::newRow("one of four unticked") << 1 << "Rename 3" << "Renamed 3 events.";
        QTest::newRow("one left") << 3 << "Rename 1" << "Renamed 1 event.";
    }

    void theDoneTextCountsTheTicked()
    {
        QFETCH(int, unticked);
        QFETCH(QString, button);
        QFETCH(QString, done);
        QVERIFY(m_google->load(lectures(4)));
        auto sheet = loadedSheet();
        QTRY_COMPARE(sheet->phase(), Phase::ready);
        QCOMPARE(sheet->changes().size(), 4);
        QCOMPARE(sheet->primaryButton()->text(), "Rename 4");
        if (unticked == 1)
            saveScreenshot(sheet.get(), "rename_sheet_four");
        // Unticks changes from the front of the list, so the last one, musc4, always stays ticked.
        for (int i = 0; i < unticked; ++i)
            sheet->setTicked(sheet->changes().at(i).id, false);
        QCOMPARE(sheet->primaryButton()->text(), button);

        // Counts eventsChanged notifications; the whole batch should raise exactly one.
        QSignalSpy hub(&NotificationHub::instance(), &NotificationHub::eventsChanged);
        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        // The click switches to applying synchronously; the patches finish later.
        QCOMPARE(sheet->phase(), Phase::applying);
        QTRY_COMPARE(sheet->phase(), Phase::done);
        QCOMPARE(sheet->bodyText(), done);
        // Heard with the button that closes the sheet, which has the keyboard.
        QCOMPARE(QAccessible::queryAccessibleInterface(sheet->primaryButton())->text(QAccessible::Description), done);
        QCOMPARE(sheet->focusWidget(), sheet->primaryButton());
        QCOMPARE(hub.count(), 1);
        // In both rows musc4 is renamed and musc1 is left alone, since unticking starts at the
        // front.
        QCOMPARE(m_google->event("musc4").value("summary").toString(), "MUSC142 Lecture");
        QCOMPARE(m_google->event("musc1").value("summary").toString(), "MUSC141 Lecture");
    }

    void allUntickedDisablesRename()
    {
        QVERIFY(m_google->load(lectures(2)));
        auto sheet = loadedSheet();
        QTRY_COMPARE(sheet->phase(), Phase::ready);
        for (const auto &change : sheet->changes())
            sheet->setTicked(change.id, false);
        // With nothing ticked the count reads 0 and Rename is disabled, but Don't Rename still
        // closes.
        QCOMPARE(sheet->primaryButton()->text(), "Rename 0");
        QVERIFY(!sheet->primaryButton()->isEnabled());
        QTest::mouseClick(sheet->dontRenameButton(), Qt::LeftButton);
        QVERIFY(!sheet->isVisible());
    }

    void escapeIsIgnoredWhileApplying()
    {
        QVERIFY(m_google->load(lectures(2)));
        auto sheet = loadedSheet();
        QTRY_COMPARE(sheet->phase(), Phase::ready);
        sheet->renameSelected();
        QCOMPARE(sheet->phase(), Phase::applying);
        QVERIFY(!sheet->dontRenameButton()->isEnabled());
        QVERIFY(!sheet->primaryButton()->isEnabled());
        // Both Escape and close() are ignored while applying. Once done, Escape closes the sheet.
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        sheet->close();
        QVERIFY(sheet->isVisible());
        QTRY_COMPARE(sheet->phase(), Phase::done);
        QTest::keyClick(sheet.get(), Qt::Key_Escape);
        QVERIFY(!sheet->isVisible());
    }

    // Return (or Space) on the focused button does that button's job; with
    // the list focused, Return renames. The stand-in's log tells what was sent.
    void theKeysFollowTheFocus_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("focus"); // Don't Rename, primary, list
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("patches");
        // Before loading, both buttons close the sheet and send nothing. After loading, the
        // primary button or Return in the list renames both lectures (two PATCHes) and leaves the
        // sheet open.
        QTest::newRow("looking, Return on Don't Rename") << false << "Don't Rename" << int(Qt::Key_Return) << true << 0;
        QTest::newRow("looking, Return on Done") << false << "primary" << int(Qt::Key_Return) << true << 0;
        QTest::newRow("Return on Don't Rename") << true << "Don't Rename" << int(Qt::Key_Return) << true << 0;
        QTest::newRow("Enter on Don't Rename") << true << "Don't Rename" << int(Qt::Key_Enter) << true << 0;
        QTest::newRow("Space on Don't Rename") << true << "Don't Rename" << int(Qt::Key_Space) << true << 0;
        QTest::newRow("Return on Rename 2") << true << "primary" << int(Qt::Key_Return) << false << 2;
        QTest::newRow("Space on Rename 2") << true << "primary" << int(Qt::Key_Space) << false << 2;
        QTest::newRow("Return in the list") << true << "list" << int(Qt::Key_Return) << false << 2;
    }

    void theKeysFollowTheFocus()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, closed);
        QFETCH(int, patches);
        QVERIFY(m_google->load(lectures(2)));
        auto sheet = std::make_unique<CourseRenameDialog>(oldCourse, newCourse);
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        sheet->show();
        // Waits until the sheet is active, so key presses reach the focused widget.
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        if (loaded) {
            [[maybe_unused]] QCoro::Task<> loading = sheet->loadChanges();
            QTRY_COMPARE(sheet->phase(), Phase::ready);
        }
        QWidget *target = focus == u"list"    ? static_cast<QWidget *>(sheet->list())
                          : focus == u"primary" ? static_cast<QWidget *>(sheet->primaryButton())
                                                : static_cast<QWidget *>(sheet->dontRenameButton());
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        // Drops the requests made while loading, so only what this key press sends is counted.
        m_google->fake().clearRequests();
        // Enter is the keypad key, so it needs KeypadModifier.
        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(!sheet->isVisible(), closed);
        if (patches)
            QTRY_COMPARE(sheet->phase(), Phase::done);
        // A short wait so any PATCH sent after the sheet closed is logged before counting.
        QTest::qWait(50);
        QCOMPARE(m_google->requests("PATCH").size(), patches);
    }

    // Nothing renamed after the failure goes unmentioned.
    void theThirdOfFiveFails()
    {
        // Five lectures, with the PATCH for musc3 answered with status 500.
        QVERIFY(m_google->load(lectures(5)));
        auto sheet = loadedSheet();
        QTRY_COMPARE(sheet->phase(), Phase::ready);
        m_google->fake().failRoute("PATCH", eventsPath + "/musc3", 500, "{}");
        QSignalSpy hub(&NotificationHub::instance(), &NotificationHub::eventsChanged);
        sheet->renameSelected();
        QTRY_COMPARE(sheet->phase(), Phase::failed);
        // Even a partial rename raises one notification, since musc1 and musc2 did change.
        QCOMPARE(hub.count(), 1);

        // The body reads: the error, "Renamed 2 of 5.", then one line each for musc3, musc4 and
        // musc5 — five lines in all.
        const QStringList lines = sheet->bodyText().split('\n');
        QVERIFY2(lines.value(0).startsWith("Couldn't rename events: "), qPrintable(lines.value(0)));
        QCOMPARE(lines.value(1), "Renamed 2 of 5.");
        QCOMPARE(sheet->primaryButton()->accessibleDescription(), sheet->bodyText());
        QCOMPARE(lines.size(), 5);
        for (int i = 2; i < 5; ++i) {
            // Only the month part of "MMM d" is matched, so each line's own date format is not
            // pinned down.
            const QString date = sheet->changes().at(i).start.toLocalTime().toString("MMM d");
            QVERIFY2(lines[i].endsWith(" · MUSC141 Lecture") && lines[i].contains(date.split(' ').first()),
                     qPrintable(lines[i]));
        }
        QCOMPARE(sheet->primaryButton()->text(), "Done");
        QVERIFY(!sheet->dontRenameButton()->isVisibleTo(sheet.get()));
        saveScreenshot(sheet.get(), "rename_sheet_failed");
    }

    void aFailedSearchSaysSo()
    {
        QVERIFY(m_google->load(lectures(1)));
        // Without the token the search itself fails, so there is no renamed count to report.
        m_google->signOut();
        auto sheet = loadedSheet();
        QTRY_COMPARE(sheet->phase(), Phase::failed);
        QVERIFY(sheet->bodyText().startsWith("Couldn't rename events: "));
        QVERIFY(!sheet->bodyText().contains("Renamed"));
    }
};

QTEST_MAIN(TestRenameSheet)
#include "test_rename_sheet.moc"
