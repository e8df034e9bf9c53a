#pragma once

#include "Vandrel/main/views/RowPresentation.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QRectF>

class QPainter;

namespace vandrel::views {

// The three fonts of a row with their metrics, made once per view.
struct RowFonts {
    QFont title;
    QFont detail;
    QFont countdown;
    QFontMetricsF titleMetrics;
    QFontMetricsF detailMetrics;
    QFontMetricsF countdownMetrics;

    RowFonts(const QFont &title, const QFont &detail, const QFont &countdown);
    static RowFonts standard(); // from the text styles
};

// Where each part of a row goes inside the rectangle the row is given.
// Painting and hit-testing both read it, so a click lands where it is drawn.
struct RowGeometry {
    QRectF frame;   // the rectangle given; the coloured card fills it
    QRectF fill;    // card or hover/selection fill (a plain row's reaches 6 and 2 beyond)
    QRectF content; // inside the card's padding
    QRectF mark;
    QRectF bar;
    qreal baseline = 0; // of the title and the time text
    QRectF title;       // the title line without the notes icon
    QRectF notesIcon;   // empty when there is none
    QList<QRectF> topicLines; // clickable, the text column's full width
    QList<QRectF> topicNotesIcons;
    QRectF location;
    QRectF timeText;
    QRectF countdown;
};

inline constexpr qreal rowTimeColumnWidth = 150;

// The height of the rectangle a row needs.
qreal rowHeight(const RowShape &shape, const RowFonts &fonts);
RowGeometry layoutRow(const RowPresentation &row, const QRectF &frame, const RowFonts &fonts);
void paintRow(QPainter &painter, const RowPresentation &row, const RowGeometry &geometry, const RowFonts &fonts);

// The index of the topic line at `point`, or -1.
int topicLineAt(const RowGeometry &geometry, const QPointF &point);

// A small note glyph, drawn in `colour` inside `box`.
void paintNotesGlyph(QPainter &painter, const QRectF &box, const QColor &colour);

} // namespace vandrel::views
