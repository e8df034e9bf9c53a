// The question before a delete: the title inside the box however long (cut
// as the views cut it), Cancel the default and Escape's answer.
#include "common/TestEnvironment.h"

#include "../EditingTestSupport.h"

#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/editing/ui/DeleteConfirmation.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace vandrel;

namespace {

// Shows the QMessageBox from makeDeleteConfirmation and checks its label against deleteTitle. It
// checks the cut to maxShownTextLength with an ellipsis, and that the label, its wrapped text and
// every button lie inside the box. Each data row saves a screenshot under SCREENSHOT_DIR, named
// after its tag with spaces turned into hyphens. A second test checks that Cancel is the default
// button and that Escape closes the box without running the delete callback.
const QTimeZone berlin("Europe/Berlin");

// A one-day all-day item carrying the given title, so only the title varies between rows.
CalendarEvent itemTitled(const QString &title)
{
    return editingtest::allDayItem(QStringLiteral("long"), title, berlin, QDate(2026, 3, 2), 1);
}

QLabel *questionLabel(const QMessageBox &box)
{
    // Finds the box's text label by its object name. It returns null when no such child exists,
    // which the test checks before using it.
    return box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
}

// Drops U+200B characters so the label text can be compared with deleteTitle. The label may differ
// from deleteTitle only by these.
QString withoutZeroWidthSpaces(QString text)
{
    return text.remove(QChar(0x200B));
}

} // namespace

class TestDeleteConfirmation : public QObject
{
    Q_OBJECT

public:
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private Q_SLOTS:
    // However the title breaks, every line of it lies inside the box, the
    // closing "”?" and the buttons too; a long one is cut as the views cut it.
    void theTitleFitsTheBox_data()
    {
        QTest::addColumn<QString>("title");
        // The rows mix very long titles with and without spaces, an address, repeated words,
        // combining accents and a short title, testing both wrapping and cutting.
        QTest::newRow("a million letters") << QString(1'000'000, QLatin1Char('W'));
        QTest::newRow("a million letters with spaces") << QStringLiteral("Essay ").repeated(170'000);
        QTest::newRow("300 letters without a space") << QString(300, QLatin1Char('W'));
        QTest::newRow("a long address") << QStringLiteral("See https://example.org/") + QString(200, QLatin1Char('x'))
                                                  + QStringLiteral(" before class");
        QTest::newRow("words") << QStringLiteral("Group project meeting about the final presentation ").repeated(5);
        QTest::newRow("accented letters") << QStringLiteral("e\u0301").repeated(150);
        QTest::newRow("short") << QStringLiteral("Dentist");
    }

    void theTitleFitsTheBox()
    {
        QFETCH(QString, title);
        const std::unique_ptr<QMessageBox> box(makeDeleteConfirmation(itemTitled(title), [] {}, nullptr));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QLabel *label = questionLabel(*box);
        QVERIFY(label);
        QCOMPARE(withoutZeroWidthSpaces(label->text()), deleteTitle(itemTitled(title)));
        const QString question = deleteTitle(itemTitled(title));
        // The question is at most the frame "Delete “”?" plus maxShownTextLength characters. It
        // ends in "…”?" exactly when the trimmed title is longer than that.
        QVERIFY(question.size() <= QStringLiteral("Delete “”?").size() + maxShownTextLength);
        QCOMPARE(question.endsWith(QStringLiteral("…”?")), title.trimmed().size() > maxShownTextLength);
        QCOMPARE(box->windowTitle(), question);
        // A short title's words stay as they are.
        if (title.size() < 20)
            QCOMPARE(label->text(), deleteTitle(itemTitled(title)));

        // The label's rectangle is mapped into the box's coordinates so it can be compared with
        // box->rect().
        const QRect inBox(label->mapTo(box.get(), QPoint(0, 0)), label->size());
        QVERIFY2(box->rect().contains(inBox), qPrintable(QStringLiteral("label %1x%2 in a box %3x%4")
                                                              .arg(inBox.width()).arg(inBox.height())
                                                              .arg(box->width()).arg(box->height())));
        // The text wrapped at the label's width needs no more than the label has.
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        const QFontMetrics metrics(label->font());
        // The height of 100000 leaves room for any number of wrapped lines. An unbroken run wider
        // than the label would make needed wider than the label and fail.
        const QRect needed = metrics.boundingRect(QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, label->text());
        QVERIFY2(needed.width() <= label->width(), qPrintable(QString::number(needed.width())));
        QVERIFY(needed.height() <= label->height());
        // Assistive technology reads the title as written, in the label and the box.
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), deleteTitle(itemTitled(title)));
        QVERIFY(QAccessible::queryAccessibleInterface(box.get())->text(QAccessible::Name).contains(deleteTitle(itemTitled(title))));
        for (QAbstractButton *button : box->buttons()) {
            const QRect place(button->mapTo(box.get(), QPoint(0, 0)), button->size());
            QVERIFY2(box->rect().contains(place), qPrintable(button->text()));
        }
        // mkpath creates the screenshot directory when it is missing, and save returns false if
        // the file cannot be written.
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        QVERIFY(box->grab().save(QStringLiteral(SCREENSHOT_DIR "/delete-confirmation-%1.png")
                                     .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')))));
    }

    void cancelIsTheDefaultAndEscapeCancels()
    {
        bool deleted = false;
        const std::unique_ptr<QMessageBox> box(
            makeDeleteConfirmation(itemTitled(QString(300, QLatin1Char('W'))), [&deleted] { deleted = true; }, nullptr));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
        // Escape must close the box as a press of Cancel, seen through clickedButton, and the
        // delete callback must not run.
        QTest::keyClick(box.get(), Qt::Key_Escape);
        QVERIFY(!box->isVisible());
        QCOMPARE(box->clickedButton(), box->button(QMessageBox::Cancel));
        QVERIFY(!deleted);
    }
};

QTEST_MAIN(TestDeleteConfirmation)
#include "test_delete_confirmation.moc"
