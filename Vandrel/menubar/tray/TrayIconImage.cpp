/*
 * Makes the tray icon. When no badge is wanted, a themed calendar icon is passed on as it is.
 * Otherwise square images in several sizes are drawn, each in a 32-unit space scaled to its size.
 * The base is the themed icon or a drawn calendar, and for the badge symbol a clock goes on top
 * after clearing a ring around itself. themedCalendarIcon tries two theme names and returns a null
 * icon when neither is found.
 */
#include "Vandrel/menubar/tray/TrayIconImage.h"

#include <QPainter>
#include <QPainterPath>

namespace vandrel::menubar {

namespace {

const QString badgeSymbol = QStringLiteral("calendar.badge.clock");

// A calendar page in one colour: the outline, a filled top band with two
// rings, and a grid of days; drawn on a 32-unit square.
void drawCalendar(QPainter &painter, const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    QPainterPath page;
    // Subtracting the inner rectangle leaves an outline with a thicker band at the top, from y 5
    // to 12.
    page.addRoundedRect(QRectF(3, 5, 26, 24), 4, 4);
    QPainterPath inside;
    inside.addRoundedRect(QRectF(5.5, 12, 21, 14.5), 2, 2);
    painter.drawPath(page.subtracted(inside));
    painter.drawRoundedRect(QRectF(9, 2, 3, 6), 1.5, 1.5);
    painter.drawRoundedRect(QRectF(20, 2, 3, 6), 1.5, 1.5);
    // Two rows of three cells, 5.5 units apart across and 5 units apart down, inside the page.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column)
            painter.drawRect(QRectF(8.5 + column * 5.5, 15 + row * 5, 3.5, 3));
    }
}

// A clock face in `colour` with white hands at three o'clock; a transparent
// ring keeps it apart from the calendar beneath.
void drawClockBadge(QPainter &painter, const QColor &colour)
{
    const QRectF face(14.5, 14.5, 17, 17);
    // Clear mode erases whatever lies under a ring 2 units wider than the face, whatever the brush
    // colour.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(face.adjusted(-2, -2, 2, 2));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(colour);
    painter.drawEllipse(face);
    QPen hands(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(hands);
    const QPointF centre = face.center();
    // From the centre at (23, 23): one hand runs 5.5 units up and one runs 4 units right.
    painter.drawLine(centre, centre + QPointF(0, -5.5));
    painter.drawLine(centre, centre + QPointF(4, 0));
}

} // namespace

QImage trayIconImage(const MenuBarIcon &icon, const MenuBarColours &colours, int size, const QIcon &themed)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!themed.isNull()) {
        // Drawn before scale(), at the image's own pixel size.
        painter.drawPixmap(0, 0, themed.pixmap(QSize(size, size)).scaled(size, size, Qt::KeepAspectRatio,
                                                                          Qt::SmoothTransformation));
    }
    // From here on, coordinates are in the 32-unit square; at size 16, each unit is half a pixel.
    painter.scale(size / 32.0, size / 32.0);
    if (themed.isNull())
        drawCalendar(painter, colours.labelBase);
    if (icon.symbol == badgeSymbol)
        drawClockBadge(painter, colours.iconColour(icon.tone));
    return image;
}

QIcon trayIcon(const MenuBarIcon &icon, const MenuBarColours &colours, const QIcon &themed)
{
    // Without the badge, a themed icon is handed on unchanged, so the theme's own sizes stay.
    if (icon.symbol != badgeSymbol && !themed.isNull())
        return themed;
    QIcon composed;
    // One drawn image per listed size, so the host can pick a drawn size instead of scaling one.
    for (const int size : {16, 22, 24, 32, 48, 64})
        composed.addPixmap(QPixmap::fromImage(trayIconImage(icon, colours, size, themed)));
    return composed;
}

QIcon themedCalendarIcon()
{
    for (const char *name : {"view-calendar", "x-office-calendar"}) {
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
        // The first name the theme knows is used.
        if (!icon.isNull())
            return icon;
    }
    return {};
}

} // namespace vandrel::menubar
