#pragma once

#include <QColor>
#include <QPalette>
#include <QRectF>

#include <optional>

class QPainter;

namespace vandrel {

// The keyboard's ring drawn over `under`: the palette's highlight where it
// stands out from `under` at 3:1 (as a control's outline must), else the
// text colour on `under` (a ring on a block filled in the highlight).
QColor focusRingColour(const QPalette &palette, const QColor &under);

// The keyboard's ring, 2 px wide, just inside `rect` (a circle where the
// radius is half its side), drawn over `under` (the window when none).
void drawFocusRing(QPainter &painter, const QRectF &rect, qreal radius, const QPalette &palette,
                   const std::optional<QColor> &under = std::nullopt);

} // namespace vandrel
