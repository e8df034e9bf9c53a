/*
 * Lays out and paints a calendar row. linesOf derives the vertical extents from a RowShape and the
 * fonts; rowHeight and layoutRow both use it, so the height given to a row matches where its
 * content is placed. layoutRow turns a RowPresentation and a frame into a RowGeometry, which
 * paintRow then draws from and topicLineAt hit-tests. paintRow indexes the geometry's topic
 * rectangles by the presentation's topic lines, so it needs geometry made by layoutRow for the
 * same row and fonts.
 */
#include "Vandrel/main/views/RowPainter.h"

#include <QPainter>
#include <QPainterPath>

namespace vandrel::views {

namespace {

constexpr qreal spacing = 8;
constexpr qreal markSize = 8;
constexpr qreal lineSpacing = 2;
constexpr qreal titleIconSpacing = 4;
constexpr qreal cardPadX = 6;
constexpr qreal cardPadY = 2;
constexpr qreal cornerRadius = 5;

qreal notesIconSize(const RowFonts &fonts)
{
    // The notes icon is 70% of a detail line's height.
    return fonts.detailMetrics.height() * 0.7;
}

// Vertical extent of the row's content, from its top; shared by the height
// and the layout so both agree.
struct Lines {
    qreal baseline = 0;
    qreal textBottom = 0;
    qreal timeTop = 0;
    qreal countdownTop = 0;
    qreal bottom = 0;
};

Lines linesOf(const RowShape &row, const RowFonts &fonts)
{
    Lines l;
    const qreal titleAscent = fonts.titleMetrics.ascent();
    const qreal timeAscent = fonts.detailMetrics.ascent();
    // With a time column the shared baseline sits low enough for the taller of the two ascents, so
    // the title and the time text stand on the same baseline.
    l.baseline = row.timeColumn ? std::max(titleAscent, timeAscent) : titleAscent;
    l.textBottom = l.baseline - titleAscent + fonts.titleMetrics.height();
    const qreal detailLine = lineSpacing + fonts.detailMetrics.height();
    // Each topic line and the location line add 2 of spacing plus a detail line; e.g. title height
    // 18 at baseline ascent, detail height 15, two topics and a location: 18 + 3 × 17 = 69.
    l.textBottom += detailLine * (row.topicLines + (row.location ? 1 : 0));
    l.bottom = l.textBottom;
    if (row.timeColumn) {
        l.timeTop = l.baseline - timeAscent;
        qreal timeBottom = l.timeTop + fonts.detailMetrics.height();
        if (row.countdown) {
            // The countdown line starts 1 below the time text.
            l.countdownTop = timeBottom + 1;
            timeBottom = l.countdownTop + fonts.countdownMetrics.height();
        }
        // The row ends at the lower of the text column and the time column.
        l.bottom = std::max(l.bottom, timeBottom);
    }
    return l;
}

QFont struck(QFont font, bool strike)
{
    font.setStrikeOut(strike);
    return font;
}

} // namespace

RowFonts::RowFonts(const QFont &titleFont, const QFont &detailFont, const QFont &countdownFont)
    : title(titleFont)
    , detail(detailFont)
    , countdown(countdownFont)
    , titleMetrics(titleFont)
    , detailMetrics(detailFont)
    , countdownMetrics(countdownFont)
{
}

RowFonts RowFonts::standard()
{
    return RowFonts(rowTitleFont(), rowDetailFont(), countdownFont());
}

qreal rowHeight(const RowShape &shape, const RowFonts &fonts)
{
    // A coloured card adds its 2 of padding above and below; the height is rounded up to a whole
    // number.
    return std::ceil(linesOf(shape, fonts).bottom + (shape.coloured ? 2 * cardPadY : 0));
}

RowGeometry layoutRow(const RowPresentation &row, const QRectF &frame, const RowFonts &fonts)
{
    RowGeometry g;
    g.frame = frame;
    // A coloured card fills the frame and pads its content inward; a plain row keeps its content
    // at the frame and its fill spreads 6 and 2 outward, so hover and selection fills surround the
    // text.
    if (row.coloured) {
        g.fill = frame;
        g.content = frame.adjusted(cardPadX, cardPadY, -cardPadX, -cardPadY);
    } else {
        g.fill = frame.adjusted(-cardPadX, -cardPadY, cardPadX, cardPadY);
        g.content = frame;
    }
    const QRectF &c = g.content;
    // Uses the same extents as rowHeight, so the content fits a frame sized from an equal shape.
    const Lines l = linesOf(shapeOf(row), fonts);
    g.baseline = c.top() + l.baseline;

    qreal textLeft = c.left();
    if (row.mark != RowPresentation::Mark::None) {
        // The mark's bottom rests on the baseline; a Hidden mark takes this space too, and only
        // None leaves it out.
        g.mark = QRectF(c.left(), g.baseline - markSize, markSize, markSize);
        textLeft += markSize + spacing;
    }
    if (row.leadingBar)
        g.bar = QRectF(c.left() + 2.5, c.top() + 1, 3, c.height() - 2);

    qreal textRight = c.right();
    if (row.timeText) {
        // The time column takes the content's right 150; the text column stops 8 before it.
        const qreal columnLeft = c.right() - rowTimeColumnWidth;
        textRight = columnLeft - spacing;
        g.timeText = QRectF(columnLeft, c.top() + l.timeTop, rowTimeColumnWidth, fonts.detailMetrics.height());
        if (!row.countdownText.isEmpty())
            g.countdown = QRectF(columnLeft, c.top() + l.countdownTop, rowTimeColumnWidth,
                                 fonts.countdownMetrics.height());
    }
    // Clamped at zero so a narrow frame gives empty rectangles rather than negative widths.
    const qreal textWidth = std::max<qreal>(0, textRight - textLeft);
    const qreal iconSize = notesIconSize(fonts);

    qreal top = g.baseline - fonts.titleMetrics.ascent();
    g.title = QRectF(textLeft, top, textWidth, fonts.titleMetrics.height());
    if (row.notesIcon) {
        // Measures the same kind label, space and title that paintRow draws as two runs.
        const QString full = row.kindLabel.isEmpty() ? row.title : row.kindLabel + u' ' + row.title;
        const qreal room = textWidth - titleIconSpacing - iconSize;
        // The title rectangle shrinks to the text's width, capped by the room left for spacing and
        // icon, so the icon follows the text; e.g. text width 200, icon 10.5: room 185.5, a
        // 120-wide title puts the icon at left + 124.
        const qreal used = std::min(fonts.titleMetrics.horizontalAdvance(full), std::max<qreal>(0, room));
        g.title.setWidth(used);
        g.notesIcon = QRectF(textLeft + used + titleIconSpacing, g.baseline - iconSize, iconSize, iconSize);
    }
    top += fonts.titleMetrics.height();

    const qreal detailHeight = fonts.detailMetrics.height();
    for (const TopicLine &line : row.topicLines) {
        top += lineSpacing;
        const QRectF rect(textLeft, top, textWidth, detailHeight);
        g.topicLines.append(rect);
        QRectF icon;
        if (line.notesIcon) {
            const QString text = line.label + u' ' + line.text;
            const qreal room = textWidth - titleIconSpacing - iconSize;
            const qreal used = std::min(fonts.detailMetrics.horizontalAdvance(text), std::max<qreal>(0, room));
            // The icon's bottom rests on the line's baseline.
            icon = QRectF(textLeft + used + titleIconSpacing, top + fonts.detailMetrics.ascent() - iconSize,
                          iconSize, iconSize);
        }
        // An empty rectangle is kept for lines without an icon, so this list stays index-parallel
        // to topicLines.
        g.topicNotesIcons.append(icon);
        top += detailHeight;
    }
    if (!row.location.isEmpty())
        g.location = QRectF(textLeft, top + lineSpacing, textWidth, detailHeight);
    return g;
}

int topicLineAt(const RowGeometry &geometry, const QPointF &point)
{
    for (int i = 0; i < geometry.topicLines.size(); ++i) {
        if (geometry.topicLines[i].contains(point))
            return i;
    }
    return -1;
}

void paintNotesGlyph(QPainter &painter, const QRectF &box, const QColor &colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = box.width();
    // The sheet is inset 12% at the sides and 4% at top and bottom; the pen is at least 1 wide.
    const QRectF sheet = box.adjusted(w * 0.12, w * 0.04, -w * 0.12, -w * 0.04);
    QPen pen(colour, std::max<qreal>(1, w / 10));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(sheet, w * 0.12, w * 0.12);
    // Three ruled lines at the quarters; the third stops at 55% of the width, shorter than the
    // other two.
    for (int i = 1; i <= 3; ++i) {
        const qreal y = sheet.top() + sheet.height() * i / 4.0;
        const qreal right = i == 3 ? sheet.left() + sheet.width() * 0.55 : sheet.right() - sheet.width() * 0.22;
        painter.drawLine(QPointF(sheet.left() + sheet.width() * 0.22, y), QPointF(right, y));
    }
    painter.restore();
}

namespace {

// Text from the left of `rect` on `baseline`, cut with an ellipsis at the right.
qreal drawRun(QPainter &painter, const QString &text, const QFont &font, const QFontMetricsF &metrics,
              const QColor &colour, qreal x, qreal baseline, qreal right)
{
    // Returns the x after the drawn text so runs can be chained; empty text or no room leaves x
    // unchanged and draws nothing.
    if (text.isEmpty() || x >= right)
        return x;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, right - x);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF(x, baseline), shown);
    return x + metrics.horizontalAdvance(shown);
}

