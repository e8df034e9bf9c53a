/*
 * Turns the shared palette and text styles into the widget's colours, fonts and window sizes, and
 * finds symbol icons through the desktop's icon theme. WidgetColours::from derives every colour
 * from one QPalette, styleFont maps the Style enum onto text styles by position, and symbolPixmap
 * tries the theme names from symbolIconNames in order and recolours the first icon found.
 * setUpSymbolIcons decides which theme and search paths QIcon::fromTheme uses, so it has to run
 * before symbolPixmap is first called.
 */
#include "Tessaly/views/WidgetStyle.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/TextStyles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>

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
    // Reached only for a value outside the three families, and gives an empty QSize.
    return {};
}

WidgetColours WidgetColours::from(const QPalette &palette)
{
    WidgetColours c;
    c.primary = palette.color(QPalette::WindowText);
    c.secondary = palette.color(QPalette::PlaceholderText);
    c.accent = palette.color(QPalette::Highlight);
    const QColor window = palette.color(QPalette::Window);
    // Each channel keeps 92 % of the window and takes 8 % of the text: a white window channel
    // (1.0) under black text (0.0) gives 0.92, a light grey fill.
    const auto mix = [](double a, double b) { return a * 0.92 + b * 0.08; };
    c.background = QColor::fromRgbF(float(mix(window.redF(), c.primary.redF())),
                                    float(mix(window.greenF(), c.primary.greenF())),
                                    float(mix(window.blueF(), c.primary.blueF())));
    // accentText is judged against background, so background has to be computed first.
    c.accentText = vandrel::readableOn(c.accent, c.background);
    c.orange = vandrel::orangeAccent().resolved(palette);
    c.green = vandrel::greenAccent().resolved(palette);
    c.red = vandrel::redAccent().resolved(palette);
    return c;
}

QFont styleFont(Style style, QFont::Weight weight)
{
    using vandrel::TextStyle;
    // Indexed by int(style), so the order here must match the Style enum, Title2 at 0 through
    // Caption2 at 5; a new enum value without an entry here would index past the end.
    static const TextStyle styles[] = {TextStyle::Title2, TextStyle::Title3, TextStyle::Callout,
                                       TextStyle::Footnote, TextStyle::Caption, TextStyle::Caption2};
    return vandrel::textStyleFont(styles[int(style)], weight);
}

QFont timerFont(double size)
{
    return vandrel::scaledFont(size, QFont::DemiBold);
}

void setUpSymbolIcons()
{
    // The fallback is set before the early return, so Adwaita stands behind both the platform's
    // theme and hicolor.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // A theme the platform already names is kept as it is; only an empty name leads to the search
    // paths below.
    if (!QIcon::themeName().isEmpty())
        return;
    QStringList paths;
    const QString home = QDir::homePath() + QStringLiteral("/.icons");
    // The home folder is listed ahead of the XDG data folders, so its icons shadow the system
    // ones, and Qt's existing paths come last.
    if (QFileInfo(home).isDir())
        paths << home;
    paths += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory);
    QIcon::setThemeSearchPaths(paths + QIcon::themeSearchPaths());
    QIcon::setThemeName(QStringLiteral("hicolor"));
}

QStringList symbolIconNames(const QString &symbol)
{
    if (symbol == QLatin1String("arrow.clockwise"))
        return {QStringLiteral("view-refresh"), QStringLiteral("view-refresh-symbolic")};
    if (symbol == QLatin1String("person.crop.circle.badge.plus"))
        return {QStringLiteral("avatar-default-symbolic"), QStringLiteral("avatar-default"),
                QStringLiteral("contact-new")};
    // An unknown symbol gives no names, so symbolPixmap returns a null pixmap for it.
    return {};
}

QPixmap symbolPixmap(const QString &symbol, int size, const QColor &colour)
{
    QIcon icon;
    // The first name that resolves wins: for "arrow.clockwise" the symbolic refresh icon is used
    // only when "view-refresh" is missing.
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
    // SourceIn keeps the icon's alpha and replaces its colour, so the shape stays and every opaque
    // pixel takes `colour`.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

} // namespace tessaly
