#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QWidget;

// Fonts and colours of the Settings and About windows.
namespace vandrel::settings {

enum class TextStyle { Title2, Headline, Body, Callout, Subheadline, Caption };

// The style as a size relative to the application's font.
QFont styledFont(TextStyle style, bool semibold = false);

// The secondary text colour of the widget's palette.
QColor secondaryColour(const QWidget *widget);

// A word-wrapped label in the style; `selectable` lets the text be copied.
QLabel *styledLabel(const QString &text, TextStyle style, QWidget *parent, bool selectable = false);
void setTextColour(QLabel *label, const QColor &colour);

} // namespace vandrel::settings
