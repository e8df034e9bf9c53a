#include "Tessaly/views/WidgetStyle.h"

#include "Vandrel/data/DisplayHelpers.h"

#include <QApplication>
#include <QPainter>

namespace tessaly {

QSize familySize(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::Small:
        return {170, 170};
    case WidgetFamily::Medium:
        return {364, 170};
    case WidgetFamily::Large:
        return {364, 382};
    }
    return {};
}

WidgetColours WidgetColours::from(const QPalette &palette)
{
    WidgetColours c;
    c.primary = palette.color(QPalette::WindowText);
    c.secondary = palette.color(QPalette::PlaceholderText);
    c.accent = palette.color(QPalette::Highlight);
    const QColor window = palette.color(QPalette::Window);
    const auto mix = [](double a, double b) { return a * 0.92 + b * 0.08; };
    c.background = QColor::fromRgbF(float(mix(window.redF(), c.primary.redF())),
                                    float(mix(window.greenF(), c.primary.greenF())),
                                    float(mix(window.blueF(), c.primary.blueF())));
    c.orange = vandrel::orangeAccent().resolved(palette);
    c.green = vandrel::greenAccent().resolved(palette);
    c.red = vandrel::redAccent().resolved(palette);
    return c;
}

QFont styleFont(Style style, QFont::Weight weight)
{
    double size = 13;
    switch (style) {
    case Style::Title2:
        size = 17;
        break;
    case Style::Title3:
        size = 15;
        break;
    case Style::Callout:
        size = 12;
        break;
    case Style::Footnote:
    case Style::Caption:
    case Style::Caption2:
        size = 10;
        break;
    }
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * size / 13.0);
    font.setWeight(weight);
    return font;
}

QFont timerFont(double size)
{
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * size / 13.0);
    font.setWeight(QFont::DemiBold);
    return font;
}

QStringList symbolIconNames(const QString &symbol)
{
    if (symbol == QLatin1String("arrow.clockwise"))
        return {QStringLiteral("view-refresh"), QStringLiteral("view-refresh-symbolic")};
    if (symbol == QLatin1String("person.crop.circle.badge.plus"))
        return {QStringLiteral("contact-new"), QStringLiteral("contact-new-symbolic"),
                QStringLiteral("avatar-default-symbolic")};
    return {};
}

QPixmap symbolPixmap(const QString &symbol, int size, const QColor &colour)
{
    QIcon icon;
    for (const QString &name : symbolIconNames(symbol)) {
        icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            break;
    }
    if (icon.isNull())
        return {};
    QPixmap pixmap = icon.pixmap(size, size);
    // Symbols take the colour of the text around them.
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

} // namespace tessaly
