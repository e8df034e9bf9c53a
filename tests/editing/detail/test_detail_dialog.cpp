// The detail sheet as a window: what it lays out for a few items, its notes
// that fetch nothing, and offscreen renders under the build folder.
#include "common/FifoUnblocker.h"
#include "common/TestEnvironment.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/editing/HtmlText.h"
#include "Vandrel/editing/ui/SheetIcons.h"
#include "Vandrel/editing/ui/detail/EventDetailDialog.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <sys/stat.h>

using namespace vandrel;
using namespace vandrel::detail;

namespace {

// A timed lecture from 9:00 to 10:15 Berlin time on Monday, 3 March 2025. Its notes mix a
// paragraph, bold text, a remote picture and a link. The remaining fields come from the
// constructor arguments, in the same order as in the sheet tests' helpers.
CalendarEvent lecture()
{
    // Times are built as Berlin wall-clock times and then converted to UTC. In March Berlin is on
    // UTC+1, so the start is stored as 08:00 UTC.
    const QTimeZone berlin("Europe/Berlin");
    CalendarEvent item(QStringLiteral("ev1"), QStringLiteral("COMP2310 Lecture"), QStringLiteral("Room 4.01"),
                       QDateTime(QDate(2025, 3, 3), QTime(9, 0), berlin).toUTC(),
                       QDateTime(QDate(2025, 3, 3), QTime(10, 15), berlin).toUTC(), false);
    // A calendar link is what gives the sheet its "Open in Google Calendar" button.
    item.htmlLink = QStringLiteral("https://www.google.com/calendar/event?eid=abc");
    // After the tags are stripped, the text reads "Bring the lab sheet." The picture must stay
    // unfetched, and the link stays an anchor.
    item.notes = QStringLiteral("<p>Bring the <b>lab sheet</b>.</p><img src=\"http://127.0.0.1:9/x.png\"><br>"
                                "<a href=\"https://example.edu\">Course page</a>");
    return item;
}

// A Google Task built from the lecture, with no location and no notes. It gets both a task-list ID
// and a task ID, because the sheet tests show that without them a task is offered only Open.
CalendarEvent googleTask()
{
    // Starting from the lecture keeps its UTC start, end and all-day flag.
    CalendarEvent item = lecture();
    item.id = QStringLiteral("task-t1");
    item.title = QStringLiteral("Essay draft");
    item.location.reset();
    // With the notes cleared, the sheet has no notes view at all, and aGoogleTaskOffersConversion
    // checks this.
    item.notes.reset();
    item.googleTask = true;
    item.taskListID = QStringLiteral("list1");
    item.apiTaskID = QStringLiteral("t1");
    item.htmlLink = QStringLiteral("https://tasks.google.com/task/t1");
    return item;
}

// A quiz of the class's course at the class's start, with or without a web link.
CalendarEvent topic(const QString &id, const QString &title, const CalendarEvent &inClass, bool linked)
{
    // Each topic lasts 30 minutes from the class's start, has no location and is not all-day.
    CalendarEvent item(id, title, std::nullopt, inClass.start, inClass.start.addSecs(1800), false);
    // Marking the topic as free is what makes it count as coursework rather than a busy event.
    item.isFree = true;
    if (linked)
        item.htmlLink = QStringLiteral("https://www.google.com/calendar/event?eid=") + id;
    return item;
}

// The texts of the topic rows: "link:" for a link button, "row:" for a plain row.
QStringList topicRows(const QWidget &dialog, const QStringList &titles)
{
    // Matches buttons and labels by exact text against the given titles. A raised button gets
    // "(raised)" appended, so only flat link buttons match expectations such as "link:Quiz 1".
    QStringList rows;
    for (const QPushButton *button : dialog.findChildren<QPushButton *>())
        if (titles.contains(button->text()))
            rows.append(QStringLiteral("link:") + button->text() + (button->isFlat() ? QString() : QStringLiteral("(raised)")));
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        if (titles.contains(label->text()))
            rows.append(QStringLiteral("row:") + label->text());
    // Sorting makes the result independent of the order in which findChildren returns the widgets.
    rows.sort();
    return rows;
}

// True only for a label that has exactly this text and is visible at the moment of the check. A
// hidden label with the same text does not count.
bool showsLabel(const QWidget &dialog, const QString &text)
{
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        if (label->text() == text && label->isVisible())
            return true;
    return false;
}

// Collects the texts of visible buttons and marks disabled ones with "(off)". The list is sorted,
// so the comparison ignores layout order.
QStringList buttonTexts(const QWidget &dialog)
{
    QStringList texts;
    for (const QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->isVisible())
            texts.append(button->text() + (button->isEnabled() ? QString() : QStringLiteral("(off)")));
    texts.sort();
    return texts;
}

// Writes a PNG of the rendered widget into the screenshot folder set at build time, creating the
// folder if needed.
void save(QWidget &dialog, const QString &name)
{
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // On failure, QVERIFY returns only from this helper. The calling test is still marked failed.
    QVERIFY(dialog.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace

class TestDetailDialog : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private:
    // This home directory lives as long as the test object, and QTemporaryDir deletes it when the
    // object is destroyed.
    QTemporaryDir m_home;

private Q_SLOTS:
    // Nothing stored about the account or its scopes.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Each test therefore starts from an empty store, with no account and no granted scopes.
        testenv::useHome(m_home.path());
    }

    // With nothing stored about scopes, a busy event with a link gets Delete, Edit and Open
    // enabled, and no Close Task button.
    void anOwnEventWithNotes()
    {
        EventDetailDialog dialog(lecture(), {}, {});
        dialog.show();
        // Waiting until the window is exposed ensures the layout has run. The isVisible checks in
        // the helpers depend on it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(buttonTexts(dialog),
                 (QStringList{"Delete", "Done", "Edit", "Open in Google Calendar"}));
        auto *notes = dialog.findChild<QTextBrowser *>();
        QVERIFY(notes);
        // The check uses contains rather than an exact match, because the picture and the link
        // text follow this sentence.
        QVERIFY(notes->toPlainText().contains(QStringLiteral("Bring the lab sheet.")));
        save(dialog, QStringLiteral("detail-own-event"));
    }

