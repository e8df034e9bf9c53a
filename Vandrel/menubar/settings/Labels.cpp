/*
 * Small helpers that style labels and lay out plain vertical stacks for the settings windows.
 */
#include "Vandrel/menubar/settings/Labels.h"

#include "platform/PlainText.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vandrel::settings {

QColor secondaryColour(const QWidget *widget)
{
    // The placeholder-text role serves as the secondary text colour.
    return widget->palette().color(QPalette::PlaceholderText);
}

QLabel *styledLabel(const QString &text, TextStyle style, QWidget *parent, bool selectable)
{
    QLabel *label = platform::plain::label(text, parent);
    label->setFont(textStyleFont(style));
    label->setWordWrap(true);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    // Both text roles are set, so the colour holds whichever one the label draws its text with.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    label->setPalette(palette);
}

QWidget *stack(QWidget *parent, int spacing)
{
    // The parent owns the widget, and the layout is installed on it, so callers add children
    // through layout().
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

} // namespace vandrel::settings
