// Where a widget window saved in tessaly.conf opens: on screen as saved, or
// brought back inside the nearest screen when any of it would be hidden;
// and a drag saves the place it ends at.
#include "WidgetFixtures.h"

#include "Tessaly/core/WindowPlacement.h"
#include "Tessaly/views/WidgetStyle.h"
#include "Tessaly/views/WidgetWindow.h"

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace tessaly;
using namespace widgettest;

namespace {

// The whole 1280x900 screen at the origin, with no panel taking space from it.
const QRect laptop(0, 0, 1280, 900);
// A laptop screen with a 32 px panel at the bottom.
const QRect laptopAboveAPanel(0, 0, 1280, 868);
// A second screen to the laptop's right, its top lower.
const QRect rightScreen(1280, 200, 1920, 1080);

// The families' window sizes. large is taller than the 300x300 screen in the "larger than the
// screen" row, so it cannot fit there.
const QSize medium(364, 170);
const QSize small(170, 170);
const QSize large(364, 382);

} // namespace

// Each slot with a _data twin runs once per row, with that row's columns read by QFETCH.
class TestWidgetPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a saved geometry, the screens' available areas and the top-left expected
    // back. Each axis is checked apart: in "half off comes in", 1098 + 364 = 1462 passes 1280, so
    // x becomes 1280 - 364 = 916 while y stays 300. In "a corner showing" only 36x17 px lie on the
    // laptop, yet the whole window is still brought inside.
    void placedOnScreen_data()
    {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("past the bottom right") << QRect(QPoint(2600, 1900), medium) << QList<QRect>{laptop}
                                               << QPoint(1280 - 364, 900 - 170);
        QTest::newRow("above the top left") << QRect(QPoint(-500, -400), small) << QList<QRect>{laptop} << QPoint(0, 0);
        QTest::newRow("a corner showing") << QRect(QPoint(1244, 883), medium) << QList<QRect>{laptop}
                                          << QPoint(1280 - 364, 900 - 170);
        QTest::newRow("on screen stays") << QRect(QPoint(400, 300), medium) << QList<QRect>{laptop} << QPoint(400, 300);
        QTest::newRow("half off comes in") << QRect(QPoint(1098, 300), medium) << QList<QRect>{laptop}
                                           << QPoint(1280 - 364, 300);
        QTest::newRow("three quarters showing comes in") << QRect(QPoint(1007, 300), medium) << QList<QRect>{laptop}
                                                         << QPoint(1280 - 364, 300);
        // The panel leaves 868 px. 700 + 170 = 870 hides 2 px, so y becomes 868 - 170 = 698 and x
        // stays 100.
        QTest::newRow("a strip under the panel comes in") << QRect(QPoint(100, 700), medium)
                                                          << QList<QRect>{laptopAboveAPanel} << QPoint(100, 868 - 170);
        QTest::newRow("touching the edges stays") << QRect(QPoint(1280 - 364, 868 - 170), medium)
                                                  << QList<QRect>{laptopAboveAPanel} << QPoint(1280 - 364, 868 - 170);
        QTest::newRow("mostly under the panel") << QRect(QPoint(100, 800), medium) << QList<QRect>{laptopAboveAPanel}
                                                << QPoint(100, 868 - 170);
        // 364x382 cannot fit a 300x300 screen on either axis; the top-left corner is still
        // expected at the screen's own corner.
        QTest::newRow("larger than the screen") << QRect(QPoint(-900, 50), large) << QList<QRect>{QRect(0, 0, 300, 300)}
                                                << QPoint(0, 0);
        // x runs 1100 to 1464: the left part lies on the laptop and the right part on rightScreen
        // (x from 1280, y 200 to 1280). All of it shows across the two, so nothing moves.
        QTest::newRow("across two screens stays") << QRect(QPoint(1100, 300), medium)
                                                  << QList<QRect>{laptop, rightScreen} << QPoint(1100, 300);
        QTest::newRow("on the second screen stays") << QRect(QPoint(2600, 1000), medium)
                                                    << QList<QRect>{laptop, rightScreen} << QPoint(2600, 1000);
        // This row lies nearer rightScreen than the laptop. It is clamped into rightScreen's far
        // corner: 1280 + 1920 - 364 = 2836 and 200 + 1080 - 170 = 1110.
        QTest::newRow("past the second screen goes to it")
            << QRect(QPoint(3400, 1500), medium) << QList<QRect>{laptop, rightScreen}
            << QPoint(1280 + 1920 - 364, 200 + 1080 - 170);
        // x from 1500 to 1864 lies only over rightScreen, so only y moves, down to that screen's
        // top at 200.
        QTest::newRow("above the second screen's top") << QRect(QPoint(1500, 0), medium)
                                                       << QList<QRect>{laptop, rightScreen} << QPoint(1500, 200);
        // The laptop's bottom edge at 900 lies nearer than rightScreen, which starts at x 1280. So
        // y becomes 900 - 170 = 730 on the laptop.
        QTest::newRow("below the laptop, nearer it") << QRect(QPoint(300, 1000), medium)
                                                     << QList<QRect>{laptop, rightScreen} << QPoint(300, 900 - 170);
        // With nothing to clamp into, the saved place comes back unchanged.
        QTest::newRow("no screens") << QRect(QPoint(2600, 1900), medium) << QList<QRect>{} << QPoint(2600, 1900);
    }

    // The slot shares the free function's name, so the call must be qualified with tessaly::.
    // Without it, the call would resolve to this member.
    void placedOnScreen()
    {
        QFETCH(QRect, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QPoint, placed);
        QCOMPARE(tessaly::placedOnScreen(saved, screens), placed);
    }

    // With no place saved, the families (small, medium, large) open at the
    // top right of the free area: in columns where it holds them side by
    // side, none covering another; where it cannot, in a cascade whose
    // lower windows lie above, so each title row shows.
    void firstPlacesInColumns_data()
    {
        // free is the available area in logical pixels, and sideBySide says whether columns must
        // fit without overlap. The 2x rows halve the physical screen: 1366x768 gives 683x384.
        // There the 382 px large window fits with 2 px to spare, but at 360 it does not.
        QTest::addColumn<QRect>("free");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080) << true;
        QTest::newRow("1366x768 below a top panel") << QRect(0, 32, 1366, 736) << true;
        QTest::newRow("1024x600 above a 48 px panel") << QRect(0, 0, 1024, 552) << true;
        QTest::newRow("1280x900 at 2x above a panel") << QRect(0, 0, 640, 426) << false;
        QTest::newRow("1366x768 at 2x") << QRect(0, 0, 683, 384) << false;
        QTest::newRow("1366x768 at 2x above a 48 px panel") << QRect(0, 0, 683, 360) << false;
        // The same free size moved off the origin checks that the places are measured from free's
        // corner, not from 0,0.
        QTest::newRow("1366x768 at 2x, a second screen's offset") << QRect(1366, 100, 683, 384) << false;
    }

    void firstPlacesInColumns()
    {
        QFETCH(QRect, free);
        QFETCH(bool, sideBySide);
        // The returned places come in the order of sizes, so windows[i] pairs place i with family
        // i.
        const QList<QSize> sizes{small, medium, large};
        const QList<QPoint> places = tessaly::firstPlacesInColumns(sizes, free);
        QCOMPARE(places.size(), sizes.size());
        QList<QRect> windows;
        for (qsizetype i = 0; i < sizes.size(); ++i)
            windows << QRect(places[i], sizes[i]);
        // Captures windows by reference, so any failure message lists every window as "x,y wxh",
        // joined by "; ".
        const auto describe = [&windows] {
            QStringList rects;
            for (const QRect &w : windows)
                rects << QStringLiteral("%1,%2 %3x%4").arg(w.x()).arg(w.y()).arg(w.width()).arg(w.height());
            return rects.join(QLatin1String("; "));
        };
        // The column, or the cascade, starts in the top right corner.
        const QRect &first = *std::min_element(windows.cbegin(), windows.cend(),
                                               [](const QRect &a, const QRect &b) { return a.y() < b.y(); });
        // QRect::right() is left + width - 1 on both sides, so equality means exactly 24 px
        // between the topmost window and free's right edge.
        QCOMPARE(first.right(), free.right() - 24);
        // Only an upper bound is set: the cascade's topmost window may start above the 24 px
        // margin.
        QVERIFY(first.top() <= free.top() + 24);
        // In columns the first family, small, takes the corner itself, 24 px in from the top and
        // from the right.
        if (sideBySide)
            QCOMPARE(windows[0].topRight(), QPoint(free.right() - 24, free.top() + 24));
        for (qsizetype i = 0; i < windows.size(); ++i) {
            // A band of height cascadeStep across the window's top stands for its title row, which
            // must always lie inside free.
            const QRect title(windows[i].topLeft(), QSize(windows[i].width(), cascadeStep));
            QVERIFY2(free.contains(title), qPrintable(describe()));
            // A window taller than free, such as large in the 360 px row, is held only to showing
            // its title band.
            if (windows[i].height() <= free.height())
                QVERIFY2(free.contains(windows[i]), qPrintable(describe()));
            for (qsizetype j = 0; j < windows.size(); ++j) {
                if (i == j)
                    continue;
                // In a cascade only windows whose top is at or below window i's are tested. Equal
                // tops count too.
                if (sideBySide) {
                    QVERIFY2(!windows[i].intersects(windows[j]), qPrintable(describe()));
                } else if (windows[j].y() >= windows[i].y()) {
                    // The lower one lies above: it leaves the title row in sight.
                    QVERIFY2(!windows[j].intersects(title), qPrintable(describe()));
                }
            }
        }
    }

    void theWindowComesBack_data()
    {
        // The primary screen is real, so rows only say whether the saved place survives, not where
        // the window ends up.
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<bool>("kept");
        QTest::newRow("medium far down right") << WidgetFamily::Medium << QPoint(2600, 1900) << false;
        QTest::newRow("small above the top left") << WidgetFamily::Small << QPoint(-500, -400) << false;
        QTest::newRow("small on screen") << WidgetFamily::Small << QPoint(20, 30) << true;
    }

    void theWindowComesBack()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(QPoint, saved);
        QFETCH(bool, kept);
        WidgetWindow window(family);
        window.move(saved);
        // keepOnScreen runs after move(), so it works from the saved place. Afterwards the whole
        // frame must fit the available geometry.
        window.keepOnScreen();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(area.contains(window.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(window.x()).arg(window.y())
                                                                  .arg(window.width()).arg(window.height())));
        // kept true means keepOnScreen left an on-screen place untouched. False means the window
        // had to move.
        QCOMPARE(window.pos() == saved, kept);
    }

    // The mouse goes to the window's view, as a student's does: a drag off
    // the items moves the window and reports the place it ends at (brought
    // inside the screen), a click on an item opens it and moves nothing.
    void aDragReportsItsPlace_data()
    {
        // by is the drag's offset in screen pixels. -5000 goes past any edge, so the place
        // reported is clamped, not start + by.
        QTest::addColumn<bool>("onAnItem");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<bool>("reported");
        QTest::newRow("a drag off the items") << false << QPoint(-120, 60) << true;
        QTest::newRow("a drag past the screen's edge") << false << QPoint(-5000, 0) << true;
        QTest::newRow("a click on an item") << true << QPoint(0, 0) << false;
        QTest::newRow("a drag that starts on an item") << true << QPoint(-120, 60) << false;
    }

    void aDragReportsItsPlace()
    {
        QFETCH(bool, onAnItem);
        QFETCH(QPoint, by);
        QFETCH(bool, reported);
        WidgetWindow window(WidgetFamily::Medium);
        // The clock is fixed at 08:30 so the item at 11:00 shows, giving the view a link area to
        // press on.
        const QDateTime now = at("08:30");
        window.view()->setClock([now] { return now; });
        window.view()->setEntry(entry(now, {timed("2", "Ethnomusicology (MUSC-424)", "11:00", "13:50")}));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // start sits 300,200 inside the available area, so a -120,60 drag still ends inside and is
        // expected exactly.
        const QPoint start = area.topLeft() + QPoint(300, 200);
        window.move(start);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        FamilyView *view = window.view();
        QVERIFY(!view->linkAreas().isEmpty());
        // The corner, 4 px in, is checked to hold no link, so a press there counts as a drag off
        // the items.
        QPoint from = view->rect().bottomRight() - QPoint(4, 4);
        QVERIFY(view->linkAt(from).isEmpty());
        if (onAnItem)
            from = view->linkAreas().first().rect.center().toPoint();
        QSignalSpy moved(&window, &WidgetWindow::moved);
        QSignalSpy opened(view, &FamilyView::linkActivated);

        // The mouse's path on the screen, seen from the view as it moves.
        const QPoint pressedAt = view->mapToGlobal(from);
        const auto inView = [view](const QPoint &global) { return view->mapFromGlobal(global); };
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        // A halfway move comes before the last one, so the drag passes through a middle point
        // instead of jumping.
        QTest::mouseMove(view, inView(pressedAt + by / 2));
        QTest::mouseMove(view, inView(pressedAt + by));
        QTest::mouseRelease(view, Qt::LeftButton, {}, inView(pressedAt + by));

        // Only a drag that starts off the items moves the window. A link opens only when the press
        // on it does not move at all.
        QCOMPARE(moved.size(), reported ? 1 : 0);
        QCOMPARE(opened.size(), onAnItem && by.isNull() ? 1 : 0);
        if (!reported) {
            QCOMPARE(window.pos(), start);
            return;
        }
        // The signal's second argument carries the place. It must match the window's final
        // position.
        const QPoint place = moved.first().at(1).toPoint();
        QCOMPARE(place, window.pos());
        QVERIFY(area.contains(window.geometry()));
        QVERIFY(place != start);
        // The -5000 row is clamped at the screen's edge, so only the short drag is checked against
        // start + by.
        if (by.x() > -1000)
            QCOMPARE(place, start + by);
    }
};

QTEST_MAIN(TestWidgetPlacement)
#include "test_widget_placement.moc"
