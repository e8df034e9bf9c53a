/*
 * Paints the three size families of the calendar widget with QPainter. Shared helpers draw elided
 * single lines, shrink fonts in steps until text fits, and lay out one event row. rowGeometry
 * decides a row's text column and height, rowHeight reports that height so callers can size a
 * rect, and paintRow then draws into that rect. paintSmall, paintMedium and paintLarge each walk
 * their model down the area, with small also placing its bottom lines from the bottom up. Each
 * builds a FamilyPaint of link rectangles, placed rectangles and drawn texts, plus whether a live
 * countdown is on screen.
 */
#include "Tessaly/views/FamilyPainter.h"

#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/data/texts/ItemTexts.h"

#include <QPainterPath>

namespace tessaly {

using vandrel::wrappedLines;

namespace {

// Padding inside a filled row's rounded background: horizontal on each side, then vertical.
constexpr double fillPadX = 6;
constexpr double fillPadY = 2;
// Marker width plus this gap make the text's left indent: 6 + 4 = 10 px when a row has a marker.
constexpr double markerSpacing = 4;
constexpr double markerBox = 6;
// Width of the labelled big countdown box; featuredColumn adds an 8 px gap, reserving 152 px.
constexpr double featuredBox = 144;

QFont caption(QFont::Weight w = QFont::Normal) { return styleFont(Style::Caption, w); }
QFont caption2(QFont::Weight w = QFont::Normal) { return styleFont(Style::Caption2, w); }

// Takes the font by value, so the caller's font is left without strike-out.
QFont struck(QFont font, bool on)
{
    font.setStrikeOut(on);
    return font;
}

double lineHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}

// One line of text from (x, top), elided to `width`; returns its width.
double drawLine(QPainter &painter, double x, double top, double width, const QString &text, const QFont &font,
                const QColor &colour, Qt::Alignment align = Qt::AlignLeft)
{
    const QFontMetricsF metrics(font);
    // Eliding first means the returned advance measures what is actually shown, so callers can
    // start the next piece right after it.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    painter.setFont(font);
    painter.setPen(colour);
    // The rect is exactly one line high, so vertical centring only centres within that line.
    painter.drawText(QRectF(x, top, width, metrics.height()), int(align | Qt::AlignVCenter), shown);
    return metrics.horizontalAdvance(shown);
}

// The title with its kind label, on the lines given, from (x, top); returns
// the lines as drawn.
QList<PlacedText> drawTitle(QPainter &painter, double x, double top, double width, const RowModel &row,
                            const QStringList &lines, const WidgetColours &colours)
{
    // The whole title, label included, is struck when the row is struck.
    const QFont font = struck(caption(QFont::DemiBold), row.struck);
    const double height = lineHeight(font);
    QColor titleColour = resolve(row.titlePaint, colours);
    // An accentable row ignores titlePaint entirely.
    if (row.accentable)
        titleColour = colours.accentText;
    QList<PlacedText> drawn;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each wrapped line sits one font height below the previous one.
        const double y = top + double(i) * height;
        double left = x;
        QString line = lines[i];
        // The label leads the first line, in its own colour.
        if (i == 0 && !row.kindLabel.isEmpty() && line.startsWith(row.kindLabel)) {
            left += drawLine(painter, left, y, width, row.kindLabel, font, resolve(row.kindLabelPaint, colours));
            // Removing the label leaves the space labelledTitle put after it, which draws as the
            // gap before the title.
            line.remove(0, row.kindLabel.size());
        }
        // The rest gets what the label left: width 200 with a 40 px label leaves 160.
        drawLine(painter, left, y, x + width - left, line, font, titleColour);
        // The recorded rect spans the full width, and the text is the whole line rather than its
        // elided form.
        drawn << PlacedText{QRectF(x, y, width, height), lines[i]};
    }
    return drawn;
}

QString labelledTitle(const RowModel &row)
{
    // A single space joins label and title, so drawTitle's prefix check finds the label on the
    // first line.
    return row.kindLabel.isEmpty() ? row.title : row.kindLabel + u' ' + row.title;
}

// The big countdown column of the ownLine layout: its width with the gap
// before it, and its height with the timer at full size (it only shrinks).
struct FeaturedColumn {
    double width = 0;
    double height = 0;
};

