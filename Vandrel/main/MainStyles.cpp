/*
 * Supplies the main window's fonts, colours and icons. Text styles scale from the pixel size of
 * the application font, theme icons fall back to standard style pixmaps, and the app icon is
 * painted on a 64-unit grid when the theme has none.
 */
#include "Vandrel/main/MainStyles.h"

#include "Vandrel/data/model/BuildConfig.h"
#include "platform/IconTheme.h"

#include <QApplication>
#include <QFontInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace vandrel::mainstyle {

QString appDisplayName()
{
    return QStringLiteral("Vandrel");
}

QFont textStyle(double size, QFont::Weight weight)
{
    QFont font = QApplication::font();
    const int systemPixels = QFontInfo(font).pixelSize();
    // Example: with a 16-pixel system font, size 13 gives 16 pixels and size 10 gives
    // round(160/13) = 12. The floor of 1 keeps very small sizes valid.
    font.setPixelSize(std::max(1, qRound(size * systemPixels / 13.0)));
    font.setWeight(weight);
    return font;
}

QFont caption()
{
    return textStyle(10);
}

QFont callout()
{
    return textStyle(12);
}

QFont title2Semibold()
{
    return textStyle(17, QFont::DemiBold);
}

QColor secondaryText(const QPalette &palette)
{
    QColor colour = palette.color(QPalette::WindowText);
    // Alpha 0.55 of the window text colour; the colour itself is unchanged.
    colour.setAlphaF(0.55f);
    return colour;
}

QIcon themeIcon(const QString &name)
{
    static const QHash<QString, QStyle::StandardPixmap> fallbacks = {
        {QStringLiteral("view-refresh"), QStyle::SP_BrowserReload},
        {QStringLiteral("list-add"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("preferences-system"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("help-about"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("x-office-calendar"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("avatar-default"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("process-stop"), QStyle::SP_BrowserStop},
    };
    platform::useInstalledIconThemes();
    const QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull())
        return themed;
    // A name missing from the table falls back to the generic file icon.
    return QApplication::style()->standardIcon(fallbacks.value(name, QStyle::SP_FileIcon));
}

QPixmap appIconPixmap(int size, qreal devicePixelRatio)
{
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(build::appId));
    if (!themed.isNull())
        return themed.pixmap(QSize(size, size), devicePixelRatio);

    // A calendar page: a blue band with two rings over a white sheet with a grid of days.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    // The pixmap holds size times the ratio in device pixels; with the ratio set, painting and
    // display work in logical size.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are in a 64 by 64 space scaled to size.
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2f, 0x6f, 0xde));
    painter.drawRoundedRect(QRectF(0, 0, 64, 64), 14, 14);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(10, 16, 44, 38), 5, 5);
    painter.setBrush(QColor(0x2f, 0x6f, 0xde));
    // Three rows of four day squares, each square 6 units wide and 9.5 units apart.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col)
            painter.drawRoundedRect(QRectF(15 + col * 9.5, 23 + row * 9.5, 6, 6), 1.5, 1.5);
    }
    painter.setBrush(QColor(0xff, 0x9f, 0x0a));
    // The square in row 1, column 2 is painted over in orange.
    painter.drawRoundedRect(QRectF(15 + 2 * 9.5, 23 + 9.5, 6, 6), 1.5, 1.5);
    painter.setBrush(Qt::white);
    // The rings run from y 9 to 20, crossing the sheet's top edge at 16.
    painter.drawRoundedRect(QRectF(20, 9, 4, 11), 2, 2);
    painter.drawRoundedRect(QRectF(40, 9, 4, 11), 2, 2);
    return pixmap;
}

} // namespace vandrel::mainstyle
