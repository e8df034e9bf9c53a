// The detail sheet as a window: what it lays out for a few items, its notes
// that fetch nothing, and offscreen renders under the build folder.
#include "Vandrel/editing/ui/detail/EventDetailDialog.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace vandrel;
using namespace vandrel::detail;

namespace {

CalendarEvent lecture()
{
    const QTimeZone berlin("Europe/Berlin");
    CalendarEvent item(QStringLiteral("ev1"), QStringLiteral("COMP2310 Lecture"), QStringLiteral("Room 4.01"),
                       QDateTime(QDate(2025, 3, 3), QTime(9, 0), berlin).toUTC(),
                       QDateTime(QDate(2025, 3, 3), QTime(10, 15), berlin).toUTC(), false);
    item.htmlLink = QStringLiteral("https://www.google.com/calendar/event?eid=abc");
    item.notes = QStringLiteral("<p>Bring the <b>lab sheet</b>.</p><img src=\"http://127.0.0.1:9/x.png\"><br>"
                                "<a href=\"https://example.edu\">Course page</a>");
    return item;
}

CalendarEvent googleTask()
{
    CalendarEvent item = lecture();
    item.id = QStringLiteral("task-t1");
    item.title = QStringLiteral("Essay draft");
    item.location.reset();
    item.notes.reset();
    item.googleTask = true;
    item.taskListID = QStringLiteral("list1");
    item.apiTaskID = QStringLiteral("t1");
    item.htmlLink = QStringLiteral("https://tasks.google.com/task/t1");
    return item;
}

QStringList buttonTexts(const QWidget &dialog)
{
    QStringList texts;
    for (const QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->isVisible())
            texts.append(button->text() + (button->isEnabled() ? QString() : QStringLiteral("(off)")));
    texts.sort();
    return texts;
}

void save(QWidget &dialog, const QString &name)
{
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(folder);
    QVERIFY(dialog.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace

class TestDetailDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    // Nothing stored about the account or its scopes.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath(QStringLiteral("config")).toUtf8());
    }

    void anOwnEventWithNotes()
    {
        EventDetailDialog dialog(lecture(), {}, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(buttonTexts(dialog),
                 (QStringList{"Delete", "Done", "Edit(off)", "Open in Google Calendar"}));
        auto *notes = dialog.findChild<QTextBrowser *>();
        QVERIFY(notes);
        QVERIFY(notes->toPlainText().contains(QStringLiteral("Bring the lab sheet.")));
        QVERIFY(notes->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://127.0.0.1:9/x.png")))
                    .isNull());
        save(dialog, QStringLiteral("detail-own-event"));

        int edits = 0;
        dialog.setEditSeam([&edits](const CalendarEvent &) { ++edits; });
        QTRY_COMPARE(buttonTexts(dialog), (QStringList{"Delete", "Done", "Edit", "Open in Google Calendar"}));
    }

    void aGoogleTaskOffersConversion()
    {
        const CalendarEvent task = googleTask();
        EventDetailDialog dialog(task, {}, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(buttonTexts(dialog),
                 (QStringList{"Close Task", "Convert to Coursework", "Done", "Open in Google Tasks"}));
        bool hinted = false;
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            hinted = hinted || label->text().startsWith(QStringLiteral("This is a Google Task"));
        QVERIFY(hinted);
        QVERIFY(!dialog.findChild<QTextBrowser *>());
        save(dialog, QStringLiteral("detail-google-task"));
    }
};

QTEST_MAIN(TestDetailDialog)
#include "test_detail_dialog.moc"