FeaturedColumn featuredColumn(const RowModel &row)
{
    // With no featured countdown the column is zero wide and zero high, so rowGeometry and
    // rowHeight add nothing.
    if (!row.featured)
        return {};
    if (!row.featured->label.isEmpty())
        return {featuredBox + 8, lineHeight(caption2(QFont::Medium)) + lineHeight(timerFont()) - 4};
    const QFont font = styleFont(Style::Title3, QFont::DemiBold);
    // Without a label, the column holds just the start time in Title3 DemiBold plus an 8 px gap.
    return {QFontMetricsF(font).horizontalAdvance(row.featured->startTime) + 8, lineHeight(font)};
}

// Where a row's left part goes inside its content width: the text's left
// edge and width, the title's lines where it may take more than one, and
// the height of the whole left part.
struct RowGeometry {
    double textLeft = 0;
    double textWidth = 0;
    QStringList titleLines; // empty: one line, elided where it is drawn
    double leftHeight = 0;
};

RowGeometry rowGeometry(const RowModel &row, double contentWidth)
{
    RowGeometry geometry;
    // The text indent is zero without a marker.
    geometry.textLeft = row.marker == RowModel::Marker::None ? 0 : markerBox + markerSpacing;
    // The text takes what the marker and the featured column leave: content 300 with a marker (10)
    // and a labelled countdown (152) leaves 138.
    geometry.textWidth = contentWidth - geometry.textLeft - featuredColumn(row).width;
    const QFont titleFont = caption(QFont::DemiBold);
    int titleLines = 1;
    // Only rows allowed more than one title line are wrapped here; otherwise titleLines stays
    // empty and paintRow elides the title onto one line.
    if (row.maxTitleLines > 1) {
        geometry.titleLines = wrappedLines(labelledTitle(row), titleFont, geometry.textWidth, row.maxTitleLines);
        // At least one line is counted, even when wrapping returns none.
        titleLines = int(std::max<qsizetype>(1, geometry.titleLines.size()));
    }
    const double small = lineHeight(caption2());
    // One caption2 line per topic.
    double height = lineHeight(titleFont) * titleLines + small * double(row.topics.size());
    if (row.timeLine)
        height += std::max(small, row.layout == RowLayout::DetailLine ? lineHeight(titleFont) : 0.0);
    height += small * double(row.featuredDetails.size());
    geometry.leftHeight = height;
    return geometry;
}

} // namespace

QColor resolve(const Paint &paint, const WidgetColours &colours)
{
    QColor colour;
    switch (paint.role) {
    case Paint::Role::Primary:
        colour = colours.primary;
        break;
    case Paint::Role::Secondary:
        colour = colours.secondary;
        break;
    case Paint::Role::Accent:
        colour = colours.accent;
        break;
    case Paint::Role::Orange:
        colour = colours.orange;
        break;
    case Paint::Role::Custom:
        colour = paint.custom;
        break;
    }
    // Opacity multiplies the colour's own alpha: a custom colour at alpha 0.5 with opacity 0.5
    // ends at 0.25.
    colour.setAlphaF(float(colour.alphaF() * paint.opacity));
    return colour;
}

QFont fittedFont(const QFont &font, const QString &text, double width, double minimumScale, int lines)
{
    // One line compares the plain advance; more lines lay the text into a very tall box with word
    // wrap and check both extents.
    const auto fits = [&](const QFont &candidate) {
        const QFontMetricsF metrics(candidate);
        if (lines <= 1)
            return metrics.horizontalAdvance(text) <= width;
        // Wrapped at words: a word wider than the width does not fit either.
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text);
        // The 0.01 tolerance absorbs floating rounding; for two lines the wrapped height may be at
        // most twice the line height.
        return bounds.width() <= width + 0.01 && bounds.height() <= metrics.height() * lines + 0.01;
    };
    QFont fitted = font;
    const double size = font.pointSizeF();
    // Steps of 5 % from full size; the 1e-9 lets a minimum such as 0.85 be reached despite
    // accumulated error: 1.0, 0.95, 0.90, 0.85.
    for (double scale = 1.0; scale >= minimumScale - 1e-9; scale -= 0.05) {
        fitted.setPointSizeF(size * scale);
        if (fits(fitted))
            return fitted;
    }
    // When no step fits, the font is returned at the minimum scale anyway, and callers elide what
    // still overflows.
    fitted.setPointSizeF(size * minimumScale);
    return fitted;
}

