/*
 * Paints and sizes the three kinds of rows of a day list model: day headings, empty-day notes and
 * event rows. Each call looks the row up in the model and reads the RowContext that the list fills
 * before painting: time, selection, colours, hover and ticker. An item row becomes a presentation
 * built from its event and topic tasks, is laid out inside the item insets, and is painted.
 * itemGeometry repeats that same layout so hit tests match what was drawn. Fonts are cached when
 * the delegate is built and change only through refreshFonts.
 */
#include "Vandrel/main/views/EventRowDelegate.h"

#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/main/views/CountdownTicker.h"

#include <QPainter>

namespace vandrel::views {

namespace {

// Item falls out of the switch, so the return below covers it and any value outside the enum.
QMarginsF insetsOf(DayListRow::Kind kind)
{
    switch (kind) {
    case DayListRow::Kind::Heading:
        return RowInsets::heading();
    case DayListRow::Kind::Empty:
        return RowInsets::empty();
    case DayListRow::Kind::Item:
        break;
    }
    return RowInsets::item();
}

// The keyboard's row: a ring just outside what the row draws.
void paintFocusRing(QPainter &painter, const QRectF &rowRect, DayListRow::Kind kind, const QColor &colour)
{
    // The row shrunk by 0.75 on each side, half the 1.5 pen width, so the stroke stays inside the
    // row.
    const QRectF inside = QRectF(rowRect).adjusted(0.75, 0.75, -0.75, -0.75);
    // The content box grown by 3 across and 1 down, then clamped to `inside`. For example, an item
    // row spanning x 0..300 has content 24..292, so the ring spans 21..295, well within
    // 0.75..299.25.
    const QRectF ring = (QRectF(rowRect) - insetsOf(kind)).adjusted(-3, -1, 3, 1).intersected(inside);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, 7, 7);
}

} // namespace

EventRowDelegate::EventRowDelegate(const EventListModel *model, const RowContext *context, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_context(context)
    , m_fonts(RowFonts::standard())
    , m_headingFont(sectionHeaderFont())
    , m_emptyFont(emptyDayFont())
{
}

// paint and sizeHint both measure with these cached fonts, so new standard fonts take effect only
// after this call.
void EventRowDelegate::refreshFonts()
{
    m_fonts = RowFonts::standard();
    m_headingFont = sectionHeaderFont();
    m_emptyFont = emptyDayFont();
}

RowPresentation EventRowDelegate::itemPresentation(int row) const
{
    const DayListRow &r = m_model->rowAt(row);
    const CalendarEvent &event = m_model->list().items[r.item];
    RowState state;
    // A row counts as selected only when a selected ID is set and equals this event's id.
    state.selected = m_context->selectedID && *m_context->selectedID == event.id;
    // Without a hover callback the row has no hover, which is 0.
    state.hover = m_context->hover ? m_context->hover(row) : 0;
    return rowPresentation(event, r.topicTasks, m_context->now, state, m_context->colours);
}

RowGeometry EventRowDelegate::itemGeometry(int row, const QRect &rect) const
{
    // Uses the same insets as paint's Item case, so hit-test geometry matches the painted row.
    return layoutRow(itemPresentation(row), QRectF(rect) - RowInsets::item(), m_fonts);
}

void EventRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const DayListRow &r = m_model->rowAt(index.row());
    const ViewColours &colours = m_context->colours;
    // The save/restore pair keeps the font, pen, brush and antialiasing set below, including those
    // set in paintFocusRing, from carrying over to the next row.
    painter->save();
    switch (r.kind) {
    case DayListRow::Kind::Heading: {
        const QRectF box = QRectF(option.rect) - RowInsets::heading();
        const QFontMetricsF metrics(m_headingFont);
        // Today is judged in the system time zone. Today's heading is red and every other heading
        // is green.
        const bool today = r.day == m_context->now.toTimeZone(systemZone()).date();
        painter->setFont(m_headingFont);
        painter->setPen(colours.text(today ? colours.red : colours.green));
        const QString text = metrics.elidedText(dayHeading(r.dayStart, m_context->now), Qt::ElideRight, box.width());
        // The baseline sits padding plus ascent below the box top. The 1-pixel rule sits a full
        // text height plus headingRuleGap below the padding, which is the same sum sizeHint uses.
        painter->drawText(QPointF(box.left(), box.top() + headingTopPadding + metrics.ascent()), text);
        const qreal ruleTop = box.top() + headingTopPadding + metrics.height() + headingRuleGap;
        painter->fillRect(QRectF(box.left(), ruleTop, box.width(), 1), withOpacity(colours.secondary, 0.35));
        break;
    }
    case DayListRow::Kind::Empty: {
        const QRectF box = QRectF(option.rect) - RowInsets::empty();
        const QFontMetricsF metrics(m_emptyFont);
        painter->setFont(m_emptyFont);
        painter->setPen(colours.secondary);
        // Centres the text vertically: the top gap is half of what the box height leaves after the
        // text height, and the ascent is then added to reach the baseline.
        painter->drawText(QPointF(box.left(), box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent()),
                          metrics.elidedText(r.text, Qt::ElideRight, box.width()));
        break;
    }
    case DayListRow::Kind::Item: {
        const RowPresentation presentation = itemPresentation(index.row());
        paintRow(*painter, presentation, layoutRow(presentation, QRectF(option.rect) - RowInsets::item(), m_fonts),
                 m_fonts);
        // Each painted item row reports to the ticker, when one is set, the value rowNextChange
        // gives for its event at the context's time.
        if (m_context->ticker)
            m_context->ticker->note(rowNextChange(m_model->list().items[r.item], m_context->now));
        break;
    }
    }
    // The focus ring is drawn after the row's content, so it lies on top of it.
    if (option.state.testFlag(QStyle::State_HasFocus))
        paintFocusRing(*painter, option.rect, r.kind, colours.focusRing);
    painter->restore();
}

QSize EventRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const DayListRow &r = m_model->rowAt(index.row());
    qreal height = 0;
    switch (r.kind) {
    case DayListRow::Kind::Heading:
        // Mirrors the heading layout in paint: 12 of padding, the font height, a gap of 4 and 1
        // for the rule. A font height of 16 gives 33.
        height = headingTopPadding + QFontMetricsF(m_headingFont).height() + headingRuleGap + 1;
        break;
    case DayListRow::Kind::Empty:
        // The extra 4 matches the 2 + 2 vertical insets of RowInsets::empty.
        height = QFontMetricsF(m_emptyFont).height() + 4;
        break;
    case DayListRow::Kind::Item: {
        const CalendarEvent &event = m_model->list().items[r.item];
        // The extra 4 matches the 2 + 2 vertical insets of RowInsets::item.
        height = rowHeight(rowShape(event, int(r.topicTasks.size()), m_context->now), m_fonts) + 4;
        break;
    }
    }
    // The height is rounded up and never drops below 18. For example, 33.2 becomes 34, while 10
    // becomes 18.
    return QSize(option.rect.width(), std::max(minimumRowHeight, int(std::ceil(height))));
}

} // namespace vandrel::views