    // Only notes with tags as Google Calendar writes them are read as HTML,
    // by the sheet, the rows' notes mark and the editor alike; any other "<"
    // is shown and edited as typed, with its line breaks.
    void notesShownAsTyped_data()
    {
        // Columns: "shown" is the sheet's plain text and "edited" is what the editor receives.
        // "linked" is whether the rendered document keeps an anchor to the Zoom address.
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<bool>("linked");
        // This text holds a bracketed word, a "<" and a ">", a line break and a bare address. All
        // of them must pass unchanged, and the bare address must not become an anchor.
        const QString typed = QStringLiteral("Bring <laptop> and charger\nRoom 2, grade must be >50% and <75%\n"
                                             "Zoom: https://example.edu/zoom/123");
        QTest::newRow("a bracketed word, percentages and a link") << typed << typed << typed << false;
        const QString email = QStringLiteral("Dr Smith <smith@uni.edu>");
        QTest::newRow("an e-mail in brackets") << email << email << email << false;
        QTest::newRow("lone brackets") << QStringLiteral("a < b > c") << QStringLiteral("a < b > c")
                                       << QStringLiteral("a < b > c") << false;
        QTest::newRow("a bracketed word alone") << QStringLiteral("<laptop>") << QStringLiteral("<laptop>")
                                                << QStringLiteral("<laptop>") << false;
        // The names of real tags appear here inside typed text, and the text is still expected to
        // stay as typed.
        const QString tags = QStringLiteral("HTML lab: practise the <p> and <ul> tags\n<li> goes inside");
        QTest::newRow("tags named in typed text") << tags << tags << tags << false;
        // This is the only row read as HTML. The sheet drops the anchor markup, while the editor
        // writes the link target in brackets after its text.
        QTest::newRow("a link and a break")
            << QStringLiteral("<a href=\"https://example.edu/zoom/123\">Zoom</a><br>Room 2")
            << QStringLiteral("Zoom\nRoom 2") << QStringLiteral("Zoom (https://example.edu/zoom/123)\nRoom 2") << true;
    }