double rowHeight(const RowModel &row, double width)
{
    // The geometry is measured on the width inside the fill padding, the same area paintRow draws
    // in.
    const double padX = row.fill ? 2 * fillPadX : 0;
    // Whichever is taller, the left part or the big countdown column, sets the content height.
    const double content = std::max(rowGeometry(row, width - padX).leftHeight, featuredColumn(row).height);
    return content + (row.fill ? 2 * fillPadY : 0);
}

QList<PlacedText> paintRow(QPainter &painter, const QRectF &rect, const RowModel &row, const CalendarEvent &item,
                           const CalendarEntry &entry, const PaintContext &context)
{
    const WidgetColours &colours = context.colours;
    // Save and restore keep this row's opacity, pen, brush and font from reaching later drawing.
    painter.save();
    painter.setOpacity(row.opacity);
    QRectF area = rect;
    if (row.fill) {
        QPainterPath path;
        path.addRoundedRect(rect, 5, 5);
        // The fill is drawn before the area shrinks, so it covers the whole rect.
        painter.fillPath(path, *row.fill);
        area.adjust(fillPadX, fillPadY, -fillPadX, -fillPadY);
    }
    const RowGeometry geometry = rowGeometry(row, area.width());
    QList<PlacedText> drawn;

    // The big countdown column of the ownLine layout, on the right, centred
    // like the left part.
    if (row.featured) {
        const FeaturedCountdown &featured = *row.featured;
        const QColor colour = resolve(featured.paint, colours);
        if (!featured.label.isEmpty()) {
            // The timer is computed from the milliseconds between the wall clock and the target on
            // every paint, so FamilyView's one-second repaints advance it.
            const QString timer = vandrel::liveTimerText(context.wall.msecsTo(featured.target));
            const QFont labelFont = caption2(QFont::Medium);
            // The timer shrinks to at most 60 % to fit the box.
            const QFont font = fittedFont(timerFont(), timer, featuredBox, 0.6);
            const double labelHeight = lineHeight(labelFont);
            // The label and timer pair, with its 4 px overlap, is centred vertically in the area.
            const double top = area.center().y() - (labelHeight + lineHeight(font) - 4) / 2;
            const double left = area.right() - featuredBox;
            drawLine(painter, left, top, featuredBox, featured.label, labelFont, colours.secondary, Qt::AlignRight);
            // The timer starts 4 px above the label's bottom.
            drawLine(painter, left, top + labelHeight - 4, featuredBox, timer, font, colour, Qt::AlignRight);
            drawn << PlacedText{QRectF(left, top, featuredBox, labelHeight), featured.label}
                  << PlacedText{QRectF(left, top + labelHeight - 4, featuredBox, lineHeight(font)), timer};
        } else {
            const QFont font = struck(styleFont(Style::Title3, QFont::DemiBold), featured.struck);
            const double width = QFontMetricsF(font).horizontalAdvance(featured.startTime);
            // The unlabelled start time is right-aligned and vertically centred; it is not added
            // to the returned texts.
            drawLine(painter, area.right() - width, area.center().y() - lineHeight(font) / 2, width, featured.startTime,
                     font, colour, Qt::AlignRight);
        }
    }
    // This is the right edge of the text column, left of any featured column; countdown slots are
    // right-aligned against it.
    const double right = area.left() + geometry.textLeft + geometry.textWidth;

    const double x = area.left() + geometry.textLeft;
    const QFont titleFont = caption(QFont::DemiBold);
    const QFontMetricsF titleMetrics(titleFont);
    // The left part is centred when the rect is taller (for instance because of the featured
    // column), but never placed above the top.
    double y = area.top() + std::max(0.0, (area.height() - geometry.leftHeight) / 2);
    if (row.marker != RowModel::Marker::None) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolve(row.markerPaint, colours));
        // The marker is placed from the first title line's baseline.
        const double baseline = y + titleMetrics.ascent();
        // The dot is 6×6 and ends just above the baseline; the bar is 3×11 and its bottom lies 1
        // px below the baseline.
        if (row.marker == RowModel::Marker::Dot)
            painter.drawEllipse(QRectF(area.left(), baseline - 6 - titleMetrics.ascent() * 0.1, 6, 6));
        else
            painter.drawRoundedRect(QRectF(area.left() + 1.5, baseline - 10, 3, 11), 1.5, 1.5);
    }

    // The countdown box of a line: the countdown or the start time, trailing.
    const auto drawSlot = [&](double top, const QFont &font) {
        // Returns the width the slot takes, with an 8 px gap, or 0 without a countdown; it is
        // capped at the box width because drawLine elides into the box.
        const CountdownSlot &slot = row.countdown;
        if (slot.kind == CountdownSlot::Kind::None)
            return 0.0;
        QString text = countdownText(slot, item, entry.date, context.wall);
        // A slot label precedes the countdown text, joined by a space.
        if (!slot.label.isEmpty())
            text = slot.label + u' ' + text;
        const double box = row.countdownBoxWidth;
        drawLine(painter, right - box, top, box, text, struck(font, slot.struck), resolve(slot.paint, colours),
                 Qt::AlignRight);
        return std::min(box, QFontMetricsF(font).horizontalAdvance(text)) + 8;
    };

    const double textWidth = geometry.textWidth;
    // Only the single-line branch draws an Inline slot beside the title.
    if (!geometry.titleLines.isEmpty()) {
        drawn += drawTitle(painter, x, y, textWidth, row, geometry.titleLines, colours);
        y += titleMetrics.height() * double(geometry.titleLines.size());
    } else {
        double slotWidth = 0;
        // The slot's top is offset so caption2 Medium's ascent meets the title's baseline and both
        // texts share it.
        if (row.layout == RowLayout::Inline)
            slotWidth = drawSlot(y + titleMetrics.ascent() - QFontMetricsF(caption2(QFont::Medium)).ascent(),
                                 caption2(QFont::Medium));
        // Wrapping to one line at the width left of the slot yields the title line that drawTitle
        // then elides.
        const QStringList line = wrappedLines(labelledTitle(row), titleFont, textWidth - slotWidth, 1);
        drawn += drawTitle(painter, x, y, textWidth - slotWidth, row, line, colours);
        y += titleMetrics.height();
    }
    for (const TopicLine &topic : row.topics) {
        // The topic's label and a space come first; the title starts at the label's advance.
        const double used = drawLine(painter, x, y, textWidth, topic.label + u' ', caption2(),
                                     resolve(topic.labelPaint, colours));
        drawLine(painter, x + used, y, textWidth - used, topic.title, caption2(), resolve(topic.titlePaint, colours));
        y += lineHeight(caption2());
    }
    if (row.timeLine) {
        double slotWidth = 0;
        // In DetailLine layout the slot sits on the time line in the DemiBold caption, matching
        // the height rowGeometry reserved.
        if (row.layout == RowLayout::DetailLine)
            slotWidth = drawSlot(y, caption(QFont::DemiBold));
        drawLine(painter, x, y, textWidth - slotWidth, *row.timeLine, caption2(), resolve(row.timeLinePaint, colours));
        y += lineHeight(caption2());
    }
    for (const QString &detail : row.featuredDetails) {
        drawLine(painter, x, y, textWidth, detail, caption2(), resolve(row.featuredDetailPaint, colours));
        y += lineHeight(caption2());
    }
    painter.restore();
    return drawn;
}

