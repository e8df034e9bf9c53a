/*
 * Derives the Settings text styles from the application font by scaling its point size, and makes
 * word-wrapped plain-text labels coloured through their own palette.
 */
#include "Vandrel/menubar/settings/TextStyle.h"

#include <QApplication>
#include <QLabel>

namespace vandrel::settings {

namespace {

// Sizes against a 13-point body text.
qreal scaleOf(TextStyle style)
{
    switch (style) {
    // For example, with a 10-point application font, Title2 comes out at about 13.1 points and
    // Caption at about 7.7.
    case TextStyle::Title2: return 17.0 / 13.0;
    case TextStyle::Headline: return 1.0;
    case TextStyle::Body: return 1.0;
    case TextStyle::Callout: return 12.0 / 13.0;
    case TextStyle::Subheadline: return 11.0 / 13.0;
    case TextStyle::Caption: return 10.0 / 13.0;
    }
    // Reached only for a value outside the enum; the base size is kept.
    return 1.0;
}

} // namespace

QFont styledFont(TextStyle style, bool semibold)
{
    QFont font = QApplication::font();
    // A font set in pixels reports a point size of -1, so 10 points becomes the base.
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(base * scaleOf(style));
    // Headline is always bold, so `semibold` has no effect on it.
    if (style == TextStyle::Headline)
        font.setWeight(QFont::Bold);
    else if (semibold)
        font.setWeight(QFont::DemiBold);
    return font;
}

QColor secondaryColour(const QWidget *widget)
{
    // PlaceholderText serves as the dimmer, secondary text colour.
    return widget->palette().color(QPalette::PlaceholderText);
}

QLabel *styledLabel(const QString &text, TextStyle style, QWidget *parent, bool selectable)
{
    auto *label = new QLabel(text, parent);
    label->setFont(styledFont(style));
    label->setWordWrap(true);
    // Plain text, so markup in the string is shown as written.
    label->setTextFormat(Qt::PlainText);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    // Both roles are set, so the colour holds whichever role the label draws with.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
}

} // namespace vandrel::settings
