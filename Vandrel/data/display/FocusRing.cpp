/*
 * Picks and paints the keyboard focus ring. focusRingColour keeps the palette's highlight when it
 * reaches 3:1 over the surface under it, else uses textColourOn that surface; drawFocusRing
 * strokes that colour as a rounded rectangle.
 */
#include "Vandrel/data/display/FocusRing.h"

#include "Vandrel/data/display/DisplayColours.h"

#include <QPainter>

namespace vandrel {

QColor focusRingColour(const QPalette &palette, const QColor &under)
{
    constexpr double outline = 3.0;
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor fill = under.toRgb();
    if (contrastRatio(seenOver(highlight, fill), fill) >= outline)
        return highlight;
    return textColourOn(fill);
}

void drawFocusRing(QPainter &painter, const QRectF &rect, qreal radius, const QPalette &palette,
                   const std::optional<QColor> &under)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focusRingColour(palette, under.value_or(palette.color(QPalette::Window))), 2));
    painter.setBrush(Qt::NoBrush);
    // The 1 px inset and the radius less 1 put the outer edge of the 2 px pen on `rect`; save and
    // restore leave the painter's pen, brush and hints as they were.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    painter.restore();
}

} // namespace vandrel