// --- small ---

namespace {

// The card's fonts and texts, fitted to a width, and the height they take.
struct SmallCardLayout {
    QFont titleFont;
    QStringList titleLines;
    double titleHeight = 0;
    QFont timeFont = styleFont(Style::Callout);
    QFont labelFont = styleFont(Style::Caption2, QFont::Medium);
    QString timer;
    QFont countdownFont = timerFont();
    double height = 0;
};

// Every height added here mirrors a step in paintSmall, so the card centres correctly in the
// middle band.
SmallCardLayout smallCardLayout(const SmallCard &card, double width, const QDateTime &wall)
{
    SmallCardLayout layout;
    // Two lines at most, shrinking to 85 % before the text wraps further.
    layout.titleFont = fittedFont(styleFont(Style::Title2, QFont::DemiBold), card.title, width, 0.85, 2);
    // Wrapping uses the fitted font, capped at two lines; the title height follows the actual line
    // count.
    layout.titleLines = wrappedLines(card.title, layout.titleFont, width, 2);
    layout.titleHeight = lineHeight(layout.titleFont) * double(layout.titleLines.size());
    // A timer is made only when the card has a countdown label; an empty timer means no countdown
    // block in both the height and the painting.
    if (!card.countdownLabel.isEmpty()) {
        layout.timer = vandrel::liveTimerText(wall.msecsTo(card.countdownTarget));
        // The countdown shrinks to at most 75 % to fit the width.
        layout.countdownFont = fittedFont(layout.countdownFont, layout.timer, width, 0.75);
    }
    layout.height = layout.titleHeight + (card.timeText ? smallSpacing + lineHeight(layout.timeFont) : 0)
        + (layout.timer.isEmpty()
               ? 0
               : smallSpacing + 1 + lineHeight(layout.labelFont) + lineHeight(layout.countdownFont) - 4);
    return layout;
}

} // namespace

