// Where a widget window saved in tessaly.conf opens: on screen as saved, or
// brought back inside the nearest screen when most of it would be hidden.
#include "Tessaly/core/WindowPlacement.h"
#include "Tessaly/views/WidgetStyle.h"
#include "Tessaly/views/WidgetWindow.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace tessaly;

namespace {

const QRect laptop(0, 0, 1280, 900);
// A laptop screen with a 32 px panel at the bottom.
const QRect laptopAboveAPanel(0, 0, 1280, 868);
// A second screen to the laptop's right, its top lower.
const QRect rightScreen(1280, 200, 1920, 1080);

const QSize medium(364, 170);
const QSize small(170, 170);
const QSize large(364, 382);

} // namespace

class TestWidgetPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("half off stays") << QRect(QPoint(1098, 300), medium) << QList<QRect>{laptop} << QPoint(1098, 300);
        QTest::newRow("mostly under the panel") << QRect(QPoint(100, 800), medium) << QList<QRect>{laptopAboveAPanel}
                                                << QPoint(100, 868 - 170);
        QTest::newRow("larger than the screen") << QRect(QPoint(-900, 50), large) << QList<QRect>{QRect(0, 0, 300, 300)}
                                                << QPoint(0, 0);
        QTest::newRow("across two screens stays") << QRect(QPoint(1100, 300), medium)
                                                  << QList<QRect>{laptop, rightScreen} << QPoint(1100, 300);
        QTest::newRow("on the second screen stays") << QRect(QPoint(2600, 1000), medium)
                                                    << QList<QRect>{laptop, rightScreen} << QPoint(2600, 1000);
        QTest::newRow("past the second screen goes to it")
            << QRect(QPoint(3400, 1500), medium) << QList<QRect>{laptop, rightScreen}
            << QPoint(1280 + 1920 - 364, 200 + 1080 - 170);
        QTest::newRow("above the second screen's top") << QRect(QPoint(1500, 0), medium)
                                                       << QList<QRect>{laptop, rightScreen} << QPoint(1500, 200);
        QTest::newRow("below the laptop, nearer it") << QRect(QPoint(300, 1000), medium)
                                                     << QList<QRect>{laptop, rightScreen} << QPoint(300, 900 - 170);
        QTest::newRow("no screens") << QRect(QPoint(2600, 1900), medium) << QList<QRect>{} << QPoint(2600, 1900);
    }

    void placedOnScreen()
    {
        QFETCH(QRect, saved);
        QFETCH(QList<QRect>, screens);
        QFETCH(QPoint, placed);
        QCOMPARE(tessaly::placedOnScreen(saved, screens), placed);
    }

    // The window asks the screens it has: a place far off any of them comes
    // back whole inside one, a place on screen is kept.
    void theWindowComesBack_data()
    {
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
        window.keepOnScreen();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(area.contains(window.geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(window.x()).arg(window.y())
                                                                  .arg(window.width()).arg(window.height())));
        QCOMPARE(window.pos() == saved, kept);
    }
};

QTEST_MAIN(TestWidgetPlacement)
#include "test_widget_placement.moc"
