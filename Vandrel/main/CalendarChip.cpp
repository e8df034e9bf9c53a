/*
 * Draws one calendar's chip and turns its clicks into a request, leaving the change itself to
 * whoever listens. The constructor and later rebuilds both pass through setChip(), which stores
 * the chip and its shown state, mirrors that state into the checked state, text, tool tip and
 * accessible texts, and asks for a new layout and paint. sizeHint() and paintEvent() share the
 * padding, bar and gap constants, so the space asked for is the space the drawing uses.
 */
#include "Vandrel/main/CalendarChip.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/FocusRing.h"
#include "platform/PlainText.h"
#include "Vandrel/main/MainStyles.h"
#include "Vandrel/main/MainWindowTexts.h"

#include <QPainter>
#include <QPainterPath>

namespace vandrel {

namespace {

// Shared by sizeHint() and paintEvent(); with a name 60 wide in a font 15 high, the chip asks for
// 8+3+5+60+8 = 84 by 3+max(11,15)+3 = 21.
constexpr int paddingX = 8;
constexpr int paddingY = 3;
constexpr int barWidth = 3;
constexpr int barHeight = 11;
constexpr int gap = 5;

} // namespace

CalendarChip::CalendarChip(Chip chip, bool shown, QWidget *parent) : QAbstractButton(parent)
{
    setFont(mainstyle::caption());
    // Checked while shown: assistive technology states it, and tells of each
    // change, as of a check box's.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // m_shown still holds the state from before the click, because the toggle of the checked state
    // does not touch it; listeners get the pre-click state.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT toggleRequested(m_chip, m_shown); });
    setChip(std::move(chip), shown);
}

void CalendarChip::setChip(Chip chip, bool shown)
{
    m_chip = std::move(chip);
    m_shown = shown;
    setChecked(shown);
    platform::plain::setText(this, m_chip.name);
    platform::plain::setToolTip(this, mainwindow::chipHelpText(m_chip.name, m_shown));
    // Set only when they change: each setting is told to assistive technology.
    if (accessibleName() != m_chip.name)
        setAccessibleName(m_chip.name);
    if (const QString value = mainwindow::chipAccessibleValue(m_shown); accessibleDescription() != value)
        setAccessibleDescription(value);
    updateGeometry();
    update();
}

QColor CalendarChip::barColour() const
{
    // A chip whose hex colour is absent or does not parse falls back to the palette's Highlight.
    return colourFromHex(m_chip.colourHex).value_or(palette().color(QPalette::Highlight));
}

QSize CalendarChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = paddingX + barWidth + gap + metrics.horizontalAdvance(m_chip.name) + paddingX;
    const int height = paddingY + std::max(barHeight, metrics.height()) + paddingY;
    return QSize(width, height);
}

void CalendarChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double opacity = m_shown ? shownOpacity : hiddenOpacity;

    // The half-pixel inset puts the 1-pixel focus ring on pixel centres; a radius of half the
    // height rounds the ends fully.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = palette().color(QPalette::WindowText);
    // The fill's alpha is scaled by the chip's opacity too: 0.08 when shown, 0.03 × 0.45 = 0.0135
    // when hidden.
    fill.setAlphaF(float((m_shown ? shownFill : hiddenFill) * opacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    const QRectF bar(paddingX, (height() - barHeight) / 2.0, barWidth, barHeight);
    painter.setOpacity(opacity);
    painter.setBrush(barColour());
    painter.drawRoundedRect(bar, 1.5, 1.5);

    // The name of a hidden calendar is faint, but still read: its colour
    // carries the faintness, not the painter.
    painter.setOpacity(1.0);
    QColor name = palette().color(QPalette::WindowText);
    name.setAlphaF(float(opacity));
    // The pen is made readable against the fill as it appears over the window colour, since the
    // fill itself is translucent.
    painter.setPen(readableOn(name, seenOver(fill, palette().color(QPalette::Window))));
    // Text starts after the bar and gap and ends at the right padding; a name that does not fit is
    // elided at the right.
    const QRect textRect(paddingX + barWidth + gap, 0, width() - paddingX - barWidth - gap - paddingX + 1, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(m_chip.name, Qt::ElideRight, textRect.width()));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(focusRingColour(palette(), palette().color(QPalette::Window)), 1));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    }
}

} // namespace vandrel