FamilyPaint paintSmall(QPainter &painter, const QRectF &area, const CalendarEntry &entry, const PaintContext &context)
{
    const WidgetColours &c = context.colours;
    const SmallModel model = smallModel(entry, context.zone);
    FamilyPaint result;
    // The date line is centred in red and shrinks to at most 70 % to fit.
    const QFont dateFont = fittedFont(styleFont(Style::Title3, QFont::DemiBold), model.date, area.width(), 0.7);
    double y = area.top();
    drawLine(painter, area.left(), y, area.width(), model.date, dateFont, c.red, Qt::AlignHCenter);
    result.placed << QRectF(area.left(), y, area.width(), lineHeight(dateFont));
    y += lineHeight(dateFont) + smallSpacing;

    const QFont nothingFont = caption();
    std::optional<SmallCardLayout> layout;
    // The card layout is computed before the bottom lines, because localLinesShown needs the
    // card's height.
    if (model.card)
        layout = smallCardLayout(*model.card, area.width(), context.wall);

    // The bottom line, from the bottom up.
    double bottom = area.bottom();
    const QFont bottomFont = caption2();
    const double bottomLine = lineHeight(bottomFont);
    if (model.bottom == SmallModel::Bottom::LocalItems) {
        const SmallHeights heights{area.height(), lineHeight(dateFont),
                                   layout ? layout->height : lineHeight(nothingFont), bottomLine};
        // Only as many local lines as the heights allow; they are drawn from the last one up, so
        // the first item ends nearest the middle.
        const qsizetype lines = localLinesShown(model, heights);
        for (qsizetype i = lines - 1; i >= 0; --i) {
            const SmallModel::Line &line = model.localItems[i];
            const QRectF rect(area.left(), bottom - bottomLine, area.width(), bottomLine);
            painter.setPen(Qt::NoPen);
            // A line without its own bar colour uses the accent.
            painter.setBrush(line.barColour.value_or(c.accent));
            painter.drawRoundedRect(QRectF(rect.left(), rect.center().y() - 5, 3, 10), 1.5, 1.5);
            // The text starts 7 px in, past the 3 px bar.
            drawLine(painter, rect.left() + 7, rect.top(), rect.width() - 7, line.text, bottomFont, c.primary);
            result.links << LinkArea{rect, vandrel::eventDeepLink(line.id)};
            result.placed << rect;
            // Between item lines the gap is smallLineSpacing; above the topmost line (i == 0) the
            // larger smallSpacing separates it from the middle.
            bottom -= bottomLine + (i > 0 ? smallLineSpacing : smallSpacing);
        }
    } else if (model.bottom != SmallModel::Bottom::None) {
        const QRectF rect(area.left(), bottom - bottomLine, area.width(), bottomLine);
        drawLine(painter, rect.left(), rect.top(), rect.width(), model.bottomText, bottomFont,
                 model.bottom == SmallModel::Bottom::Tasks ? c.orange : c.secondary, Qt::AlignHCenter);
        // The line is a link only when the model gives one.
        if (!model.bottomLink.isEmpty())
            result.links << LinkArea{rect, vandrel::eventDeepLink(model.bottomLink)};
        result.placed << rect;
        bottom -= bottomLine + smallSpacing;
    }

    // The middle band lies between the date and the topmost bottom line.
    const QRectF middle(area.left(), y, area.width(), bottom - y);
    // Without a card a centred placeholder is drawn and the function returns early, so
    // countdownShown stays false.
    if (!model.card) {
        const double top = middle.center().y() - lineHeight(nothingFont) / 2;
        drawLine(painter, middle.left(), top, middle.width(), QStringLiteral("Nothing else today"), nothingFont,
                 c.secondary, Qt::AlignHCenter);
        result.placed << QRectF(middle.left(), top, middle.width(), lineHeight(nothingFont));
        return result;
    }
    const SmallCard &card = *model.card;
    // The card is centred in the middle band and clamped to its top.
    double top = middle.top() + std::max(0.0, (middle.height() - layout->height) / 2);
    // The whole card rect becomes one link to the card's event.
    const QRectF cardRect(middle.left(), top, middle.width(), layout->height);
    for (const QString &line : layout->titleLines) {
        drawLine(painter, middle.left(), top, middle.width(), line, layout->titleFont, c.primary, Qt::AlignHCenter);
        result.texts << PlacedText{QRectF(middle.left(), top, middle.width(), lineHeight(layout->titleFont)), line};
        top += lineHeight(layout->titleFont);
    }
    if (card.timeText) {
        top += smallSpacing;
        drawLine(painter, middle.left(), top, middle.width(), *card.timeText, layout->timeFont, c.secondary,
                 Qt::AlignHCenter);
        top += lineHeight(layout->timeFont);
    }
    if (!layout->timer.isEmpty()) {
        // The same +1 and −4 that smallCardLayout counted.
        top += smallSpacing + 1;
        drawLine(painter, middle.left(), top, middle.width(), card.countdownLabel, layout->labelFont, c.secondary,
                 Qt::AlignHCenter);
        top += lineHeight(layout->labelFont) - 4;
        drawLine(painter, middle.left(), top, middle.width(), layout->timer, layout->countdownFont, c.accentText,
                 Qt::AlignHCenter);
        result.countdownShown = true;
    }
    result.links << LinkArea{cardRect, vandrel::eventDeepLink(card.id)};
    result.placed << cardRect;
    return result;
}

