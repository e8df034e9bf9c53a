/*
 * Supplies the shared look of the main window's views: a clock that reads the current UTC time,
 * colours resolved from a palette, the fonts of rows and headers, and theme icons looked up by
 * interface symbol. ViewColours::from builds a full colour set from one palette, and text() then
 * corrects any text colour for contrast against its fill. symbolIcon goes through themeIconName
 * first, so a symbol missing from that table never reaches the theme.
 */
#include "Vandrel/main/views/ViewStyles.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/FocusRing.h"
#include "Vandrel/data/display/TextStyles.h"

#include <QPainter>
#include <QHash>

namespace vandrel::views {

Clock systemClock()
{
    // Each call of the returned function reads the time afresh, so a view holding the clock always
    // sees the current instant.
    return [] { return QDateTime::currentDateTimeUtc(); };
}

QColor withOpacity(QColor colour, double opacity)
{
    // Scales the existing alpha rather than replacing it: a colour at alpha 0.5 with opacity 0.4
    // ends at 0.2.
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

ViewColours ViewColours::from(const QPalette &palette)
{
    ViewColours c;
    c.background = palette.color(QPalette::Window);
    c.primary = palette.color(QPalette::WindowText);
    // The dimmed primary goes through readableOn against the background, so on a low-contrast
    // palette secondary may come out less faded than 0.55.
    c.secondary = readableOn(withOpacity(c.primary, 0.55), c.background);
    c.accent = palette.color(QPalette::Highlight);
    c.focusRing = focusRingColour(palette, c.background);
    c.orange = orangeAccent().resolved(palette);
    c.green = greenAccent().resolved(palette);
    c.red = redAccent().resolved(palette);
    return c;
}

QColor ViewColours::text(const QColor &colour, const std::optional<QColor> &fill) const
{
    // With no fill, contrast is judged against the palette's window colour held in background.
    return readableOn(colour, fill.value_or(background));
}

QFont rowTitleFont()
{
    return textStyleFont(TextStyle::Body, QFont::Medium);
}

QFont rowDetailFont()
{
    return textStyleFont(TextStyle::Caption);
}

QFont countdownFont()
{
    return textStyleFont(TextStyle::Caption2, QFont::Medium);
}

QFont sectionHeaderFont()
{
    return textStyleFont(TextStyle::Title3, QFont::DemiBold);
}

QFont emptyDayFont()
{
    return textStyleFont(TextStyle::Callout);
}

QString themeIconName(const QString &symbol)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("lock"), QStringLiteral("object-locked")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("emblem-ok")},
        {QStringLiteral("arrow.uturn.backward.circle"), QStringLiteral("edit-undo")},
        {QStringLiteral("calendar.badge.plus"), QStringLiteral("appointment-new")},
        {QStringLiteral("note.text"), QStringLiteral("text-x-generic")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar")},
    };
    // A symbol missing from the table yields a default-constructed QString, which symbolIcon
    // treats as no icon.
    return names.value(symbol);
}

QIcon symbolIcon(const QString &symbol)
{
    // Second theme names tried only for these two symbols, and only when the first name gives a
    // null icon.
    static const QHash<QString, QString> fallbacks = {
        {QStringLiteral("lock"), QStringLiteral("changes-prevent")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("object-select")},
    };
    const QString name = themeIconName(symbol);
    // Unknown symbols return a null QIcon without asking the theme at all.
    if (name.isEmpty())
        return {};
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull() && fallbacks.contains(symbol))
        icon = QIcon::fromTheme(fallbacks.value(symbol));
    return icon;
}

} // namespace vandrel::views
