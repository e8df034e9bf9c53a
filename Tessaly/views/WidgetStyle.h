#pragma once

#include "Tessaly/core/WidgetFamily.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QSize>

// Sizes, colours, fonts and symbols of the widget's windows.
namespace tessaly {

// The window of each family, in device-independent pixels.
QSize familySize(WidgetFamily family);
inline constexpr int sideMargin = 8;
inline constexpr int verticalMargin = 8;
inline constexpr double cornerRadius = 16;

// The palette's colours the views draw with, resolved once per paint and
// again when the palette changes.
struct WidgetColours {
    QColor primary;   // window text
    QColor secondary; // placeholder text
    QColor accent;    // highlight
    QColor accentText; // text meant in the highlight, as far as it reads on the background
    QColor background; // the tertiary fill: the window colour with 8 % of the text colour
    QColor orange;
    QColor green;
    QColor red;

    static WidgetColours from(const QPalette &palette);
};

enum class Style { Title2, Title3, Callout, Footnote, Caption, Caption2 };
QFont styleFont(Style style, QFont::Weight weight = QFont::Normal);
// The big countdowns' font: 34 on the scale of the text styles, semibold.
QFont timerFont(double size = 34);

// Lets every window and render find the symbols in the same icon theme:
// the desktop's, as the platform names it; where it names none (off-screen
// renders), the freedesktop default theme over the XDG data folders, as a
// plain X session reads it. Adwaita stands behind both. Called once, before
// the first view is made.
void setUpSymbolIcons();

// A theme icon for a symbol of the widget ("arrow.clockwise",
// "person.crop.circle.badge.plus"), drawn in `colour`; a null pixmap when no
// theme has one.
QPixmap symbolPixmap(const QString &symbol, int size, const QColor &colour);
// The theme names tried for a symbol, in order.
QStringList symbolIconNames(const QString &symbol);

} // namespace tessaly