    // Checks that the notes test, the editor text and the sheet agree on each row.
    void notesShownAsTyped()
    {
        QFETCH(QString, notes);
        QFETCH(QString, shown);
        QFETCH(QString, edited);
        QFETCH(bool, linked);
        CalendarEvent item = lecture();
        item.notes = notes;
        QVERIFY(hasNotes(item.notes));
        QCOMPARE(editorNotesText(item.notes), edited);
        EventDetailDialog dialog(item, {}, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The "No notes" placeholder must stay hidden whenever hasNotes is true.
        QVERIFY(!showsLabel(dialog, QStringLiteral("No notes")));
        auto *view = dialog.findChild<QTextBrowser *>();
        QVERIFY(view);
        QCOMPARE(view->toPlainText(), shown);
        // Looking at the document's HTML shows whether a live anchor survived. Only the HTML row
        // expects one.
        QCOMPARE(view->document()->toHtml().contains(QStringLiteral("href=\"https://example.edu/zoom/123\"")), linked);
        // Screenshots are saved for only these two rows.
        if (QTest::currentDataTag() == QLatin1String("a bracketed word, percentages and a link"))
            save(dialog, QStringLiteral("detail-notes-as-typed"));
        if (QTest::currentDataTag() == QLatin1String("tags named in typed text"))
            save(dialog, QStringLiteral("detail-notes-typed-tags"));
    }

    // In the sources, %1 becomes the temporary folder and %2 becomes the base64 PNG. Relative
    // names are placed in the folder, and the "style:" prefix selects the style-sheet form of the
    // notes.
    void notesReadNoFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("a picture on this computer") << QStringLiteral("picture.png");
        QTest::newRow("the same as a file address") << QStringLiteral("file://%1/picture.png");
        QTest::newRow("a FIFO") << QStringLiteral("fifo");
        QTest::newRow("an endless device") << QStringLiteral("/dev/zero");
        QTest::newRow("a picture given inline") << QStringLiteral("data:image/png;base64,%2");
        QTest::newRow("a style sheet") << QStringLiteral("style:picture.css");
    }

    // Notes name pictures and style sheets Google never made: the sheet
    // shows their text and reads none of them, nor waits on one.
    void notesReadNoFile()
    {
        QFETCH(QString, source);
        // Each row gets its own folder, and it is deleted when the row ends.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A picture that, shown, would paint the notes red; a style sheet that would too.
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        // The encoded PNG in memory is needed for the data-address row.
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && red.save(&buffer, "PNG"));
        // The same red picture is written to disk for the file-based rows.
        QVERIFY(red.save(folder.filePath(QStringLiteral("picture.png"))));
        QFile css(folder.filePath(QStringLiteral("picture.css")));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("p { background-color: #ff0000; color: #ff0000; }");
        css.close();
        const QString fifo = folder.filePath(QStringLiteral("fifo"));
        // A named pipe with mode 0600. Opening it for reading blocks until a writer appears, so
        // any attempt to load it would hang the sheet.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The unblocker is kept for the whole row. Its readerWasStuck result is checked after
        // rendering.
        const teststand::FifoUnblocker unblocker(fifo);

