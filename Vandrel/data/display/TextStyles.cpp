/*
 * Maps the named text styles to fonts scaled from a base font, and wraps text into a bounded
 * number of lines. Each style gives a size on a scale where body text is 13, plus a weight.
 * scaledFont multiplies the base font's point or pixel size by size / 13, so every style follows
 * the base. Calls without a base use the application font, or a default QFont when no
 * QGuiApplication exists.
 */
#include "Vandrel/data/display/TextStyles.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextLayout>

namespace vandrel {

namespace {

constexpr double bodySize = 13;

struct StyleSpec {
    double size;
    QFont::Weight weight;
};

StyleSpec specOf(TextStyle style)
{
    switch (style) {
    // Title on a 10 pt base font comes out at 10 × 22 / 13, about 16.9 pt.
    case TextStyle::Title: return {22, QFont::Normal};
    case TextStyle::Title2: return {17, QFont::Normal};
    case TextStyle::Title3: return {15, QFont::Normal};
    case TextStyle::Headline: return {13, QFont::DemiBold};
    case TextStyle::Body: return {13, QFont::Normal};
    case TextStyle::Callout: return {12, QFont::Normal};
    case TextStyle::Subheadline: return {11, QFont::Normal};
    case TextStyle::Footnote: return {10, QFont::Normal};
    case TextStyle::Caption: return {10, QFont::Normal};
    case TextStyle::Caption2: return {10, QFont::Normal};
    }
    // Reached only for a value outside the enum's listed members.
    return {bodySize, QFont::Normal};
}

QFont applicationFont()
{
    return qGuiApp ? QGuiApplication::font() : QFont();
}

} // namespace

QFont scaledFont(double size, const QFont &base, QFont::Weight weight)
{
    QFont font = base;
    const double factor = size / bodySize;
    // A font set in pixels has no point size; keep its unit.
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(1, qRound(base.pixelSize() * factor)));
    font.setWeight(weight);
    return font;
}

QFont scaledFont(double size, QFont::Weight weight)
{
    return scaledFont(size, applicationFont(), weight);
}

QFont textStyleFont(TextStyle style, const QFont &base, std::optional<QFont::Weight> weight)
{
    const StyleSpec entry = specOf(style);
    return scaledFont(entry.size, base, weight.value_or(entry.weight));
}

QFont textStyleFont(TextStyle style, std::optional<QFont::Weight> weight)
{
    return textStyleFont(style, applicationFont(), weight);
}

QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    const QFontMetricsF metrics(font);
    // Any maxLines of 1 or less, zero and negatives included, gives one elided line.
    if (maxLines <= 1)
        return {metrics.elidedText(text, Qt::ElideRight, width)};
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line width is kept at 1 px at least, even for a zero or negative `width`.
        line.setLineWidth(std::max<qreal>(1, width));
        // With maxLines − 1 lines already collected, this line is the last one allowed.
        if (lines.size() == maxLines - 1) {
            // The last line allowed takes the rest, cut with an ellipsis when too long.
            lines << metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space at which the line broke.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace vandrel
