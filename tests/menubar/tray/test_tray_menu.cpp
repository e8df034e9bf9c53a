// The tray item, its menu window and context menu over the Monday fixture,
// in UTC and en_US, offscreen, in a stand-in tray; one screenshot is saved
// under the build folder.
#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/menubar/MenuBarColours.h"
#include "Vandrel/menubar/MenuBarModel.h"
#include "Vandrel/menubar/tray/TrayIconImage.h"
#include "Vandrel/menubar/tray/TrayItem.h"
#include "Vandrel/menubar/tray/TrayMenuPlacement.h"
#include "Vandrel/menubar/tray/TrayMenuTexts.h"
#include "Vandrel/menubar/tray/TrayMenuWindow.h"
#include "common/FakeTrayHost.h"
#include "common/ShownText.h"
#include "common/TestEnvironment.h"

#include <QAccessible>
#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace vandrel;
using namespace vandrel::menubar;

namespace {

// The fixture's Monday at half past eight UTC, the clock every Stage starts from; the fixture's
// rows are read against it, for example a task due and an event starting at 9:00, thirty minutes
// on.
const QDateTime mondayMorning(QDate(2025, 9, 8), QTime(8, 30), Qt::UTC);

// Reads the fixture at the FIXTURE path given by the build; a file that cannot be opened gives an
// empty list, so the tests then see an empty day instead of stopping here.
QList<CalendarEvent> fixture()
{
    QFile file(QStringLiteral(FIXTURE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only a JSON array at the top level yields items; other documents give an empty array and so
    // no events.
    return eventsFromJson(QJsonDocument::fromJson(file.readAll()).array());
}

// Holds a sync until it opens. A signal of its own: awaiting one that carries
// QPrivateSignal binds a null reference inside QCoro.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // Emitted by the tests themselves to let every gatedSync that is waiting on this gate finish.
    void opened();
};

// A sync that lasts until the gate opens.
QCoro::Task<vandrel::CalendarSync::Outcome> gatedSync(Gate *gate, int *calls)
{
    // Counted before the wait, so a test sees the sync as started right after the press, while the
    // model is still busy with it.
    ++*calls;
    // Suspends here until Gate::opened is emitted; while it waits, the model stays busy and
    // refresh stays off.
    co_await qCoro(gate, &Gate::opened);
    // Every gated sync ends as Saved, so the tests never exercise a failed sync.
    co_return vandrel::CalendarSync::Outcome::Saved;
}

// The model and the menu window over a clock, a sign-in flag and a day of items that the tests set
// directly; the seams read these fields through this, so a Stage must stay where it was built.
struct Stage {
    // Changed by tests to move time; the seams read it on each call.
    QDateTime now = mondayMorning;
    bool signedIn = true;
    // Edited by tests, but a read only takes the list at prepareRead time, so an edit shows after
    // reload.
    QList<CalendarEvent> items = fixture();
    // Declared before model and window, so it outlives them as members are destroyed in reverse
    // order.
    Gate gate;
    // Incremented by gatedSync for each sync the model starts.
    int syncs = 0;
    // Declared before window, so the window, which is given *model, is destroyed first.
    std::unique_ptr<MenuBarModel> model;
    // Built over *model in the constructor, after the model itself.
    std::unique_ptr<TrayMenuWindow> window;

    // Wires the model's seams to the fields above, then builds the window and waits for the first
    // read.
    Stage()
    {
        MenuBarModel::Seams seams;
        // Evaluated on each call, so stage.now = ... takes effect at the model's next look at the
        // clock.
        seams.now = [this] { return now; };
        seams.prepareRead = [this]() -> MenuBarModel::Reader {
            // The capture copies items when the read is prepared, not when it runs, so later edits
            // to the list do not change a read already prepared.
            return [items = items] { return MenuBarModel::Read{items, {}}; };
        };
        // Returns the read's cached list as the result.
        seams.merge = [](const MenuBarModel::Read &read) { return read.cached; };
        // Reports the current clock as the modification date.
        seams.modificationDate = [this] { return std::optional<QDateTime>(now); };
        // Each sync starts its own gatedSync on the shared gate and counter; one emission of
        // opened resumes all of them.
        seams.sync = [this] { return gatedSync(&gate, &syncs); };
        // Ticker and change following are off; the tests move the day by setting now and items and
        // calling reload.
        seams.ticker = false;
        seams.followChanges = false;
        model = std::make_unique<MenuBarModel>(std::move(seams));
        window = std::make_unique<TrayMenuWindow>(
            *model, TrayMenuWindow::Seams{[this] { return now; }, [this] { return signedIn; }});
        // Leaves the constructor only once the first read is taken, so tests start from a loaded
        // day.
        settle();
    }

    // Until the model's reads are taken.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!model->reading(), 10000); }

    // Makes the model read again and waits for it, the way tests apply changes to now, items or
    // signedIn.
    void reload()
    {
        // Calling reload alone would leave a read in flight; the settle after it is what makes the
        // next assertion see the new day.
        model->reload();
        settle();
    }

    // Sets the sign-in state and, when emptyDay is true, removes every item; a signed-out day
    // keeps the fixture's items, so only the sign-in state decides what is shown.
    void setDay(bool signedInNow, bool emptyDay)
    {
        // Read through the seams, so the window and any TrayItem see the new value on their next
        // look.
        signedIn = signedInNow;
        if (emptyDay)
            items.clear();
        // One reload applies both changes together.
        reload();
    }
};

// A screen of the offscreen platform's size with a 32 px panel at its foot,
// the tray icon near its right end.
const QRect bottomPanel(0, 568, 800, 32);
// The area above the panel: 568 is the 600 px height less the 32 px panel.
const QRect freeAboveThePanel(0, 0, 800, 568);
// Icon at x 740 to 763, y 572 to 595, so it sits 4 px inside the 32 px panel top and bottom.
const QRect iconOnThePanel(740, 572, 24, 24);

// An item in a stand-in tray over the stage's model.
struct TrayStage : Stage {
    // Points at the FakeTrayHost that the TrayItem owns; valid for as long as tray lives.
    FakeTrayHost *host = nullptr;
    // Built after the Stage part, so the model it is given already exists, and destroyed before
    // it.
    std::unique_ptr<TrayItem> tray;

    // available is passed to FakeTrayHost; false lets a test start with no tray present.
    explicit TrayStage(bool available = true)
    {
        // The pointer is taken before the move, since after std::move(fake) the unique_ptr is
        // empty.
        auto fake = std::make_unique<FakeTrayHost>(available);
        host = fake.get();
        // Seams read the same now and signedIn as the model and window.
        tray = std::make_unique<TrayItem>(*model, TrayItem::Seams{[this] { return now; }, [this] { return signedIn; }},
                                          std::move(fake));
    }

    // The icon as the tray draws it at 64 px.
    QImage iconImage() const { return host->icon.pixmap(64).toImage(); }

    // The window, opened by a click on the icon on a bottom panel.
    TrayMenuWindow *openOnThePanel()
    {
        // Sets the icon geometry and free area before showing, so the first click places the
        // window against them.
        host->iconRect = iconOnThePanel;
        host->freeArea = freeAboveThePanel;
        // Makes the item wanted; the click below then opens the window it owns.
        tray->setWanted(true);
        host->click();
        // The window the tray item opened on that click.
        return tray->menuWindow();
    }
};

// A point on the clock badge's face clear of its hands, on a 32-unit square,
// at the size of `image` (a theme's icon may be smaller than asked for).
QPoint onTheBadge(const QImage &image)
{
    // Scales the point from 32 units to the image width and rounds: at 64 px, (19.25, 27.25)
    // doubles to (38.5, 54.5) and rounds to (39, 55); at 48 px it is (28.875, 40.875), giving (29,
    // 41).
    return (QPointF(19.25, 27.25) * image.width() / 32).toPoint();
}

// The screen as the student sees it: the desktop, the panel with the icon,
// and the menu window where it was placed.
QImage screenPicture(TrayMenuWindow &window, const QRect &panel, const QRect &icon)
{
    // Sized to cover the panel, the window's frame and the screen from (0,0) to the panel's far
    // corner; with bottomPanel and a window inside it, that is 0,0 to 800x600.
    QImage screen(panel.united(window.frameGeometry()).united(QRect(0, 0, panel.right() + 1, panel.bottom() + 1)).size(),
                  QImage::Format_RGB32);
    // The desktop colour; only the panel and icon rectangles are painted over it before the
    // window.
    screen.fill(QColor(0x5a, 0x6e, 0x82));
    QPainter painter(&screen);
    painter.fillRect(panel, QColor(0x20, 0x20, 0x24));
    painter.fillRect(icon, QColor(0xff, 0x95, 0x00));
    // The window's grab is drawn at its own screen position, so the picture shows where placement
    // put it relative to panel and icon.
    painter.drawPixmap(window.geometry().topLeft(), window.grab());
    return screen;
}

// The text of each countdown label, in the order countdownLabels gives them, for comparisons and
// failure messages.
QStringList countdownTexts(const TrayMenuWindow &window)
{
    QStringList texts;
    // An empty list when the window shows no countdowns.
    for (const QLabel *label : window.countdownLabels())
        texts.append(label->text());
    return texts;
}

} // namespace

// Registers IconTone with the meta-type system, which QTest::addColumn<IconTone> and QFETCH need.
Q_DECLARE_METATYPE(vandrel::menubar::IconTone)

class TestTrayMenu : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("UTC", "en_US.UTF-8"); }

