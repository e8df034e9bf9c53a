/*
 * Splits text into at most a given number of lines with QTextLayout and ends the last line with an
 * ellipsis when text remains. ClippedText, a QLabel, uses this for its height-for-width and for
 * painting. It keeps the full text in m_text and as its accessible name. On each resize it
 * replaces QLabel's text with the clipped lines joined by newlines, and paintEvent draws those
 * lines one by one, colouring a matching lead at the start of the first.
 */
#include "Vandrel/menubar/tray/ClippedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vandrel::menubar {

namespace {

// Line and paragraph breaks from outside become spaces: the lines are ours.
QString oneParagraph(QString text)
{
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

} // namespace

QStringList clippedLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    const QString paragraph = oneParagraph(text);
    QTextLayout layout(paragraph, font);
    QTextOption option;
    // Words break at spaces; a single word wider than the line breaks between letters.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    qsizetype lastStart = 0;
    qsizetype end = 0;
    layout.beginLayout();
    // Every line gets the same width; the loop stops at maxLines and leaves the rest unlaid.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Keeps the start and end of the last line made, which the ellipsis step below needs.
        lastStart = line.textStart();
        end = line.textStart() + line.textLength();
        // trimmed drops the space where the line broke.
        lines.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        if (lines.size() == maxLines)
            break;
    }
    layout.endLayout();
    // Text after the last kept line means the lines were cut. For example, with maxLines 2 and
    // three lines' worth of words, the second line becomes everything from its start plus '…',
    // elided on the right to the width.
    if (!lines.isEmpty() && !QStringView(paragraph).mid(end).trimmed().isEmpty()) {
        // The last line takes what is left, cut to its width.
        lines.last() = QFontMetricsF(font).elidedText(paragraph.mid(lastStart).trimmed() + QChar(0x2026),
                                                      Qt::ElideRight, width);
    }
    return lines;
}

ClippedText::ClippedText(const QString &text, int maxLines, QWidget *parent)
    : QLabel(parent), m_text(text), m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    // Ignored horizontally, so the layout's width decides rather than the text's length; the
    // height follows heightForWidth.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setAccessibleName(text);
    // The full text stays until the first resize replaces it with the clipped lines.
    QLabel::setText(text);
}

void ClippedText::setLead(const QString &lead, const QColor &colour)
{
    m_lead = lead;
    m_leadColour = colour;
    // Repaints only, because the lead changes colour but not the lines.
    update();
}

QStringList ClippedText::linesAt(int contentsWidth) const
{
    // A width of at least 1 keeps the layout from a zero or negative width.
    return clippedLines(m_text, font(), std::max(1, contentsWidth), m_maxLines);
}

int ClippedText::heightOf(qsizetype lines) const
{
    const QMargins margins = contentsMargins();
    // Rounded up after multiplying, and never less than one line. For example, a line spacing of
    // 15.4 over three lines gives ceil(46.2) = 47, plus the top and bottom margins.
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * qreal(std::max<qsizetype>(1, lines))))
        + margins.top() + margins.bottom();
}

int ClippedText::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // Lays the text out at the contents width to count its lines.
    return heightOf(linesAt(width - margins.left() - margins.right()).size());
}

QSize ClippedText::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Asks for the whole text on one line, with newlines already turned to spaces.
    const int oneLine = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(oneParagraph(m_text))));
    return QSize(oneLine + margins.left() + margins.right(), heightOf(1));
}

QSize ClippedText::minimumSizeHint() const
{
    // Zero wide, so a layout may squeeze the label to any width; it then clips instead of pushing
    // the layout wider.
    return QSize(0, heightOf(1));
}

void ClippedText::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // The clipped lines become the label's text, which paintEvent splits again on newlines.
    QLabel::setText(linesAt(contentsRect().width()).join(u'\n'));
}

void ClippedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const QRectF area = contentsRect();
    const QColor colour = palette().color(foregroundRole());
    const QStringList lines = text().split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QPointF at(area.left(), area.top() + metrics.ascent() + metrics.lineSpacing() * qreal(i));
        QString rest = lines.at(i);
        // Coloured only on the first line and only while that line still begins with the lead; a
        // lead cut by wrapping is drawn in the normal colour.
        if (i == 0 && !m_lead.isEmpty() && rest.startsWith(m_lead)) {
            painter.setPen(m_leadColour);
            painter.drawText(at, m_lead);
            // The rest of the line starts where the lead's advance ends.
            at.rx() += metrics.horizontalAdvance(m_lead);
            rest = rest.mid(m_lead.size());
        }
        painter.setPen(colour);
        painter.drawText(at, rest);
    }
}

} // namespace vandrel::menubar
