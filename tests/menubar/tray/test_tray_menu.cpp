// The tray's menu window and context menu over the Monday fixture, in UTC
// and en_US, offscreen; one screenshot is saved under the build folder.
#include "Vandrel/data/EventModel.h"
#include "Vandrel/menubar/MenuBarModel.h"
#include "Vandrel/menubar/tray/TrayItem.h"
#include "Vandrel/menubar/tray/TrayMenuTexts.h"
#include "Vandrel/menubar/tray/TrayMenuWindow.h"

#include <QAction>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace vandrel;
using namespace vandrel::menubar;

namespace {

const QDateTime mondayMorning(QDate(2025, 9, 8), QTime(8, 30), Qt::UTC);

QList<CalendarEvent> fixture()
{
    QFile file(QStringLiteral(FIXTURE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return eventsFromJson(QJsonDocument::fromJson(file.readAll()).array());
}

// A sync that lasts until the gate's name is set.
QCoro::Task<bool> gatedSync(QObject *gate, int *calls)
{
    ++*calls;
    co_await qCoro(gate, &QObject::objectNameChanged);
    co_return true;
}

struct Stage {
    QDateTime now = mondayMorning;
    bool signedIn = true;
    QList<CalendarEvent> items = fixture();
    QObject gate;
    int syncs = 0;
    int reloads = 0;
    std::unique_ptr<MenuBarModel> model;
    std::unique_ptr<TrayMenuWindow> window;

    Stage()
    {
        MenuBarModel::Seams seams;
        seams.now = [this] { return now; };
        seams.load = [this] { return items; };
        seams.modificationDate = [this] { return std::optional<QDateTime>(now); };
        seams.sync = [this] { return gatedSync(&gate, &syncs); };
        seams.reloadTimelines = [this] { ++reloads; };
        seams.ticker = false;
        model = std::make_unique<MenuBarModel>(std::move(seams));
        window = std::make_unique<TrayMenuWindow>(
            *model, TrayMenuWindow::Seams{[this] { return now; }, [this] { return signedIn; }});
    }

    void setDay(bool signedInNow, bool emptyDay)
    {
        signedIn = signedInNow;
        if (emptyDay)
            items.clear();
        model->reload();
    }
};

QStringList countdownTexts(const TrayMenuWindow &window)
{
    QStringList texts;
    for (const QLabel *label : window.countdownLabels())
        texts.append(label->text());
    return texts;
}

} // namespace

class TestTrayMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void theFixtureAtHalfPastEight()
    {
        Stage stage;
        TrayMenuWindow &window = *stage.window;
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window.windowType(), Qt::Tool);
        QCOMPARE(window.headerLabel()->text(), QStringLiteral("Monday, Sep 8"));
        QCOMPARE(window.rowCount(), 5);
        const QStringList countdowns = countdownTexts(window);
        QVERIFY2(countdowns.contains(QStringLiteral("due in 0:30:00")), qPrintable(countdowns.join(u'|')));
        QVERIFY2(countdowns.contains(QStringLiteral("starts in 0:30:00")), qPrintable(countdowns.join(u'|')));
        QVERIFY(window.refreshButton()->isEnabled());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.width(), 300);
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        QVERIFY(window.grab().save(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QStringLiteral("tray-menu-monday.png"))));
    }

    void theBodyAndRefresh_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("emptyDay");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<bool>("refreshEnabled");
        QTest::newRow("signed out") << false << false << QStringLiteral("Not signed in") << false;
        QTest::newRow("nothing left") << true << true << QStringLiteral("Nothing else today") << true;
    }

    void theBodyAndRefresh()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, emptyDay);
        QFETCH(QString, firstLine);
        QFETCH(bool, refreshEnabled);
        Stage stage;
        stage.setDay(signedIn, emptyDay);
        QCOMPARE(stage.window->rowCount(), 0);
        QCOMPARE(stage.window->refreshButton()->isEnabled(), refreshEnabled);
        const QList<QLabel *> labels = stage.window->findChildren<QLabel *>();
        const bool found = std::any_of(labels.begin(), labels.end(),
                                       [&](const QLabel *label) { return label->text() == firstLine; });
        QVERIFY(found);
        QCOMPARE(contextMenuLines(menuContent(stage.items, stage.now, signedIn, false)),
                 (QStringList{QStringLiteral("Monday, Sep 8"), firstLine}));
    }

    void oneRefreshPressIsOneSyncAndOneReload()
    {
        Stage stage;
        QTest::mouseClick(stage.window->refreshButton(), Qt::LeftButton);
        QCOMPARE(stage.syncs, 1);
        QVERIFY(stage.model->busy());
        QVERIFY(!stage.window->refreshButton()->isEnabled());
        QTest::mouseClick(stage.window->refreshButton(), Qt::LeftButton); // disabled: nothing
        stage.gate.setObjectName(QStringLiteral("open"));
        QTRY_VERIFY(!stage.model->busy());
        QCOMPARE(stage.syncs, 1);
        QCOMPARE(stage.reloads, 1);
        QVERIFY(stage.window->refreshButton()->isEnabled());
    }

    void theLiveTimersMoveOnlyWhileShown()
    {
        Stage stage;
        TrayMenuWindow &window = *stage.window;
        QVERIFY(!window.isTicking());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isTicking());
        stage.now = stage.now.addSecs(5);
        QTRY_VERIFY(countdownTexts(window).contains(QStringLiteral("starts in 0:29:55")));
        window.hide();
        QVERIFY(!window.isTicking());
    }

    void theContextMenuLinesOfTheFixture()
    {
        const QStringList lines = contextMenuLines(menuContent(fixture(), mondayMorning, true, false));
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.first(), QStringLiteral("Monday, Sep 8"));
        QVERIFY2(lines.contains(QStringLiteral("TASK: Essay \u2014 Due 9:00\u202FAM"))
                     || lines.contains(QStringLiteral("TASK: Essay \u2014 Due 9:00 AM")),
                 qPrintable(lines.join(u'|')));
    }

    void theTooltip_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("emptyDay");
        QTest::addColumn<QString>("start"); // what the tooltip begins with
        QTest::newRow("signed out, nothing") << false << true << QStringLiteral("Sign in");
        QTest::newRow("signed in, nothing") << true << true << QString();
        QTest::newRow("the next item") << true << false << QStringLiteral("TASK: Essay");
    }

    void theTooltip()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, emptyDay);
        QFETCH(QString, start);
        Stage stage;
        stage.setDay(signedIn, emptyDay);
        TrayItem tray(*stage.model, {[&] { return stage.now; }, [&] { return stage.signedIn; }});
        QVERIFY2(tray.icon().toolTip().startsWith(start), qPrintable(tray.icon().toolTip()));
        QCOMPARE(tray.icon().toolTip().isEmpty(), start.isEmpty());
    }

    void theContextMenuMirrorsTheWindow()
    {
        Stage stage;
        stage.signedIn = false;
        TrayItem tray(*stage.model, {[&] { return stage.now; }, [&] { return stage.signedIn; }});
        QStringList texts;
        QStringList enabled;
        for (const QAction *action : tray.contextMenu().actions()) {
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->isEnabled() && !action->isSeparator())
                enabled.append(action->text());
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("Monday, Sep 8"), QStringLiteral("Not signed in"), QStringLiteral("-"),
                                     QStringLiteral("Refresh"), QStringLiteral("Settings"), QStringLiteral("Open"),
                                     QStringLiteral("Quit")}));
        QCOMPARE(enabled, (QStringList{QStringLiteral("Settings"), QStringLiteral("Open"), QStringLiteral("Quit")}));

        QSignalSpy open(&tray, &TrayItem::openRequested);
        tray.contextMenu().actions().at(5)->trigger();
        QCOMPARE(open.count(), 1);
        // A left click opens the window; a second one closes it.
        tray.toggleMenuWindow();
        QVERIFY(tray.menuWindow() && tray.menuWindow()->isVisible());
        tray.toggleMenuWindow();
        QVERIFY(!tray.menuWindow()->isVisible());
    }

    void aTitleIsNeverMarkup()
    {
        Stage stage;
        CalendarEvent item(QStringLiteral("x"), QStringLiteral("<b>Bold</b> & co"), std::nullopt,
                           mondayMorning.addSecs(3600), mondayMorning.addSecs(7200), false);
        stage.items = {item};
        stage.model->reload();
        const QList<QLabel *> labels = stage.window->findChildren<QLabel *>();
        const auto title = std::find_if(labels.begin(), labels.end(), [](const QLabel *label) {
            return label->text() == QLatin1String("<b>Bold</b> & co");
        });
        QVERIFY(title != labels.end());
        QCOMPARE((*title)->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TestTrayMenu)
#include "test_tray_menu.moc"
