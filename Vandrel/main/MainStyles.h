#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QString>

// Fonts, colours and icons of the main window.
namespace vandrel::mainstyle {

// The application's name as windows show it.
QString appDisplayName();

// A text style's font: `size` is the style's size at a 13-pixel system font.
QFont textStyle(double size, QFont::Weight weight = QFont::Normal);
QFont caption();
QFont callout();
QFont title2Semibold();

// Text of lesser weight: the text colour at half strength.
QColor secondaryText(const QPalette &palette);

// A theme icon with a fallback from the style.
QIcon themeIcon(const QString &name);

// The application's icon, drawn when the theme has none.
QPixmap appIconPixmap(int size, qreal devicePixelRatio = 1.0);

} // namespace vandrel::mainstyle
