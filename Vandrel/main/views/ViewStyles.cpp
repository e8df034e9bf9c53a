#include "Vandrel/main/views/ViewStyles.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/TextStyles.h"

#include <QPainter>
#include <QHash>

namespace vandrel::views {

Clock systemClock()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

void drawFocusRing(QPainter &painter, const QRectF &rect, qreal radius, const QPalette &palette)
{
    painter.save();
    painter.setPen(QPen(palette.color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

ViewColours ViewColours::from(const QPalette &palette)
{
    ViewColours c;
    c.primary = palette.color(QPalette::WindowText);
    c.secondary = withOpacity(c.primary, 0.55);
    c.accent = palette.color(QPalette::Highlight);
    c.orange = orangeAccent().resolved(palette);
    c.green = greenAccent().resolved(palette);
    c.red = redAccent().resolved(palette);
    return c;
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
    return names.value(symbol);
}

QIcon symbolIcon(const QString &symbol)
{
    static const QHash<QString, QString> fallbacks = {
        {QStringLiteral("lock"), QStringLiteral("changes-prevent")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("object-select")},
    };
    const QString name = themeIconName(symbol);
    if (name.isEmpty())
        return {};
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull() && fallbacks.contains(symbol))
        icon = QIcon::fromTheme(fallbacks.value(symbol));
    return icon;
}

} // namespace vandrel::views