// --- medium ---

FamilyPaint paintMedium(QPainter &painter, const QRectF &area, const CalendarEntry &entry, const PaintContext &context)
{
    const WidgetColours &c = context.colours;
    const MediumModel model = mediumModel(entry, context.zone);
    FamilyPaint result;
    constexpr double spacing = 3;
    const QFont headingFont = styleFont(Style::Title3, QFont::DemiBold);
    double y = area.top();
    // Taking 24 px off the width keeps the heading clear of the top-right corner, where FamilyView
    // places its refresh button.
    drawLine(painter, area.left(), y, area.width() - 24, model.heading, headingFont, c.green);
    result.placed << QRectF(area.left(), y, area.width(), lineHeight(headingFont));
    // Extra 6 px below the heading before the rows.
    y += lineHeight(headingFont) + 6 + spacing;

    // Draws one full-width line, records it and moves y down past it.
    const auto text = [&](const QString &line, const QFont &font, const QColor &colour, Qt::Alignment align) {
        drawLine(painter, area.left(), y, area.width(), line, font, colour, align);
        result.placed << QRectF(area.left(), y, area.width(), lineHeight(font));
        y += lineHeight(font) + spacing;
    };
    const auto rows = [&](const QList<CalendarEvent> &items, RowLayout layout) {
        for (const CalendarEvent &item : items) {
            // Each row is measured with rowHeight at the full width before paintRow fills that
            // rect.
            const RowModel row = itemRowModel(item, layout, entry, context.mode);
            const QRectF rect(area.left(), y, area.width(), rowHeight(row, area.width()));
            result.texts += paintRow(painter, rect, row, item, entry, context);
            result.links << LinkArea{rect, vandrel::eventDeepLink(item.id)};
            result.placed << rect;
            // Live timers, durations and labelled featured countdowns all count as live.
            result.countdownShown |= row.countdown.kind == CountdownSlot::Kind::LiveTimer
                || row.countdown.kind == CountdownSlot::Kind::Duration || (row.featured && !row.featured->label.isEmpty());
            y += rect.height() + spacing;
        }
    };
    if (model.nothingToday())
        text(QStringLiteral("Nothing else today"), caption(), c.secondary, Qt::AlignLeft);
    rows(model.shown, model.layout);
    if (model.moreToday() > 0)
        text(QStringLiteral("+%1 more").arg(model.moreToday()), caption2(), c.secondary, Qt::AlignRight);
    if (!model.tomorrowShown.isEmpty()) {
        // An extra 2 px separates the tomorrow section.
        y += 2;
        text(QStringLiteral("Tomorrow"), caption2(QFont::DemiBold), c.green, Qt::AlignLeft);
        // Tomorrow's rows always use the DetailLine layout.
        rows(model.tomorrowShown, RowLayout::DetailLine);
        if (model.moreTomorrow() > 0)
            text(QStringLiteral("+%1 more tomorrow").arg(model.moreTomorrow()), caption2(), c.secondary, Qt::AlignRight);
    }
    return result;
}

