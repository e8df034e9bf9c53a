// The About window and sheet: name and version with their fallbacks, the
// texts this build can stand behind, selectable text, links, Return, and a
// screenshot.
#include "Vandrel/intents/CommandLine.h"
#include "Vandrel/menubar/settings/AboutTexts.h"
#include "Vandrel/menubar/settings/AboutView.h"
#include "common/TabWalk.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QTest>

using namespace vandrel::settings;

namespace {

// Turns a null string into nullopt and any other string, the empty one included, into a value. The
// data rows can then tell "missing" (QString()) apart from "empty" (""). The row "empty counts as
// missing" passes an engaged optional holding "" and must still get the fallback text.
std::optional<QString> given(const QString &value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value);
}

// Gathers the text of every QLabel below the view, at any depth, since findChildren searches
// recursively by default.
QStringList labelTexts(const QWidget *view)
{
    QStringList texts;
    for (const QLabel *label : view->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

// Test functions run in declaration order. initTestCase sets the name "Vandrel", and
// applicationsDisplayName puts it back at its end, so later tests such as screenshot still see
// "Vandrel" on the appName label.
class TestAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Vandrel"));
    }

    void versionText_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << "0.1.0" << "1" << "Version 0.1.0 (build 1)";
        QTest::newRow("other values") << "2.3" << "45" << "Version 2.3 (build 45)";
        QTest::newRow("neither") << QString() << QString() << "Version 1.0 (build 1)";
        QTest::newRow("empty counts as missing") << "" << "" << "Version 1.0 (build 1)";
        QTest::newRow("no build") << "2.0" << QString() << "Version 2.0 (build 1)";
        QTest::newRow("no version") << QString() << "7" << "Version 1.0 (build 7)";
    }

    void versionText()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, text);
        QCOMPARE(vandrel::settings::versionText(given(version), given(build)), text);
    }

    // The overload without arguments reads this build's own values. It must give the same text the
    // screenshot test expects on the window's versionText label.
    void thisBuildsVersion() { QCOMPARE(vandrel::settings::versionText(), QStringLiteral("Version 0.1.0 (build 1)")); }

    void displayName_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("display name") << "Vandrel Beta" << "vandrel" << "Vandrel Beta";
        QTest::newRow("name only") << QString() << "vandrel" << "vandrel";
        QTest::newRow("empty display name") << "" << "vandrel" << "vandrel";
        QTest::newRow("neither") << QString() << QString() << "Vandrel";
    }

    void displayName()
    {
        QFETCH(QString, display);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(appDisplayName(given(display), given(name)), shown);
    }

    // Qt reports the name for an unset display name; a set one wins.
    void applicationsDisplayName()
    {
        QCoreApplication::setApplicationName(QStringLiteral("vandrel"));
        QCOMPARE(appDisplayName(), QStringLiteral("vandrel"));
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Vandrel"));
        QCOMPARE(appDisplayName(), QStringLiteral("Vandrel"));
        // Clearing the display name and restoring "Vandrel" leaves the application as initTestCase
        // set it, so later tests see no lowercase name.
        QGuiApplication::setApplicationDisplayName(QString());
        QCoreApplication::setApplicationName(QStringLiteral("Vandrel"));
    }

    // Nothing the About text says may be untrue of this build.
    void textsOfThisBuild()
    {
        AboutView view;
        // The joined text serves only the forbidden-word scan, so a word fails the test even
        // inside a longer label. The separate list in shown makes each expected text match one
        // whole label exactly, not just a substring.
        const QString all = labelTexts(&view).join(QLatin1Char('\n'));
        QVERIFY(aboutDescription().endsWith(QLatin1String("Available in this app, a desktop widget and the system tray.")));
        QCOMPARE(goodToKnowItems().size(), 5);
        QCOMPARE(goodToKnowItems().last(), QStringLiteral("Ask from a terminal: vandrel ask \"What's my next class in Vandrel\""));
        QVERIFY(privacyText().contains(QLatin1String("the calendars on this computer")));
        QVERIFY(privacyText().contains(QLatin1String("stays on this computer")));
        QVERIFY(privacyText().endsWith(QLatin1String(
            "Signing out removes your Google sign-in and the cached timetable from this computer.")));
        const QStringList shown = labelTexts(&view);
        for (const QString &text : goodToKnowItems() + QStringList{aboutDescription(), privacyText()})
            QVERIFY2(shown.contains(text), qPrintable(text));
        for (const char *word : {"iCloud", "Siri", "Mac", "iPhone", "Apple", "devices", "Lock Screen", "Home Screen"})
            QVERIFY2(!all.contains(QLatin1String(word)), word);
    }

    // The command About shows, copied into a shell, asks a question that
    // `vandrel ask` answers.
    void shownCommandRunsInAShell()
    {
        AboutView view;
        QString command;
        // Only labels named goodToKnowItem are searched, and each keeps the text from its first
        // "vandrel " onward. With the item checked in textsOfThisBuild, "Ask from a terminal: " is
        // dropped, leaving vandrel ask "What's my next class in Vandrel". If several labels match,
        // the last one wins.
        for (const QLabel *label : view.findChildren<QLabel *>(QStringLiteral("goodToKnowItem"))) {
            if (const qsizetype at = label->text().indexOf(QLatin1String("vandrel ")); at >= 0)
                command = label->text().mid(at);
        }
        QCOMPARE(command, askCommand());

        QProcess shell;
        // The shell's own quoting splits the command through set --. Then printf writes each
        // argument followed by a NUL byte, which cannot occur inside an argument, so splitting on
        // NUL gives back the exact words: vandrel, ask, and the quoted question as one word.
        shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("set -- ") + command
                                                                    + QStringLiteral("; printf '%s\\0' \"$@\"")});
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(shell.exitCode(), 0);
        QStringList words = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(0));
        words.removeLast(); // after the last terminator
        QCOMPARE(words.value(0), QStringLiteral("vandrel"));

        using namespace vandrel::intents;
        // mid(1) drops the program name. The rest must parse as a Run of the next-class intent, so
        // the shown text is a working command and not just plausible text.
        const Command parsed = parseCommand(words.mid(1), applicationName());
        QCOMPARE(parsed.action, Command::Action::Run);
        QCOMPARE(parsed.invocation.kind, IntentKind::NextClass);
    }

    void everyTextIsSelectable()
    {
        AboutView view;
        const QList<QLabel *> labels = view.findChildren<QLabel *>();
        // Requiring more than ten labels stops the loop from passing on a nearly empty view.
        // Labels holding a pixmap are skipped because they have no text to select.
        QVERIFY(labels.size() > 10);
        for (const QLabel *label : labels) {
            if (label->pixmap().isNull())
                QVERIFY2(label->textInteractionFlags() & Qt::TextSelectableByMouse, qPrintable(label->text()));
        }
    }

    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://example.org/vandrel/privacy" << true;
        QTest::newRow("http") << "http://example.org/" << true;
        QTest::newRow("mailto") << "mailto:support@example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("other system's settings") << "x-apple.systempreferences:com.apple.preference.security" << false;
        QTest::newRow("relative") << "privacy.html" << false;
    }

    // A link reaches the desktop only when it is http(s) or mailto.
    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // The rule is checked twice: first through isOpenableLink directly, then through the view.
        // For the view, the opener is swapped for a recorder, the "link" label's linkActivated is
        // emitted by hand, and exactly one URL must arrive if the link is openable, none if not.
        // The empty opener set at the end restores the default for later tests.
        QCOMPARE(isOpenableLink(QUrl(link)), opens);
        QList<QUrl> opened;
        AboutView::setLinkOpener([&opened](const QUrl &url) { opened.append(url); });
        AboutView view;
        QLabel *label = view.findChild<QLabel *>(QStringLiteral("link"));
        QVERIFY(label);
        Q_EMIT label->linkActivated(link);
        QCOMPARE(opened.size(), opens ? 1 : 0);
        AboutView::setLinkOpener({});
    }

    void credits()
    {
        // Every credit needs a label, and every credit with a URL must pass isOpenableLink. The
        // schemes, in order, must be exactly mailto, https, https, which fixes both how many
        // credits carry links and their order. The second credit's label must also equal its URL's
        // path.
        const QList<Credit> lines = vandrel::settings::credits();
        QStringList schemes;
        for (const Credit &credit : lines) {
            QVERIFY(!credit.label.isEmpty());
            if (!credit.url.isEmpty()) {
                QVERIFY(isOpenableLink(credit.url));
                schemes.append(credit.url.scheme());
            }
        }
        QCOMPARE(schemes, (QStringList{"mailto", "https", "https"}));
        QCOMPARE(lines[1].url.path(), lines[1].label);
    }

    void returnClosesWindow()
    {
        // A QPointer turns null once its dialog is deleted. QTRY_VERIFY polls until then, so
        // Return must not only close the window but delete it. The title and the 480×560 size are
        // fixed as well.
        QPointer<QDialog> about = createAboutWindow();
        QCOMPARE(about->windowTitle(), QStringLiteral("About"));
        QCOMPARE(about->size(), QSize(480, 560));
        about->show();
        QVERIFY(QTest::qWaitForWindowActive(about));
        QTest::keyClick(about, Qt::Key_Return);
        QTRY_VERIFY(about.isNull());
    }

    void returnClosesSheet()
    {
        QWidget main;
        main.show();
        // The sheet is window-modal over main and is shown with open(), not exec(), so the test
        // keeps control. Return has to delete the sheet and leave main on screen.
        QPointer<QDialog> sheet = createAboutSheet(&main);
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        sheet->open();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QTest::keyClick(sheet, Qt::Key_Return);
        QTRY_VERIFY(sheet.isNull());
        QVERIFY(main.isVisible());
    }

    // Tab goes round the texts and links, never the scroll area around
    // them, each one heard by its name and scrolled into sight.
    void everyStopIsNamedAndInSight()
    {
        QPointer<QDialog> about = createAboutWindow();
        about->show();
        QVERIFY(QTest::qWaitForWindowActive(about));
        // The walk starts at whichever widget holds focus once the window is active. Fewer than
        // three stops prints what was said at each stop, and every fault line is joined into the
        // failure message. The window is deleted at the end so it does not stay open into later
        // tests.
        QWidget *start = QApplication::focusWidget();
        QVERIFY(start);
        const QList<tabwalk::Stop> stops = tabwalk::walk(start);
        QVERIFY2(stops.size() >= 3, qPrintable(tabwalk::said(stops)));
        const QStringList faults = tabwalk::faults(stops);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
        delete about;
    }

    void screenshot()
    {
        QPointer<QDialog> about = createAboutWindow();
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        // The version and app name are checked before the images are saved. The content image
        // grabs the scroll area's inner widget at its own size, which may be larger than the part
        // the window shows.
        QCOMPARE(about->findChild<QLabel *>(QStringLiteral("versionText"))->text(),
                 QStringLiteral("Version 0.1.0 (build 1)"));
        QCOMPARE(about->findChild<QLabel *>(QStringLiteral("appName"))->text(), QStringLiteral("Vandrel"));
        const QString folder = QStringLiteral(VANDREL_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        QVERIFY(about->grab().save(folder + QStringLiteral("/about.png")));
        QWidget *content = about->findChild<QScrollArea *>()->widget();
        QVERIFY(content->grab().save(folder + QStringLiteral("/about-content.png")));
        delete about;
    }
};

// Because QtWidgets is included, QTEST_MAIN builds a QApplication, which the dialogs and
// QTest::qWaitForWindowActive need.
QTEST_MAIN(TestAbout)
#include "test_about.moc"
