#pragma once

#include "Vandrel/data/display/TextStyles.h"

#include <QColor>

class QLabel;
class QWidget;

// Labels, colours and columns of the Settings and About windows.
namespace vandrel::settings {

// The secondary text colour of the widget's palette.
QColor secondaryColour(const QWidget *widget);

// A word-wrapped plain-text label in the style; `selectable` lets the text be copied.
QLabel *styledLabel(const QString &text, TextStyle style, QWidget *parent, bool selectable = false);
void setTextColour(QLabel *label, const QColor &colour);

// A plain widget that lays its children out top to bottom, `spacing` apart,
// without margins.
QWidget *stack(QWidget *parent, int spacing);

} // namespace vandrel::settings