// --- large ---

FamilyPaint paintLarge(QPainter &painter, const QRectF &area, const CalendarEntry &entry, const PaintContext &context)
{
    const WidgetColours &c = context.colours;
    FamilyPaint result;
    constexpr double spacing = 2;
    // Starting 12 px down matches the refresh button's top in the large family.
    double y = area.top() + 12;
    // Today's date in the widget's zone; the header matching it is drawn in red.
    const QDate today = entry.date.toTimeZone(context.zone).date();
    for (const Row &row : largeRows(entry, context.zone)) {
        QRectF placed;
        if (const auto *header = std::get_if<Row::Header>(&row.value)) {
            // Every header after the first gets 6 px, a 1 px divider at 35 % of the secondary
            // alpha, then 4 px.
            if (!header->first) {
                y += 6;
                QColor divider = c.secondary;
                divider.setAlphaF(divider.alphaF() * 0.35f);
                painter.fillRect(QRectF(area.left(), y, area.width(), 1), divider);
                y += 1 + 4;
            }
            const QFont font = styleFont(Style::Title3, QFont::DemiBold);
            const bool isToday = header->day.toTimeZone(context.zone).date() == today;
            // Only the first header is shortened, leaving room for the refresh button.
            drawLine(painter, area.left(), y, area.width() - (header->first ? 24 : 0), dayTitle(header->day, entry.date),
                     font, isToday ? c.red : c.green);
            placed = QRectF(area.left(), y, area.width(), lineHeight(font));
            y += placed.height() + 4;
        } else if (const auto *event = std::get_if<Row::Event>(&row.value)) {
            // Events here always use the Inline layout.
            const RowModel model = itemRowModel(event->item, RowLayout::Inline, entry, context.mode);
            placed = QRectF(area.left(), y, area.width(), rowHeight(model, area.width()));
            result.texts += paintRow(painter, placed, model, event->item, entry, context);
            result.links << LinkArea{placed, vandrel::eventDeepLink(event->item.id)};
            // Only the slot kinds count here, not a featured countdown.
            result.countdownShown |= model.countdown.kind == CountdownSlot::Kind::LiveTimer
                || model.countdown.kind == CountdownSlot::Kind::Duration;
            y += placed.height();
        } else if (std::holds_alternative<Row::Empty>(row.value)) {
            drawLine(painter, area.left(), y, area.width(), QStringLiteral("No events"), caption(), c.secondary);
            placed = QRectF(area.left(), y, area.width(), lineHeight(caption()));
            y += placed.height();
        } else if (const auto *more = std::get_if<Row::More>(&row.value)) {
            drawLine(painter, area.left(), y, area.width(), QStringLiteral("+%1 more").arg(more->count), caption2(),
                     c.secondary, Qt::AlignRight);
            placed = QRectF(area.left(), y, area.width(), lineHeight(caption2()));
            // The "+N more" line links to the first hidden event when one is known.
            if (more->firstHiddenID)
                result.links << LinkArea{placed, vandrel::eventDeepLink(*more->firstHiddenID)};
            y += placed.height();
        }
        result.placed << placed;
        y += spacing;
    }
    return result;
}

} // namespace tessaly