void drawRightAligned(QPainter &painter, const QString &text, const QFont &font, const QFontMetricsF &metrics,
                      const QColor &colour, const QRectF &rect)
{
    // Elided on the left so the end of the text stays visible, then placed flush with the
    // rectangle's right edge, its baseline an ascent below the top.
    const QString shown = metrics.elidedText(text, Qt::ElideLeft, rect.width());
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF(rect.right() - metrics.horizontalAdvance(shown), rect.top() + metrics.ascent()), shown);
}

} // namespace

void paintRow(QPainter &painter, const RowPresentation &row, const RowGeometry &g, const RowFonts &fonts)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The texts' colours carry their dimming; the fills and marks take it here.
    const qreal textOpacity = painter.opacity();
    const qreal shapeOpacity = textOpacity * row.opacity;
    painter.setOpacity(shapeOpacity);

    if (row.background) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*row.background);
        painter.drawRoundedRect(g.fill, cornerRadius, cornerRadius);
    }
    if (row.mark == RowPresentation::Mark::Dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(row.markColour);
        painter.drawEllipse(g.mark);
    }
    painter.setOpacity(textOpacity);

    // The title runs may reach half a pixel past the title rectangle before they are elided.
    const qreal titleRight = g.title.right() + 0.5;
    qreal x = g.title.left();
    const QFont titleFont = struck(fonts.title, row.strikeThrough);
    // The kind label and its trailing space go first; the title continues where it ended, both
    // sharing the right edge and the struck font.
    if (!row.kindLabel.isEmpty())
        x = drawRun(painter, row.kindLabel + u' ', titleFont, fonts.titleMetrics, row.kindLabelColour, x,
                    g.baseline, titleRight);
    drawRun(painter, row.title, titleFont, fonts.titleMetrics, row.titleColour, x, g.baseline, titleRight);
    // The notes glyph is a shape, so it is drawn at the shape opacity, which is then put back for
    // the texts that follow.
    const auto notesGlyph = [&](const QRectF &box) {
        painter.setOpacity(shapeOpacity);
        paintNotesGlyph(painter, box, row.notesIconColour);
        painter.setOpacity(textOpacity);
    };
    if (row.notesIcon)
        notesGlyph(g.notesIcon);

    for (int i = 0; i < row.topicLines.size(); ++i) {
        const TopicLine &line = row.topicLines[i];
        const QRectF &rect = g.topicLines[i];
        const qreal baseline = rect.top() + fonts.detailMetrics.ascent();
        // A line with an icon stops its text before the icon's spacing; the icon's x was placed by
        // layoutRow.
        const qreal right = line.notesIcon ? g.topicNotesIcons[i].left() - titleIconSpacing + 0.5 : rect.right();
        qreal lx = drawRun(painter, line.label + u' ', fonts.detail, fonts.detailMetrics, line.labelColour,
                           rect.left(), baseline, right);
        drawRun(painter, line.text, fonts.detail, fonts.detailMetrics, line.textColour, lx, baseline, right);
        if (line.notesIcon)
            notesGlyph(g.topicNotesIcons[i]);
    }
    if (!row.location.isEmpty())
        drawRun(painter, row.location, fonts.detail, fonts.detailMetrics, row.locationColour, g.location.left(),
                g.location.top() + fonts.detailMetrics.ascent(), g.location.right());

    if (row.timeText)
        drawRightAligned(painter, *row.timeText, struck(fonts.detail, row.strikeThrough), fonts.detailMetrics,
                         row.timeColour, g.timeText);
    if (!row.countdownText.isEmpty())
        drawRightAligned(painter, row.countdownText, fonts.countdown, fonts.countdownMetrics, row.countdownColour,
                         g.countdown);

    // The hover tint, selection border and bar are drawn after the texts, so they lie over them,
    // at the shape opacity.
    painter.setOpacity(shapeOpacity);
    if (row.hoverOverlay) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*row.hoverOverlay);
        painter.drawRoundedRect(g.fill, cornerRadius, cornerRadius);
    }
    if (row.selectedBorder) {
        painter.setPen(QPen(*row.selectedBorder, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by 1 so the 2-wide pen stays inside the fill; the radius shrinks by 1 to follow
        // the same corner.
        painter.drawRoundedRect(g.fill.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
    }
    if (row.leadingBar) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*row.leadingBar);
        painter.drawRoundedRect(g.bar, 1.5, 1.5);
    }
    painter.restore();
}

} // namespace vandrel::views