        // Example: "picture.png" has no ':' and no leading '/', so it becomes
        // "<folder>/picture.png". "/dev/zero" and any source containing ':' are kept as they are.
        QString named = source;
        named.replace(QStringLiteral("%1"), folder.path()).replace(QStringLiteral("%2"), QString::fromLatin1(png.toBase64()));
        if (!named.contains(u':') && !named.startsWith(u'/'))
            named = folder.filePath(named);
        CalendarEvent item = lecture();
        // For the style-sheet row, mid(6) strips "style:", so "picture.css" is joined to the
        // folder and linked from the notes' head.
        if (named.startsWith(QLatin1String("style:")))
            item.notes = QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"></head>"
                                        "<body><p>Lab sheet</p><br></body></html>")
                             .arg(folder.filePath(named.mid(6)));
        else
            item.notes = QStringLiteral("<p>Lab sheet</p><br><img src=\"%1\">").arg(named);
        EventDetailDialog dialog(item, {}, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *view = dialog.findChild<QTextBrowser *>();
        QVERIFY(view);
        // Only the first nine characters are compared, because the break and the image can add
        // characters after "Lab sheet".
        QCOMPARE(view->toPlainText().trimmed().left(9), QStringLiteral("Lab sheet"));
        // If the picture were loaded or the style sheet applied, some pure-red pixels would appear
        // in the viewport. The row requires zero.
        const QImage shown = view->viewport()->grab().toImage();
        int redPixels = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                redPixels += shown.pixelColor(x, y) == QColor(Qt::red);
        QCOMPARE(redPixels, 0);
        // Checking the unblocker shows that nothing tried to read the pipe and waited on it.
        QVERIFY(!unblocker.readerWasStuck());
        if (source == QLatin1String("picture.png"))
            save(dialog, QStringLiteral("detail-notes-picture-unread"));
    }

    // Edit opens the editor on the item over the sheet; cancelling it leaves the sheet.
    void editOpensTheEditorOverTheSheet()
    {
        EventDetailDialog dialog(lecture(), {}, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // No editor exists until Edit is pressed.
        QVERIFY(!dialog.editor());
        // If several buttons were named Edit, the last match would win.
        QPushButton *edit = nullptr;
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Edit"))
                edit = button;
        QVERIFY(edit && edit->isEnabled());
        edit->click();
        // A QPointer becomes null when the editor is deleted. That lets the check after reject
        // wait for the editor to be destroyed.
        QPointer<QDialog> editor = dialog.editor();
        QVERIFY(editor);
        // The editor's parent is the sheet, which keeps it on top of the sheet.
        QCOMPARE(editor->parentWidget(), &dialog);
        QCOMPARE(editor->windowTitle(), QStringLiteral("COMP2310 Lecture"));
        editor->reject();
        // QTRY_VERIFY processes events while it polls, so a deferred deletion has a chance to run.
        QTRY_VERIFY(!editor);
        QVERIFY(dialog.isVisible());
    }

    // The heading is singular for one topic and plural for more than one.
    void topicRowsLinkOrCircle_data()
    {
        QTest::addColumn<QList<bool>>("linked");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("one linked") << QList<bool>{true} << "Topic" << QStringList{"link:Quiz 1"};
        QTest::newRow("one without a link") << QList<bool>{false} << "Topic" << QStringList{"row:Quiz 1"};
        QTest::newRow("two, one linked") << QList<bool>{true, false} << "Topics"
                                         << QStringList{"link:Quiz 1", "row:Quiz 2"};
    }

    // Each topic's text leaves out the course code the class carries.
    void topicRowsLinkOrCircle()
    {
        QFETCH(QList<bool>, linked);
        QFETCH(QString, heading);
        QFETCH(QStringList, rows);
        const CalendarEvent inClass = lecture();
        QList<CalendarEvent> topics;
        // Titles carry the class's course code, for example "COMP2310 Quiz 1", with IDs quiz1,
        // quiz2 and so on.
        for (int n = 0; n < linked.size(); ++n)
            topics.append(topic(QStringLiteral("quiz%1").arg(n + 1), QStringLiteral("COMP2310 Quiz %1").arg(n + 1),
                                inClass, linked[n]));
        // Because the class's title begins with the same course code, "COMP2310 Quiz 1" shortens
        // to "Quiz 1".
        QCOMPARE(topics.first().titleInClass(inClass), QStringLiteral("Quiz 1"));
        EventDetailDialog dialog(inClass, topics, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(showsLabel(dialog, heading));
        // The other form of the heading must not be visible at the same time.
        QVERIFY(!showsLabel(dialog, heading == u"Topic" ? QStringLiteral("Topics") : QStringLiteral("Topic")));
        // The full titles are searched as well, so a row that kept the course code would appear in
        // the result and fail the comparison.
        QCOMPARE(topicRows(dialog, {"Quiz 1", "Quiz 2", "COMP2310 Quiz 1", "COMP2310 Quiz 2"}), rows);
        if (linked.size() == 2)
            save(dialog, QStringLiteral("detail-class-topics"));
    }

    void iconsComeFromTheInstalledTheme_data()
    {
        QTest::addColumn<QString>("symbol");
        // Each of the twelve symbols becomes a data row named after the symbol.
        for (const char *symbol : {"calendar", "mappin.and.ellipse", "calendar.badge.clock", "checkmark.circle",
                                   "arrow.up.forward.app", "circle", "pencil", "trash", "calendar.badge.plus",
                                   "arrow.uturn.backward.circle", "plus", "minus"})
            QTest::newRow(symbol) << QString::fromLatin1(symbol);
    }

    // Every symbol of the sheet has a freedesktop name that the installed
    // themes (Adwaita holds only "-symbolic" forms) resolve.
    void iconsComeFromTheInstalledTheme()
    {
        QFETCH(QString, symbol);
        // sheetIconNames gives the candidate theme names for a symbol, and an empty list means the
        // symbol is unknown.
        const QStringList names = sheetIconNames(symbol);
        QVERIFY(!names.isEmpty());
        const QIcon icon = sheetIcon(symbol);
        QVERIFY(!icon.isNull());
        // startsWith lets a name such as "pencil" match a resolved "-symbolic" form of it.
        QVERIFY2(std::any_of(names.begin(), names.end(), [&](const QString &name) { return icon.name().startsWith(name); }),
                 qPrintable(icon.name()));
        // A non-null 14×14 pixmap shows that the theme actually has an image for the name.
        QVERIFY(!icon.pixmap(14, 14).isNull());
    }

    // The theme draws its one-colour icons dark; the sheet's take the
    // palette's text colour, so they show on a dark palette too.
    void iconsTakeTheTextColour_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(0xf6, 0xf6, 0xf6) << QColor(Qt::black);
        QTest::newRow("dark") << QColor(0x2a, 0x2a, 0x2c) << QColor(0xee, 0xee, 0xee);
    }

    void iconsTakeTheTextColour()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        const QPalette before = QApplication::palette();
        // The guard restores the application palette when the row ends, including an early return
        // from a failed check, so later tests see the original colours.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        QPalette palette = before;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, text);
        QApplication::setPalette(palette);
        for (const QString &symbol : {QStringLiteral("pencil"), QStringLiteral("trash"), QStringLiteral("calendar")}) {
            // Requesting 16×16 at a device pixel ratio of 2 gives a 32×32 image.
            const QImage image = sheetIcon(symbol).pixmap(QSize(16, 16), 2.0).toImage();
            QVERIFY(!image.isNull());
            // Starting from a transparent colour, the most opaque pixel becomes the icon's ink
            // colour.
            QColor strongest(Qt::transparent);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixelColor(x, y).alpha() > strongest.alpha())
                        strongest = image.pixelColor(x, y);
                }
            }
            // An alpha above 200 shows that solid ink was found, not only soft edges.
            QVERIFY2(strongest.alpha() > 200, qPrintable(symbol));
            // With alpha forced to 255, the contrast is measured on the pure colour against the
            // window background.
            strongest.setAlpha(255);
            QVERIFY2(contrastRatio(strongest, window) >= 4.5, qPrintable(symbol + u' ' + strongest.name()));
        }
    }

    void anUnknownSymbolHasNoIcon()
    {
        QVERIFY(sheetIconNames(QStringLiteral("sparkles")).isEmpty());
        // An unknown symbol yields a null icon rather than a fallback image.
        QVERIFY(sheetIcon(QStringLiteral("sparkles")).isNull());
    }

    // The calendar scope refused: Edit and Delete off, Close Task still on, and the hint.
    void courseworkWithTheCalendarScopeRefused()
    {
        CalendarEvent quiz = lecture();
        // Being free makes the item a quiz that can be closed. With its notes removed, the sheet
        // has no notes view.
        quiz.title = QStringLiteral("COMP2310 Quiz: Week 3");
        quiz.isFree = true;
        quiz.notes.reset();
        auto defaults = sharedDefaults();
        QVERIFY(defaults);
        // Storing only the read-only calendar scope stands for a sign-in that refused calendar
        // changes.
        defaults->setValue(SharedKey::grantedScopes, GoogleToken::calendarReadonlyScope());
        EventDetailDialog dialog(quiz, {}, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Done and Open stay enabled, while Close Task, Delete and Edit show as disabled.
        QCOMPARE(buttonTexts(dialog),
                 (QStringList{"Close Task(off)", "Delete(off)", "Done", "Edit(off)", "Open in Google Calendar"}));
        QVERIFY(showsLabel(dialog, QStringLiteral("To change or delete items from here, sign out of Google in the app "
                                                  "and sign in again, allowing changes to your calendar.")));
        save(dialog, QStringLiteral("detail-coursework-refused"));
        // Removing the key returns the store to empty for the tests that follow.
        defaults->remove(SharedKey::grantedScopes);
    }

    void aGoogleTaskOffersConversion()
    {
        // A Google Task offers Close Task, Convert to Coursework and Open in Google Tasks. It has
        // no Edit or Delete.
        const CalendarEvent task = googleTask();
        EventDetailDialog dialog(task, {}, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(buttonTexts(dialog),
                 (QStringList{"Close Task", "Convert to Coursework", "Done", "Open in Google Tasks"}));
        bool hinted = false;
        // The hint label is found by its opening words only.
        for (const QLabel *label : dialog.findChildren<QLabel *>())
            hinted = hinted || label->text().startsWith(QStringLiteral("This is a Google Task"));
        QVERIFY(hinted);
        QVERIFY(!dialog.findChild<QTextBrowser *>());
        save(dialog, QStringLiteral("detail-google-task"));
    }
};

// QTEST_MAIN calls initMain before it creates the QApplication, so the zone and locale are in
// place first.
QTEST_MAIN(TestDetailDialog)
#include "test_detail_dialog.moc"