private Q_SLOTS:
    // Runs once before the first test, after initMain has set zone and locale.
    void initTestCase()
    {
        // The icons of a desktop for the screenshot, where this computer has them.
        QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
        // Adwaita is looked for under the search path set just above; the icon tests read pixels
        // at the size the theme icon actually comes in.
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        // Display name "Vandrel", which the tooltip tests expect on the first line.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Vandrel"));
    }

    // Runs before each test function, so a test that changes the default locale cannot leak it
    // into the next.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Checks the window built over the fixture at 8:30 and saves its picture.
    void theFixtureAtHalfPastEight()
    {
        Stage stage;
        TrayMenuWindow &window = *stage.window;
        // A frameless tool window, as the tray menu is expected to be.
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window.windowType(), Qt::Tool);
        // The header names the weekday and date in the en_US format set up by initMain and init.
        QCOMPARE(window.headerLabel()->text(), QStringLiteral("Monday, Sep 8"));
        // Five rows for the fixture at 8:30.
        QCOMPARE(window.rowCount(), 5);
        const QStringList countdowns = countdownTexts(window);
        // Both texts come from fixture items at 9:00: a task gives "due in", an event "starts in",
        // each thirty minutes away in the live h:mm:ss form.
        QVERIFY2(countdowns.contains(QStringLiteral("due in 0:30:00")), qPrintable(countdowns.join(u'|')));
        QVERIFY2(countdowns.contains(QStringLiteral("starts in 0:30:00")), qPrintable(countdowns.join(u'|')));
        // Enabled because the Stage is signed in and no sync is running.
        QVERIFY(window.refreshButton()->isEnabled());

        window.show();
        // Geometry and grabs are only meaningful after the window is exposed on the offscreen
        // platform.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window's width is expected to be a fixed 300 px.
        QCOMPARE(window.width(), 300);
        // mkpath creates the folder and any missing parents and succeeds when it already exists.
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        // The save result is checked, so a folder that cannot be written fails the test.
        QVERIFY(window.grab().save(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QStringLiteral("tray-menu-monday.png"))));
    }

    // Two days with no rows: signed out, and signed in with nothing left.
    void theBodyAndRefresh_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("emptyDay");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<bool>("refreshEnabled");
        // Signed out: the body says "Not signed in" and refresh is off even though items remain.
        QTest::newRow("signed out") << false << false << QStringLiteral("Not signed in") << false;
        // Signed in with an empty list: refresh stays available.
        QTest::newRow("nothing left") << true << true << QStringLiteral("Nothing else today") << true;
    }

    // Checks that each no-row day shows its single line in the window and in the context menu.
    void theBodyAndRefresh()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, emptyDay);
        QFETCH(QString, firstLine);
        QFETCH(bool, refreshEnabled);
        Stage stage;
        // setDay both sets the flags and reloads, so the window already shows the new state.
        stage.setDay(signedIn, emptyDay);
        // No rows in either case, including signed out with the fixture's items still present.
        QCOMPARE(stage.window->rowCount(), 0);
        QCOMPARE(stage.window->refreshButton()->isEnabled(), refreshEnabled);
        const QList<QLabel *> labels = stage.window->findChildren<QLabel *>();
        // The line may sit in any of the window's labels, so every QLabel child is searched.
        const bool found = std::any_of(labels.begin(), labels.end(),
                                       [&](const QLabel *label) { return label->text() == firstLine; });
        QVERIFY(found);
        // The context menu for the same day is exactly the header and that one line; the trailing
        // false is passed the same way in every call in this file.
        QCOMPARE(contextMenuLines(menuContent(stage.items, stage.now, signedIn, false)),
                 (QStringList{QStringLiteral("Monday, Sep 8"), firstLine}));
    }

    // Checks that a press starts one sync and that a second press while it runs starts none.
    void oneRefreshPressIsOneSync()
    {
        Stage stage;
        QTest::mouseClick(stage.window->refreshButton(), Qt::LeftButton);
        // One sync at once, because gatedSync counts before its first suspension.
        QCOMPARE(stage.syncs, 1);
        QVERIFY(stage.model->busy());
        // Refresh is off while the model is busy.
        QVERIFY(!stage.window->refreshButton()->isEnabled());
        // A click on a disabled QToolButton is not delivered as a press, so the count below must
        // still be 1.
        QTest::mouseClick(stage.window->refreshButton(), Qt::LeftButton); // disabled: nothing
        // Lets the gated sync finish; the model is expected to leave busy only after that.
        Q_EMIT stage.gate.opened();
        QTRY_VERIFY(!stage.model->busy());
        QCOMPARE(stage.syncs, 1);
        // Refresh is back on once the sync has finished.
        QVERIFY(stage.window->refreshButton()->isEnabled());
    }

    // Checks that the countdowns update on the window's own timer while it is shown, and that the
    // timer stops when it is hidden.
    void theLiveTimersMoveOnlyWhileShown()
    {
        Stage stage;
        TrayMenuWindow &window = *stage.window;
        QVERIFY(!window.isTicking());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isTicking());
        // Five seconds later by the clock seam, with no reload; only the window's own timer can
        // bring the change to the screen.
        stage.now = stage.now.addSecs(5);
        // 0:30:00 less five seconds; QTRY waits for the next tick to redraw.
        QTRY_VERIFY(countdownTexts(window).contains(QStringLiteral("starts in 0:29:55")));
        window.hide();
        // Hidden again, the timer must stop.
        QVERIFY(!window.isTicking());
    }

    // The two sides of the one-hour line for a row's countdown.
    void aRowsCountdownAroundTheHour_data()
    {
        QTest::addColumn<int>("secondsBefore");
        QTest::addColumn<QString>("countdown");
        // 3660 s is one hour and one minute, shown in the hours-and-minutes form.
        QTest::newRow("3660 s: hours and minutes") << 3660 << QStringLiteral("starts in 1h 1m");
        // Exactly 3600 s already uses the live h:mm:ss form.
        QTest::newRow("3600 s: the live timer") << 3600 << QStringLiteral("starts in 1:00:00");
    }

    // Replaces the whole day with one lecture starting secondsBefore after 8:30 and lasting an
    // hour.
    void aRowsCountdownAroundTheHour()
    {
        QFETCH(int, secondsBefore);
        QFETCH(QString, countdown);
        Stage stage;
        stage.items = {CalendarEvent(QStringLiteral("c"), QStringLiteral("CHEM101 Lecture"), std::nullopt,
                                     mondayMorning.addSecs(secondsBefore), mondayMorning.addSecs(secondsBefore + 3600),
                                     false)};
        // The new items only show after reload, since each read copies the list.
        stage.reload();
        // Exactly one countdown, as there is exactly one item.
        QCOMPARE(countdownTexts(*stage.window), QStringList{countdown});
    }

    // Builds the context lines straight from the fixture, with no window.
    void theContextMenuLinesOfTheFixture()
    {
        const QStringList lines = contextMenuLines(menuContent(fixture(), mondayMorning, true, false));
        // Six lines: the header and one per fixture row, matching the window's five rows.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.first(), QStringLiteral("Monday, Sep 8"));
        // The time may be written with either a narrow no-break space or an ordinary space before
        // AM, depending on the locale data; both are accepted, and U+2014 is the dash between
        // title and due time.
        QVERIFY2(lines.contains(QStringLiteral("TASK: Essay \u2014 Due 9:00\u202FAM"))
                     || lines.contains(QStringLiteral("TASK: Essay \u2014 Due 9:00 AM")),
                 qPrintable(lines.join(u'|')));
    }

    // The tooltip's opening for signed out, an empty day and a day with items.
    void theTooltip_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("emptyDay");
        QTest::addColumn<QString>("start"); // what the tooltip begins with
        // Signed out with nothing left, the tooltip still points the user to sign in.
        QTest::newRow("signed out, nothing") << false << true << QStringLiteral("Vandrel\nSign in");
        QTest::newRow("signed in, nothing") << true << true << QStringLiteral("Vandrel\nNothing else today");
        // With the fixture, the next item is the essay task, so the second line starts with its
        // kind and title.
        QTest::newRow("the next item") << true << false << QStringLiteral("Vandrel\nTASK: Essay");
    }

    // Builds a TrayItem over a Stage already set up, then reads the tooltip it gave the host.
    void theTooltip()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, emptyDay);
        QFETCH(QString, start);
        Stage stage;
        stage.setDay(signedIn, emptyDay);
        auto host = std::make_unique<FakeTrayHost>();
        // The reference is taken before ownership moves into the TrayItem and stays valid while
        // the TrayItem lives.
        FakeTrayHost &shown = *host;
        TrayItem tray(*stage.model, {[&] { return stage.now; }, [&] { return stage.signedIn; }}, std::move(host));
        // Being wanted makes the item show, which is when the tooltip is given to the host.
        tray.setWanted(true);
        QVERIFY2(shown.toolTip.startsWith(start), qPrintable(shown.toolTip));
    }

    // Signed out, the context menu has the same header and body as the window, then the actions.
    void theContextMenuMirrorsTheWindow()
    {
        Stage stage;
        // Changed without a reload; the tray reads the flag through its seam when it builds its
        // menu.
        stage.signedIn = false;
        TrayItem tray(*stage.model, {[&] { return stage.now; }, [&] { return stage.signedIn; }},
                      std::make_unique<FakeTrayHost>());
        tray.setWanted(true);
        QStringList texts;
        QStringList enabled;
        for (const QAction *action : tray.contextMenu().actions()) {
            // Separators are recorded as "-" so the layout can be compared as one list.
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->isEnabled() && !action->isSeparator())
                enabled.append(action->text());
        }
        // Seven entries: header, body, separator, then Refresh, Settings, Open and Quit.
        QCOMPARE(texts, (QStringList{QStringLiteral("Monday, Sep 8"), QStringLiteral("Not signed in"), QStringLiteral("-"),
                                     QStringLiteral("Refresh"), QStringLiteral("Settings"), QStringLiteral("Open"),
                                     QStringLiteral("Quit")}));
        // Header and body are not clickable, and Refresh is off while signed out, leaving three
        // enabled entries.
        QCOMPARE(enabled, (QStringList{QStringLiteral("Settings"), QStringLiteral("Open"), QStringLiteral("Quit")}));

        QSignalSpy open(&tray, &TrayItem::openRequested);
        // Index 5 is Open in the layout checked above.
        tray.contextMenu().actions().at(5)->trigger();
        QCOMPARE(open.count(), 1);
        // A left click opens the window; a second one closes it.
        tray.toggleMenuWindow();
        // The window must exist as well as be shown after the first toggle.
        QVERIFY(tray.menuWindow() && tray.menuWindow()->isVisible());
        tray.toggleMenuWindow();
        QVERIFY(!tray.menuWindow()->isVisible());
    }

    // Three clock positions around the essay at 9:00 and the icon expected at each.
    void theIconFollowsTheNextItemAtEachTick_data()
    {
        QTest::addColumn<int>("minutes"); // after half past eight
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<IconTone>("tone");
        const QString badge = QStringLiteral("calendar.badge.clock");
        // At 8:30 the essay is half an hour away: the clock badge in the Soon tone.
        QTest::newRow("essay half an hour away") << 0 << badge << IconTone::Soon;
        // At 9:10, forty minutes on, the essay has begun: the badge in the Now tone.
        QTest::newRow("essay begun") << 40 << badge << IconTone::Now;
        // At 7:00, ninety minutes earlier, the expected icon is the plain calendar with no badge,
        // so the point on the badge is Idle.
        QTest::newRow("two hours before") << -90 << QStringLiteral("calendar") << IconTone::Idle;
    }

    // At each tick the picture is the one for the next item: a badge in its
    // colour, or the plain calendar with nothing where a badge would be.
    void theIconFollowsTheNextItemAtEachTick()
    {
        QFETCH(int, minutes);
        QFETCH(QString, symbol);
        QFETCH(IconTone, tone);
        // A TrayStage so that the icon given to the host can be read back.
        TrayStage stage;
        stage.tray->setWanted(true);
        stage.now = mondayMorning.addSecs(minutes * 60);
        // The clock change reaches the icon through the model's reload.
        stage.reload();
        // The tones are taken from the application palette, the same way the expected image is
        // drawn.
        const MenuBarColours colours = MenuBarColours::from(QGuiApplication::palette());
        const QImage shown = stage.iconImage();
        // Scaled to the size the icon actually came in, since the theme may give less than 64 px.
        const QPoint badge = onTheBadge(shown);
        // The failure message gives the icon's width when the point falls outside it.
        QVERIFY2(shown.rect().contains(badge), qPrintable(QStringLiteral("%1 px").arg(shown.width())));
        // The expected picture is drawn by the same function at the same width, so the two pixels
        // must agree exactly.
        const QImage expected = trayIconImage({symbol, tone}, colours, shown.width(), themedCalendarIcon());
        QCOMPARE(shown.pixelColor(badge), expected.pixelColor(badge));
        if (tone == IconTone::Idle) {
            // For Idle, the badge point must differ from both badge colours.
            QVERIFY(shown.pixelColor(badge) != colours.iconSoon);
            QVERIFY(shown.pixelColor(badge) != colours.iconNow);
        } else {
            // Otherwise the point shows exactly the tone's colour.
            QCOMPARE(shown.pixelColor(badge), colours.iconColour(tone));
        }
    }

    // Each row gives icon, pointer, window size and free area with the expected top-left. Worked
    // examples: on the top panel the icon's centre x is (600+623)/2 = 611, and 611 less 150 is
    // 461; at the right end 1262 less 150 would overrun, so x is 1280-300 = 980.
    void placement_data()
    {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("position");
        const QSize menu(300, 400);
        QTest::newRow("top panel: below the icon") << QRect(600, 2, 24, 24) << QPoint() << menu
                                                   << QRect(0, 28, 1280, 872) << QPoint(461, 28);
        QTest::newRow("top panel, right end: kept on screen") << QRect(1250, 2, 24, 24) << QPoint() << menu
                                                              << QRect(0, 28, 1280, 872) << QPoint(980, 28);
        // Above a bottom panel, y is 872-400 = 472; x would be 1211-150 = 1061, which overruns, so
        // it is 980.
        QTest::newRow("bottom panel: above it") << QRect(1200, 876, 24, 24) << QPoint() << menu
                                                << QRect(0, 0, 1280, 872) << QPoint(980, 472);
        // Beside a left panel: x is the free area's left edge, 32; y is the icon's centre 411 less
        // half of 400, giving 211.
        QTest::newRow("left panel: beside it") << QRect(4, 400, 24, 24) << QPoint() << menu
                                               << QRect(32, 0, 1248, 900) << QPoint(32, 211);
        // Beside a right panel: x is 1248-300 = 948; y would be 891-200 = 691, which overruns the
        // 900 px height, so it is 900-400 = 500.
        QTest::newRow("right panel: beside it") << QRect(1252, 880, 24, 24) << QPoint() << menu
                                                << QRect(0, 0, 1248, 900) << QPoint(948, 500);
        // With an empty icon rectangle the pointer is used: 640-150 = 490, and y is 872-400 = 472.
        QTest::newRow("unknown icon: at the pointer, above a bottom panel")
            << QRect() << QPoint(640, 890) << menu << QRect(0, 0, 1280, 872) << QPoint(490, 472);
        // The pointer at (20,10) would put x at -130 and y above the panel, so the window is held
        // at (0,28).
        QTest::newRow("unknown icon: at the pointer, below a top panel")
            << QRect() << QPoint(20, 10) << menu << QRect(0, 28, 1280, 872) << QPoint(0, 28);
        // On a screen starting at x 1280: 2511-150 = 2361, and y is 1408-400 = 1008.
        QTest::newRow("second screen, bottom panel") << QRect(2500, 1412, 24, 24) << QPoint() << menu
                                                     << QRect(1280, 0, 1920, 1408) << QPoint(2361, 1008);
        // 991-150 = 841 overruns 1024, so x is 724; y is 552-400 = 152.
        QTest::newRow("1024x600, 48 px bottom panel") << QRect(980, 564, 24, 24) << QPoint() << menu
                                                     << QRect(0, 0, 1024, 552) << QPoint(724, 152);
        // A 1000 px window in 872 px of free area would start at -128, so it is kept at y 0 and
        // its top stays on screen.
        QTest::newRow("taller than the screen: its top stays seen")
            << QRect(1200, 876, 24, 24) << QPoint() << QSize(300, 1000) << QRect(0, 0, 1280, 872) << QPoint(980, 0);
    }

    void placement()
    {
        QFETCH(QRect, icon);
        QFETCH(QPoint, pointer);
        QFETCH(QSize, size);
        QFETCH(QRect, area);
        QFETCH(QPoint, position);
        // menuWindowPosition is pure, so no window is needed.
        QCOMPARE(menuWindowPosition(icon, pointer, size, area), position);
    }

    // Opened from an icon on a bottom panel, the window stands whole above
    // the panel at its first opening and at every later one, at the size it
    // is shown with; rows that do not fit scroll, the buttons stay in sight.
    void theWindowStaysClearOfABottomPanel_data()
    {
        // Number of extra half-hourly rows added to the fixture.
        QTest::addColumn<int>("longRows");
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<QRect>("freeArea");
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QString>("shot");
        QTest::addColumn<bool>("scrolls");
        // The fixture alone, placed above the 32 px panel.
        QTest::newRow("the fixture") << 0 << bottomPanel << freeAboveThePanel << iconOnThePanel
                                     << "tray-menu-bottom-panel.png" << false;
        // Eight extra rows whose titles wrap, still fitting without a scroll bar.
        QTest::newRow("titles that wrap") << 8 << bottomPanel << freeAboveThePanel << iconOnThePanel
                                          << "tray-menu-bottom-panel-long.png" << false;
        // Eight rows of two-line titles fit 1024x600; at twice the scale they do not.
        QTest::newRow("1024x600 at twice the scale, 24 px panel, more rows than fit")
            << 16 << QRect(0, 276, 512, 24) << QRect(0, 0, 512, 276) << QRect(488, 276, 24, 24)
            << "tray-menu-small-screen.png" << true;
    }

    // Opens and closes the window twice, checking placement, the buttons and scrolling each time,
    // and saves the first opening's picture.
    void theWindowStaysClearOfABottomPanel()
    {
        QFETCH(int, longRows);
        QFETCH(QRect, panel);
        QFETCH(QRect, freeArea);
        QFETCH(QRect, icon);
        QFETCH(QString, shot);
        QFETCH(bool, scrolls);
        TrayStage stage;
        for (int i = 0; i < longRows; ++i) {
            // The scrolling row uses a longer topic, so its titles take more lines and sixteen
            // rows overflow.
            const QString topic = scrolls ? QStringLiteral("European political thought and its critics in the "
                                                           "long nineteenth century")
                                          : QStringLiteral("European political thought");
            // Row i runs from 9:00 + i half hours for half an hour, so every added row is still
            // ahead at 8:30.
            stage.items.append(CalendarEvent(QStringLiteral("long%1").arg(i),
                                             QStringLiteral("Seminar on the history of %1, part %2").arg(topic).arg(i + 1),
                                             std::nullopt, mondayMorning.addSecs(1800 * (i + 1)),
                                             mondayMorning.addSecs(1800 * (i + 2)), false));
        }
        // The constructor already read the fixture; a reload is needed only when rows were added.
        if (longRows)
            stage.reload();
        stage.host->iconRect = icon;
        stage.host->freeArea = freeArea;
        stage.tray->setWanted(true);
        // A second opening checks that placement holds when the window is shown again.
        for (int opening = 0; opening < 2; ++opening) {
            stage.host->click();
            TrayMenuWindow *window = stage.tray->menuWindow();
            // Geometry is taken before exposure and compared after, so a move while showing fails.
            const QRect placed = window->geometry();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->geometry(), placed);
            // The failure message gives the placed rectangle as x,y and width x height.
            QVERIFY2(freeArea.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                               .arg(placed.x())
                                                               .arg(placed.y())
                                                               .arg(placed.width())
                                                               .arg(placed.height())));
            // The window's foot sits on the free area's foot, next to the panel.
            QCOMPARE(placed.bottom(), freeArea.bottom()); // next to the icon
            // Its left edge is not right of the icon's centre.
            QVERIFY(placed.left() <= icon.center().x());
            for (const QToolButton *button : {window->refreshButton(), window->settingsButton(),
                                              window->openButton(), window->quitButton()}) {
                // Each button's rectangle in screen coordinates must lie wholly in the free area.
                const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                QVERIFY2(freeArea.contains(onScreen), qPrintable(button->text()));
            }
            // Every row can be scrolled to.
            QVERIFY(!window->countdownLabels().isEmpty());
            QLabel *last = window->countdownLabels().last();
            auto *scroll = window->findChild<QScrollArea *>();
            QVERIFY(scroll);
            // A scroll bar appears exactly when the row says it should.
            QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);
            if (scrolls)
                QCOMPARE(placed.height(), freeArea.height());
            // Zero margins ask only that the last countdown fit in the viewport.
            scroll->ensureWidgetVisible(last, 0, 0);
            const QRect lastInView(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
            QVERIFY(scroll->viewport()->rect().contains(lastInView));
            if (opening == 0) {
                QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
                // Only the first opening is saved, under the row's file name.
                QVERIFY(screenPicture(*window, panel, icon).save(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(shot)));
            }
            // A second click on the icon closes the window.
            stage.host->click();
            QVERIFY(!window->isVisible());
        }
    }

    // A row's time and place too long for the window end in "…", never cut
    // mid-letter, and are read whole by assistive technology.
    void aLongTimeLineEndsInAnEllipsis()
    {
        // A place far wider than the 300 px window.
        const QString place = QStringLiteral("Building 42, Lecture Theatre 3, behind the main library, North Campus");
        TrayStage stage;
        stage.items = {CalendarEvent(QStringLiteral("far"), QStringLiteral("Tutorial"), place,
                                     mondayMorning.addSecs(3600), mondayMorning.addSecs(7200), false)};
        stage.reload();
        // Opened on the bottom panel so the label is laid out at the window's width.
        TrayMenuWindow *window = stage.openOnThePanel();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QLabel *line = nullptr;
        for (QLabel *label : window->findChildren<QLabel *>()) {
            // Found by its accessible name, since the shown text is cut short.
            if (label->accessibleName().endsWith(place))
                line = label;
        }
        QVERIFY(line);
        // U+2026 is the horizontal ellipsis.
        QVERIFY2(line->text().endsWith(QChar(0x2026)), qPrintable(line->text()));
        // The cut text must fit the label's contents width.
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width());
        QVERIFY(window->rect().contains(QRect(line->mapTo(window, QPoint(0, 0)), line->size())));
        // Assistive technology gets the whole place, not the cut text.
        QVERIFY(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name).endsWith(place));
        // This test does not call mkpath; the save result is still checked.
        QVERIFY(window->grab().save(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QStringLiteral("tray-menu-long-place.png"))));
    }

    // Sixteen rows: each of the four buttons with Return, keypad Enter, Space and Escape.
    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The labels must match the buttons' texts, since the test finds its target by text.
        for (const char *button : {"Refresh", "Settings", "Open", "Quit"}) {
            QTest::addRow("%s, Return", button) << QString::fromLatin1(button) << int(Qt::Key_Return)
                                                << int(Qt::NoModifier);
            QTest::addRow("%s, keypad Enter", button) << QString::fromLatin1(button) << int(Qt::Key_Enter)
                                                      << int(Qt::KeypadModifier);
            QTest::addRow("%s, Space", button) << QString::fromLatin1(button) << int(Qt::Key_Space)
                                               << int(Qt::NoModifier);
            // Escape presses nothing and closes the window.
            QTest::addRow("%s, Escape", button) << QString::fromLatin1(button) << int(Qt::Key_Escape)
                                                << int(Qt::NoModifier);
        }
    }

    // Tabs to the named button, presses the key, and checks that only that button's action
    // happened.
    void returnPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TrayStage stage;
        stage.tray->setWanted(true);
        // Spies on the tray's signals; Refresh is seen through stage.syncs instead.
        QSignalSpy settings(stage.tray.get(), &TrayItem::settingsRequested);
        QSignalSpy open(stage.tray.get(), &TrayItem::openRequested);
        QSignalSpy quit(stage.tray.get(), &TrayItem::quitRequested);
        stage.host->click();
        TrayMenuWindow *window = stage.tray->menuWindow();
        // Keyboard focus needs an active window, not just an exposed one.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QList<QToolButton *> buttons{window->refreshButton(), window->settingsButton(), window->openButton(),
                                     window->quitButton()};
        // The button whose text matches the row.
        QToolButton *target = *std::find_if(buttons.begin(), buttons.end(),
                                            [&](const QToolButton *b) { return b->text() == button; });
        // Reached with Tab from where the window starts.
        for (int tabs = 0; tabs < buttons.size() && window->focusWidget() != target; ++tabs)
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        QCOMPARE(window->focusWidget(), target);
        // The key goes to the focused button with the row's modifiers.
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const bool escape = key == Qt::Key_Escape;
        // Each count is 1 only for the pressed button and only when the key was not Escape.
        QCOMPARE(stage.syncs, button == QLatin1String("Refresh") && !escape ? 1 : 0);
        QCOMPARE(settings.count(), button == QLatin1String("Settings") && !escape ? 1 : 0);
        QCOMPARE(open.count(), button == QLatin1String("Open") && !escape ? 1 : 0);
        QCOMPARE(quit.count(), button == QLatin1String("Quit") && !escape ? 1 : 0);
        if (escape)
            QVERIFY(!window->isVisible());
        // A refresh that was started ends before the stage goes.
        Q_EMIT stage.gate.opened();
        // QTRY waits for the model to finish the sync, if one started, before the Stage is
        // destroyed.
        QTRY_VERIFY(!stage.model->busy());
    }

    // The button focused on opening, signed in and signed out.
    void eachOpeningStartsAtTheFirstButton_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("first");
        QTest::newRow("signed in: Refresh") << true << QStringLiteral("Refresh");
        // Signed out, Refresh is off, so focus starts on Settings.
        QTest::newRow("signed out: Settings, Refresh being off") << false << QStringLiteral("Settings");
    }

    void eachOpeningStartsAtTheFirstButton()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, first);
        TrayStage stage;
        // The fixture's items are kept; only the sign-in state changes.
        stage.setDay(signedIn, false);
        stage.tray->setWanted(true);
        // Three openings, each expected to start at the same button.
        for (int opening = 0; opening < 3; ++opening) {
            stage.host->click();
            TrayMenuWindow *window = stage.tray->menuWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            QVERIFY(window->focusWidget());
            // The focus widget is expected to be a QToolButton; the cast would give null
            // otherwise.
            QCOMPARE(qobject_cast<QToolButton *>(window->focusWidget())->text(), first);
            // Leave the focus elsewhere before closing.
            window->quitButton()->setFocus(Qt::TabFocusReason);
            // Closes the window with the focus still on Quit, so the next opening must move it
            // back.
            stage.host->click();
        }
    }

    void theItemShowsWhileWantedAndATrayExists_data()
    {
        // Rows from addWantedAndAvailableRows with the bool columns wanted and available.
        addWantedAndAvailableRows();
    }

    // Checks that the item shows only when wanted and a tray is available, and that nothing is
    // drawn or built otherwise.
    void theItemShowsWhileWantedAndATrayExists()
    {
        QFETCH(bool, wanted);
        QFETCH(bool, available);
        TrayStage stage(available);
        QVERIFY(!stage.host->visible); // nothing before the owner says so
        QSignalSpy shownChanged(stage.tray.get(), &TrayItem::shownChanged);
        stage.tray->setWanted(wanted);
        // The host shows the item only when both are true.
        QCOMPARE(stage.host->visible, wanted && available);
        QCOMPARE(stage.tray->isShown(), wanted && available);
        // One shownChanged exactly when the item appears; none otherwise.
        QCOMPARE(shownChanged.count(), wanted && available ? 1 : 0);
        // An item nobody can see is not drawn.
        QCOMPARE(stage.host->iconChanges > 0, wanted && available);
        // The context menu is empty unless the item is shown.
        QCOMPARE(stage.tray->contextMenu().isEmpty(), !(wanted && available));
    }

    // Checks that the tray's presence is checked again when the model updates, hiding and showing
    // the item.
    void theTrayIsLookedForAgainAtEachTick()
    {
        TrayStage stage;
        stage.tray->setWanted(true);
        stage.host->click();
        QVERIFY(stage.tray->menuWindow()->isVisible());
        QSignalSpy shownChanged(stage.tray.get(), &TrayItem::shownChanged);

        // Only the host's flag changes; nothing is announced.
        stage.host->available = false; // the panel went away
        QVERIFY(stage.host->visible);  // not looked at before the tick
        // The reload is what makes the tray item look at the host again.
        stage.reload();
        QVERIFY(!stage.host->visible);
        // The menu window closes when the item goes.
        QVERIFY(!stage.tray->menuWindow()->isVisible());
        QCOMPARE(shownChanged.count(), 1);
        // The signal's first argument carries the new shown state.
        QCOMPARE(shownChanged.last().first().toBool(), false);
        const int drawings = stage.host->iconChanges;
        // 9:10, after the essay started at 9:00, so the next text is about its end.
        stage.now = mondayMorning.addSecs(40 * 60); // the essay has begun
        // Still no tray: no shownChanged and no icon drawn.
        stage.reload(); // still gone: no news, and nothing drawn
        QCOMPARE(shownChanged.count(), 1);
        QCOMPARE(stage.host->iconChanges, drawings);

        stage.host->available = true;
        stage.reload();
        QVERIFY(stage.host->visible);
        // Exactly one new drawing when the tray comes back.
        QCOMPARE(stage.host->iconChanges, drawings + 1);
        // The tooltip reflects the 9:10 clock: the essay "ends".
        QVERIFY2(stage.host->toolTip.contains(QStringLiteral("ends")), qPrintable(stage.host->toolTip));
        QCOMPARE(shownChanged.count(), 2);
        QCOMPARE(shownChanged.last().first().toBool(), true);
        // Turned off, it stays off whatever the tray does.
        stage.tray->setWanted(false);
        // Not wanted, the item stays hidden even with a tray present.
        stage.reload();
        QVERIFY(!stage.host->visible);
    }

    // A tray that says it came or went is followed at once, not at the tick.
    void aTrayThatAnnouncesItselfIsFollowedAtOnce()
    {
        // Starts with no tray, so only an announcement can show the item.
        TrayStage stage(false);
        stage.tray->setWanted(true);
        QSignalSpy shownChanged(stage.tray.get(), &TrayItem::shownChanged);
        // announce(true) shows the item, draws its icon and sets its tooltip without a reload.
        stage.host->announce(true);
        QVERIFY(stage.host->visible);
        QVERIFY(stage.host->iconChanges > 0);
        QVERIFY(!stage.host->toolTip.isEmpty());
        stage.host->announce(false);
        QVERIFY(!stage.host->visible);
        // Two signals: one when it appeared and one when it went.
        QCOMPARE(shownChanged.count(), 2);
        stage.tray->setWanted(false);
        stage.host->announce(true);
        // Once not wanted, an announced tray does not show it.
        QVERIFY(!stage.host->visible);
    }

    // Left clicks toggle the window; the context menu is rebuilt just before it opens and Quit
    // emits quitRequested.
    void clicksOnTheTray()
    {
        TrayStage stage;
        stage.tray->setWanted(true);
        // The host holds the tray's own context menu.
        QCOMPARE(stage.host->menu, &stage.tray->contextMenu());
        stage.host->click();
        QVERIFY(stage.tray->menuWindow()->isVisible());
        stage.host->click();
        QVERIFY(!stage.tray->menuWindow()->isVisible());
        // The menu is built again just before it opens.
        stage.signedIn = false;
        // Index 1 is the body line; it still has the signed-in text until the menu is rebuilt.
        QVERIFY(stage.tray->contextMenu().actions().at(1)->text() != QStringLiteral("Not signed in"));
        stage.host->openMenu();
        // Opening the menu rebuilt it with the new sign-in state.
        QCOMPARE(stage.tray->contextMenu().actions().at(1)->text(), QStringLiteral("Not signed in"));
        QSignalSpy quit(stage.tray.get(), &TrayItem::quitRequested);
        // The last action is Quit.
        stage.tray->contextMenu().actions().last()->trigger();
        QCOMPARE(quit.count(), 1);
    }

    // Titles and places from outside in the context menu of Qt's own tray
    // menu: "&" shows as written and marks no shortcut.
    void theContextMenuShowsOutsideTextAsWritten_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("place");
        // Single ampersands, one in the middle of a word and one between words.
        QTest::newRow("ampersands") << QStringLiteral("Q&A & review") << QStringLiteral("Hall & Annex");
        // A doubled ampersand, and one at the end of the place.
        QTest::newRow("doubled, and last") << QStringLiteral("R&&D") << QStringLiteral("Block C &");
        // An HTML entity and tags, and an ampersand before a letter.
        QTest::newRow("an entity and markup") << QStringLiteral("&amp; <b>x</b>") << QStringLiteral("A&B_2");
    }

    // The context line for the item and the action's text must both show title and place
    // unchanged.
    void theContextMenuShowsOutsideTextAsWritten()
    {
        QFETCH(QString, title);
        QFETCH(QString, place);
        TrayStage stage;
        stage.items = {CalendarEvent(QStringLiteral("qa"), title, place, mondayMorning.addSecs(3600),
                                     mondayMorning.addSecs(7200), false)};
        stage.reload();
        stage.tray->setWanted(true);
        stage.host->openMenu();
        const QString line = contextMenuLines(menuContent(stage.items, stage.now, true, false)).at(1);
        QVERIFY(line.startsWith(title) && line.endsWith(place));
        const QAction *entry = stage.tray->contextMenu().actions().at(1);
        // shown::withoutMnemonics of the action text must equal the plain line.
        QCOMPARE(shown::withoutMnemonics(entry->text()), line);
        // QKeySequence::mnemonic finds no Alt shortcut in the text.
        QVERIFY(QKeySequence::mnemonic(entry->text()).isEmpty());
    }

    // A title of one word longer than the window (a link with its token):
    // each title takes at most two lines, cut with "…", and every row's
    // countdown and time line stay inside the 300 px window.
    void anUnbrokenTitleStaysInsideTheWindow_data()
    {
        QTest::addColumn<QString>("title");
        // "CHEM101_Thermodynamics_" is 23 letters, padded with 97 x to 120 and with no space to
        // break at.
        const QString word = QStringLiteral("CHEM101_Thermodynamics_").leftJustified(120, u'x');
        QTest::newRow("one 120-letter word") << word;
        // A short word first, then the long one.
        QTest::newRow("a word after a short one") << QStringLiteral("Zoom ") + word;
        QTest::newRow("many short words")
            << QStringLiteral("Seminar on the history of European political thought and its critics in the long "
                              "nineteenth century, with readings");
        // The task-kind prefix before the long word.
        QTest::newRow("a kind label") << QStringLiteral("TASK: ") + word;
    }

    // Puts the long-titled item first and checks every label's size and lines inside the 300 px
    // window.
    void anUnbrokenTitleStaysInsideTheWindow()
    {
        QFETCH(QString, title);
        TrayStage stage;
        // Starts at 8:45 and lasts 3600 s.
        const CalendarEvent item(QStringLiteral("long"), title, QStringLiteral("Room 9"), mondayMorning.addSecs(900),
                                 mondayMorning.addSecs(4500), false);
        // The plain title as the window would show it, used to find its label.
        const QString shownTitle = eventTitleText(item).plain();
        stage.items.prepend(item);
        stage.reload();
        TrayMenuWindow *window = stage.openOnThePanel();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->width(), 300);
        // Each countdown lies inside the window and is given at least its preferred width.
        for (const QLabel *countdown : window->countdownLabels()) {
            const QRect placed(countdown->mapTo(window, QPoint(0, 0)), countdown->size());
            QVERIFY2(window->rect().contains(placed) && placed.width() >= countdown->sizeHint().width(),
                     qPrintable(countdown->text()));
        }
        // Every line of every label is whole inside the window: the titles,
        // the time lines and the countdowns.
        const QLabel *titleLabel = nullptr;
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            const QRect placed(label->mapTo(window, QPoint(0, 0)), label->size());
            QVERIFY2(window->rect().contains(placed), qPrintable(label->text()));
            // A label's lines are split on newlines, so the title's second line is checked on its
            // own.
            const QStringList lines = label->text().split(u'\n');
            QVERIFY2(lines.size() <= 2, qPrintable(label->text()));
            for (const QString &line : lines)
                QVERIFY2(label->fontMetrics().horizontalAdvance(line) <= label->contentsRect().width(), qPrintable(line));
            // A title label may be found by its accessible name or, when shown whole, by its text.
            if (label->accessibleName() == shownTitle || label->text() == shownTitle)
                titleLabel = label;
        }
        QVERIFY(titleLabel);
        const int lineSpacing = titleLabel->fontMetrics().lineSpacing();
        // The title takes less than three line spacings and, below, at least two.
        QVERIFY2(titleLabel->contentsRect().height() < 3 * lineSpacing, qPrintable(QString::number(titleLabel->height())));
        const QStringList titleLines = titleLabel->text().split(u'\n');
        // Exactly two lines, the second cut with the ellipsis.
        QCOMPARE(titleLines.size(), 2);
        QVERIFY(titleLabel->contentsRect().height() >= 2 * lineSpacing);
        QVERIFY2(titleLines.last().endsWith(QChar(0x2026)), qPrintable(titleLabel->text()));
        // chopped(1) drops the ellipsis; what remains must start the whole title once
        // shown::unbroken is applied to both.
        QVERIFY(shown::unbroken(shownTitle).startsWith(shown::unbroken(titleLabel->text()).chopped(1)));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        // The data tag made into a file name: "a word after a short one" becomes
        // "a-word-after-a-short-one".
        const QString shot = QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-').remove(u',');
        QVERIFY(window->grab().save(
            QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QStringLiteral("tray-menu-unbroken-%1.png").arg(shot))));
    }

    // Checks that a title holding tags and an ampersand is shown as plain text.
    void aTitleIsNeverMarkup()
    {
        Stage stage;
        CalendarEvent item(QStringLiteral("x"), QStringLiteral("<b>Bold</b> & co"), std::nullopt,
                           mondayMorning.addSecs(3600), mondayMorning.addSecs(7200), false);
        stage.items = {item};
        stage.reload();
        const QList<QLabel *> labels = stage.window->findChildren<QLabel *>();
        const auto title = std::find_if(labels.begin(), labels.end(), [](const QLabel *label) {
            // The label's text is the title character for character, tags included.
            return label->text() == QLatin1String("<b>Bold</b> & co");
        });
        QVERIFY(title != labels.end());
        // Plain-text format, so the tags are shown and not applied.
        QCOMPARE((*title)->textFormat(), Qt::PlainText);
    }
};

// QTEST_MAIN calls initMain before it creates the application, then runs every private slot in
// order.
QTEST_MAIN(TestTrayMenu)
#include "test_tray_menu.moc"
