#pragma once

#include "Tessaly/core/FamilyModels.h"
#include "Tessaly/views/FamilyView.h"

#include <QPainter>

namespace tessaly {

// Everything a family paint needs besides the entry.
struct PaintContext {
    WidgetColours colours;
    RenderingMode mode = RenderingMode::FullColour;
    QDateTime wall; // the clock live timers count from
    QTimeZone zone;
};

QColor resolve(const Paint &paint, const WidgetColours &colours);

// The height a row takes at `width`: what its left part or its big countdown
// column holds, whichever is taller, and the fill's padding.
double rowHeight(const RowModel &row, double width);
// Paints a row in `rect` (its height from rowHeight); returns the title
// lines and the big countdown's texts it drew.
QList<PlacedText> paintRow(QPainter &painter, const QRectF &rect, const RowModel &row, const CalendarEvent &item,
                           const CalendarEntry &entry, const PaintContext &context);

// The largest font of `font`'s family, down to `minimumScale` of its size, in
// which `text` fits `width` on `lines` lines, wrapped at words.
QFont fittedFont(const QFont &font, const QString &text, double width, double minimumScale, int lines = 1);

// The families; each returns the link areas it drew and, for the tests, the
// rectangles of what it placed (rows, texts) and its titles and big
// countdowns as drawn.
struct FamilyPaint {
    QList<LinkArea> links;
    QList<QRectF> placed;
    QList<PlacedText> texts;
    bool countdownShown = false;
};
FamilyPaint paintSmall(QPainter &painter, const QRectF &area, const CalendarEntry &entry, const PaintContext &context);
FamilyPaint paintMedium(QPainter &painter, const QRectF &area, const CalendarEntry &entry, const PaintContext &context);
FamilyPaint paintLarge(QPainter &painter, const QRectF &area, const CalendarEntry &entry, const PaintContext &context);

} // namespace tessaly
