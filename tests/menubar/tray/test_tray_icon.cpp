// The tray icon's picture from the label's icon: the calendar, and the clock
// badge in the soon or now colour; one sheet of them saved under the build
// folder.
#include "Vandrel/menubar/tray/TrayIconImage.h"

#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QTest>

using namespace vandrel::menubar;

namespace {

const MenuBarColours colours{QColor(0x34, 0x78, 0xf6), QColor(0x20, 0x20, 0x20), QColor(0x20, 0x20, 0x20),
                             QColor(0xff, 0x95, 0x00), QColor(0xff, 0x3b, 0x30)};
const MenuBarIcon idle{QStringLiteral("calendar"), IconTone::Idle};
const MenuBarIcon soon{QStringLiteral("calendar.badge.clock"), IconTone::Soon};
const MenuBarIcon running{QStringLiteral("calendar.badge.clock"), IconTone::Now};

// Points on a 32-unit square: inside the badge's face clear of its hands,
// in the transparent ring around it, and in the calendar's top band.
const QPointF onTheFace(19.25, 27.25);
const QPointF inTheRing(16.25, 16.25);
const QPointF onTheCalendar(16.25, 8.25);

QColor at(const QImage &image, QPointF point)
{
    return image.pixelColor((point * image.width() / 32).toPoint());
}

QIcon solidIcon(const QColor &colour)
{
    QPixmap pixmap(64, 64);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

Q_DECLARE_METATYPE(vandrel::menubar::MenuBarIcon)

class TestTrayIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theBadgeFollowsTheTone_data()
    {
        QTest::addColumn<MenuBarIcon>("icon");
        QTest::addColumn<bool>("themed");
        QTest::addColumn<QColor>("face"); // invalid: no badge
        QTest::newRow("idle, drawn") << idle << false << QColor();
        QTest::newRow("soon, drawn") << soon << false << colours.iconSoon;
        QTest::newRow("now, drawn") << running << false << colours.iconNow;
        QTest::newRow("idle, themed") << idle << true << QColor();
        QTest::newRow("soon, themed") << soon << true << colours.iconSoon;
        QTest::newRow("now, themed") << running << true << colours.iconNow;
    }

    void theBadgeFollowsTheTone()
    {
        QFETCH(MenuBarIcon, icon);
        QFETCH(bool, themed);
        QFETCH(QColor, face);
        const QColor themeColour(0x2e, 0x8b, 0x57);
        for (const int size : {32, 64}) {
            const QImage image = trayIconImage(icon, colours, size, themed ? solidIcon(themeColour) : QIcon());
            QCOMPARE(image.size(), QSize(size, size));
            // The calendar: the theme's, else ours in the base colour.
            const QColor calendar = themed ? themeColour : colours.labelBase;
            QCOMPARE(at(image, onTheCalendar), calendar);
            if (face.isValid()) {
                QCOMPARE(at(image, onTheFace), face);
                QVERIFY(at(image, inTheRing).alpha() < 8); // cleared, up to rounding
            } else {
                QCOMPARE(at(image, onTheFace), calendar);
                QCOMPARE(at(image, inTheRing), calendar);
            }
        }
    }

    void theTrayGetsTheThemeIconWhileIdle()
    {
        const QIcon themed = solidIcon(Qt::darkGreen);
        QCOMPARE(trayIcon(idle, colours, themed).cacheKey(), themed.cacheKey());
        // Otherwise pictures at the sizes trays ask for.
        for (const QIcon &icon : {trayIcon(soon, colours, themed), trayIcon(idle, colours, QIcon())}) {
            QVERIFY(icon.cacheKey() != themed.cacheKey());
            const QList<QSize> sizes = icon.availableSizes();
            for (const int size : {16, 22, 24, 32, 48, 64})
                QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        }
    }

    // The three states at tray sizes on a light and a dark panel, drawn and
    // (where this computer has one) themed.
    void sheetOfIcons()
    {
        QList<QIcon> bases{QIcon()};
        QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        if (const QIcon themed = themedCalendarIcon(); !themed.isNull())
            bases.append(themed);
        const int cell = 80;
        QImage sheet(cell * 6, cell * 2 * int(bases.size()), QImage::Format_ARGB32);
        QPainter painter(&sheet);
        for (int b = 0; b < bases.size(); ++b) {
            for (const bool dark : {false, true}) {
                QPalette palette;
                palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
                const MenuBarColours shown = MenuBarColours::from(palette);
                const int top = (b * 2 + (dark ? 1 : 0)) * cell;
                painter.fillRect(0, top, sheet.width(), cell, dark ? QColor(0x26, 0x28, 0x2b) : QColor(0xee, 0xee, 0xee));
                int column = 0;
                for (const MenuBarIcon &icon : {idle, soon, running}) {
                    painter.drawImage(column * cell + 8, top + 8, trayIconImage(icon, shown, 64, bases.at(b)));
                    painter.drawImage(column * cell + cell * 3 + 29, top + 29, trayIconImage(icon, shown, 22, bases.at(b)));
                    ++column;
                }
            }
        }
        painter.end();
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        QVERIFY(sheet.save(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QStringLiteral("tray-icons.png"))));
    }
};

QTEST_MAIN(TestTrayIcon)
#include "test_tray_icon.moc"
