/*
 * Draws and drives one week of the calendar, and turns between weeks. A WeekPage keeps the
 * WeekLayout built from its events and computes the geometry used for painting, hit tests and the
 * keyboard. Two child areas paint that geometry: the top area shows the day headers, period bars,
 * all-day chips and "+n" counts, and the grid area, inside a vertical QScrollArea, shows the hour
 * lines, timed blocks and now line. A click or right click in an area asks the page what lies at
 * the point; the page then emits itemSelected or builds a menu. parts() flattens every drawn item
 * into one keyboard order, with m_current an index into it that relayout re-finds by event id.
 * WeekCalendarView holds events, actions and selection, and builds a fresh page for each week it
 * turns to.
 */
#include "Vandrel/main/views/WeekCalendarView.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/FocusRing.h"
#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/main/views/CalendarShared.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel::views {

namespace {

// Header geometry in pixels: the day name sits headerTopPadding below the top, with the
// dayNumberFrame-sized day-number circle under it; headerHeight() adds these up, so it must change
// with the painting.
constexpr qreal headerTopPadding = 10;
constexpr qreal headerBottomPadding = 6;
constexpr qreal dayNumberFrame = 20;
// Inner padding of bar and chip labels; chipLines caps how many wrapped lines one all-day chip
// takes, in both painting and chipRects, so drawn text and hit areas keep the same height.
constexpr qreal chipPadX = 3;
constexpr qreal chipPadY = 1;
constexpr int chipLines = 4;

QFont barFont()
{
    // Also the font chipRects measures chip heights with; painting and measuring must keep using
    // this same font.
    return scaledFont(9, QFont::Medium);
}

QFont blockTitleFont()
{
    return scaledFont(9, QFont::DemiBold);
}

QFont blockTimeFont()
{
    return scaledFont(8);
}

// The frame of the selected item, as a selected row has it.
void drawSelection(QPainter &p, const QRectF &rect, qreal radius, const ViewColours &colours)
{
    // save/restore hands the caller back its pen and brush unchanged.
    p.save();
    p.setPen(QPen(withOpacity(colours.primary, 0.6), 2));
    p.setBrush(Qt::NoBrush);
    // Inset by one pixel so the 2-pixel pen stays inside the item's rectangle.
    p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    p.restore();
}

void drawLines(QPainter &p, const QStringList &lines, const QFont &font, QPointF topLeft)
{
    const QFontMetricsF m(font);
    p.setFont(font);
    for (const QString &line : lines) {
        // Each line's baseline lies one ascent below its top, and the next line starts one full
        // font height lower; topLeft is a copy, so moving it leaves the caller's point alone.
        p.drawText(QPointF(topLeft.x(), topLeft.y() + m.ascent()), line);
        topLeft.ry() += m.height();
    }
}

} // namespace

// One area of a week page: a click selects the item under it, a right click
// opens the menu of that item or, off any item, of the day.
class WeekPageArea : public QWidget
{
public:
    // The grid area is later reparented by the scroll area, but m_page keeps pointing at the page
    // for every lookup.
    explicit WeekPageArea(WeekPage *page) : QWidget(page), m_page(page) {}

protected:
    virtual std::optional<CalendarEvent> itemAt(const QPointF &pos) const = 0;
    virtual std::optional<QDate> dayAt(const QPointF &pos) const = 0;

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only a left-button release over an item selects; a release on empty space emits nothing.
        if (event->button() == Qt::LeftButton) {
            if (const auto item = itemAt(event->position()))
                emit m_page->itemSelected(*item);
        }
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        const auto item = itemAt(event->pos());
        // An item under the pointer wins, and then no day is passed; the day is asked for only off
        // every item.
        popUpMenu(m_page->menuFor(item, item ? std::nullopt : dayAt(event->pos()), this), event->globalPos());
    }

    // The keyboard's ring, when its part lies in this area.
    void paintFocusRing(QPainter &p, bool grid, const QDateTime &now, const ViewColours &colours) const
    {
        // currentPart indexes parts(), which is recomputed here on every paint.
        const int current = m_page->currentPart();
        if (!m_page->hasFocus() || current < 0)
            return;
        const QList<WeekPart> parts = m_page->parts();
        // Inside the item, in a colour that stands out from its fill.
        if (current < parts.size() && parts[current].inGrid == grid)
            drawFocusRing(p, parts[current].rect, 3, m_page->palette(), shownItemFill(parts[current].event, now, colours));
    }

    WeekPage *m_page;
};

// Header row, period bars and the all-day row.
class WeekTopArea : public WeekPageArea
{
public:
    explicit WeekTopArea(WeekPage *page) : WeekPageArea(page) {}

    QSize sizeHint() const override
    {
        // Height of the tallest column below allDayTop: the bottom of its last chip, or of its
        // "+n" line when some chips are hidden.
        qreal allDay = 0;
        for (int c = 0; c < 7; ++c) {
            const QList<QRectF> chips = m_page->chipRects(c);
            qreal bottom = chips.isEmpty() ? 0 : chips.last().bottom() - m_page->allDayTop();
            if (m_page->layout().allDay[c].more > 0)
                bottom = m_page->plusRect(c).bottom() - m_page->allDayTop();
            allDay = std::max(allDay, bottom);
        }
        const qreal label = QFontMetricsF(scaledFont(9)).height();
        // At least one line for the "all day" label plus 2 pixels; e.g. allDayTop 50 and a tallest
        // column of 30 give ceil(82) = 82. resizeEvent and relayout fix the area to this height.
        return QSize(400, int(std::ceil(m_page->allDayTop() + std::max(allDay, label) + 2)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ViewColours colours = ViewColours::from(palette());
        const QDateTime now = m_page->m_clock();
        const WeekLayout &layout = m_page->layout();
        const qreal areaWidth = m_page->areaWidth();
        // The column width comes from the page's areaWidth, not this area's own width, so header
        // columns line up with the grid beside its scroll bar.
        const qreal column = weekColumnWidth(areaWidth);
        const QDate today = LocalDays().dateOf(now);

        const QFont dayName = textStyleFont(TextStyle::Caption2);
        const QFont dayNumber = textStyleFont(TextStyle::Footnote);
        QFont todayNumber = dayNumber;
        todayNumber.setBold(true);
        const QFontMetricsF nameMetrics(dayName);
        for (int c = 0; c < 7; ++c) {
            const QDate day = layout.days[c];
            const qreal x = week::gutter + c * column;
            p.setFont(dayName);
            p.setPen(colours.secondary);
            p.drawText(QRectF(x, headerTopPadding, column, nameMetrics.height()), Qt::AlignCenter,
                       QLocale().dayName(day.dayOfWeek(), QLocale::ShortFormat));
            // The day-number circle is centred in the column directly under the day name.
            const QRectF frame(x + column / 2 - dayNumberFrame / 2, headerTopPadding + nameMetrics.height(),
                               dayNumberFrame, dayNumberFrame);
            // Only today's number gets the red disc and a bold face, in todayNumberColour so it
            // reads on the red.
            if (day == today) {
                p.setPen(Qt::NoPen);
                p.setBrush(colours.red);
                p.drawEllipse(frame);
            }
            p.setFont(day == today ? todayNumber : dayNumber);
            p.setPen(day == today ? todayNumberColour(colours) : colours.primary);
            p.drawText(frame, Qt::AlignCenter, QString::number(day.day()));
        }

        const QFont bar = barFont();
        const qreal barsTop = m_page->headerHeight();
        for (const PeriodBar &b : layout.bars) {
            // weekBarRect gives the bar relative to the bar area, which starts right under the
            // header.
            const QRectF r = weekBarRect(b, areaWidth).translated(0, barsTop);
            p.setPen(Qt::NoPen);
            p.setBrush(itemFillColour(b.event, now, colours));
            p.drawRoundedRect(r, 3, 3);
            p.setPen(itemLabelColour(b.event, now, colours));
            p.setFont(bar);
            p.drawText(r.adjusted(chipPadX, 0, -chipPadX, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(bar).elidedText(weekItemLabel(b.event), Qt::ElideRight, r.width() - 2 * chipPadX));
            if (b.event.id == m_page->m_selectedID)
                drawSelection(p, r, 3, colours);
        }

        const qreal allDayTop = m_page->allDayTop();
        p.setFont(scaledFont(9));
        p.setPen(colours.secondary);
        p.drawText(QRectF(0, allDayTop, 32, QFontMetricsF(scaledFont(9)).height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("all day"));
        for (int c = 0; c < 7; ++c) {
            const AllDayCell &cell = layout.allDay[c];
            const QList<QRectF> rects = m_page->chipRects(c);
            // rects comes from chipRects for the same column, one rect per chip in chip order, so
            // rects[i] frames chips[i].
            for (int i = 0; i < cell.chips.size(); ++i) {
                p.setPen(Qt::NoPen);
                p.setBrush(itemFillColour(cell.chips[i], now, colours));
                p.drawRoundedRect(rects[i], 3, 3);
                p.setPen(itemLabelColour(cell.chips[i], now, colours));
                drawLines(p, wrappedLines(weekItemLabel(cell.chips[i]), bar, rects[i].width() - 2 * chipPadX, chipLines), bar,
                          rects[i].topLeft() + QPointF(chipPadX, chipPadY));
                if (cell.chips[i].id == m_page->m_selectedID)
                    drawSelection(p, rects[i], 3, colours);
            }
            if (cell.more > 0) {
                p.setFont(textStyleFont(TextStyle::Caption2));
                p.setPen(colours.secondary);
                p.drawText(m_page->plusRect(c), Qt::AlignCenter, QStringLiteral("+%1").arg(cell.more));
            }
        }
        paintFocusRing(p, false, now, colours);
    }

    std::optional<CalendarEvent> itemAt(const QPointF &pos) const override { return m_page->topItemAt(pos); }
    std::optional<QDate> dayAt(const QPointF &pos) const override { return m_page->headerDayAt(pos); }
};

// The hours, the blocks and the current-time line.
class WeekGridArea : public WeekPageArea
{
public:
    explicit WeekGridArea(WeekPage *page) : WeekPageArea(page) {}

    QSize sizeHint() const override { return QSize(400, int(std::ceil(m_page->layout().gridHeight()))); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ViewColours colours = ViewColours::from(palette());
        const QDateTime now = m_page->m_clock();
        const WeekLayout &layout = m_page->layout();
        const qreal top = m_page->gridTop();
        // Because the scroll area resizes its widget, this is the viewport's width; the bars use
        // areaWidth, which is meant to match it.
        const qreal column = weekColumnWidth(width());
        const QFont label = textStyleFont(TextStyle::Caption2);
        const QDate today = LocalDays().dateOf(now);

        // lastHour gets its line but no label, closing the bottom of the grid.
        for (int h = layout.firstHour; h <= layout.lastHour; ++h) {
            const qreal y = top + week::hourHeight * (h - layout.firstHour);
            p.fillRect(QRectF(week::gutter, y, width() - week::gutter, 0.5), withOpacity(colours.secondary, 0.2));
            if (h == layout.lastHour)
                continue;
            p.setFont(label);
            p.setPen(colours.secondary);
            // h % 24 lets hours past midnight be labelled: h = 25 gives today's start plus one
            // hour, and only the hour is shown.
            const QDateTime hour = today.startOfDay(systemZone()).addSecs(qint64(h % 24) * 3600);
            // The label's 12-pixel box is centred on the hour line.
            p.drawText(QRectF(0, y - 6, 30, 12), Qt::AlignRight | Qt::AlignVCenter, narrowHour(hour));
        }

        const QFont title = blockTitleFont();
        const QFont time = blockTimeFont();
        for (const WeekSlot &slot : layout.blocks) {
            const QRectF r = weekBlockRect(slot, width()).translated(0, top);
            p.setPen(Qt::NoPen);
            p.setBrush(itemFillColour(slot.event, now, colours));
            p.drawRoundedRect(r, 4, 4);
            p.save();
            // Clipping keeps wrapped title and time text from spilling out of short blocks; it is
            // undone before the selection frame, which draws at the block's edge.
            p.setClipRect(r);
            const QColor text = itemLabelColour(slot.event, now, colours);
            p.setPen(text);
            const QStringList lines = wrappedLines(weekItemLabel(slot.event), title, r.width() - 4,
                                              weekBlockTitleLines(slot.height));
            drawLines(p, lines, title, r.topLeft() + QPointF(2, 1));
            if (weekBlockShowsTime(slot.height)) {
                // The time is drawn at 85% of the label colour's opacity, then corrected for
                // contrast against the fill the block shows.
                p.setPen(colours.text(withOpacity(text, 0.85), shownItemFill(slot.event, now, colours)));
                drawLines(p, {narrowTime(slot.event.start)}, time,
                          r.topLeft() + QPointF(2, 1 + lines.size() * QFontMetricsF(title).height()));
            }
            p.restore();
            if (slot.event.id == m_page->m_selectedID)
                drawSelection(p, r, 4, colours);
        }
        // Only when now falls on this week does the layout give a column; the 2-pixel red line
        // spans just that day's column.
        if (layout.nowColumn)
            p.fillRect(QRectF(week::gutter + *layout.nowColumn * column, top + layout.nowY, column, 2), colours.red);
        paintFocusRing(p, true, now, colours);
    }

    std::optional<CalendarEvent> itemAt(const QPointF &pos) const override { return m_page->gridItemAt(pos); }
    std::optional<QDate> dayAt(const QPointF &pos) const override { return m_page->gridDayAt(pos); }
};

WeekPage::WeekPage(QDate weekStart, Clock clock, QWidget *parent)
    : QWidget(parent), m_weekStart(weekStart), m_clock(std::move(clock))
{
    // Before anything asks for this page's interface.
    installPartsAccessibility();
    // A layout with no events exists from the start, so geometry and parts() work before setEvents
    // is first called.
    m_layout = weekLayout({}, m_weekStart, m_clock());
    m_top = new WeekTopArea(this);
    m_grid = new WeekGridArea(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_grid);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is always shown because areaWidth subtracts its width; with an on-demand bar the top
    // area's columns would drift from the grid's.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The page is the keyboard's stop, not its scroll area.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Week of ") + weekdayMonthDay(m_weekStart));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_top);
    // The top area keeps its fixed height and the hours take all the rest.
    layout->addWidget(m_scroll, 1);
}

void WeekPage::setEvents(const QList<CalendarEvent> &events)
{
    m_events = events;
    // relayout rebuilds the layout and keeps the keyboard on its item by id.
    relayout();
}

void WeekPage::setSelectedID(const std::optional<QString> &id)
{
    m_selectedID = id;
    m_top->update();
    m_grid->update();
    // The reveal stays pending when the item has no block here or the page is not yet shown;
    // showEvent and resizeEvent retry it.
    m_revealPending = id && !scrollToItem(*id);
    // The keyboard goes where the selection goes (a click, a save, a link).
    const QList<WeekPart> all = parts();
    // The first part with the id wins, so an item with several parts takes the keyboard to its
    // earliest one; with no match the keyboard stays where it was.
    const auto selected = std::find_if(all.cbegin(), all.cend(), [&](const WeekPart &part) { return part.event.id == id; });
    if (id && selected != all.cend())
        setCurrent(int(selected - all.cbegin()));
}

bool WeekPage::scrollToItem(const QString &id)
{
    // Only the first block of the item is scrolled to; bars and chips sit above the scroll area
    // and never need it.
    const auto it = std::find_if(m_layout.blocks.cbegin(), m_layout.blocks.cend(),
                                 [&](const WeekSlot &slot) { return slot.event.id == id; });
    // Before the page is shown the grid's place in it is unknown.
    if (it == m_layout.blocks.cend() || !isVisible())
        return false;
    // A relayout's new grid height reaches the scroll bar only with the next
    // layout pass; the block may lie in the hours it adds.
    m_grid->resize(m_grid->width(), std::max(m_grid->minimumHeight(), m_scroll->viewport()->height()));
    // The rect is shifted by gridTop into the grid area's coordinates, which ensureVisible scrolls
    // by.
    showBlock(weekBlockRect(*it, m_grid->width()).translated(0, gridTop()));
    return true;
}

void WeekPage::showBlock(const QRectF &block)
{
    // The vertical margin around the block's centre is half its height plus 8, capped at half the
    // viewport. A 60-pixel block in a 400-pixel viewport gets margin 38: the block and 8 pixels on
    // each side. A 600-pixel block gets 200, as much as fits around its centre.
    const int margin = int(std::min<qreal>(block.height() / 2 + 8, m_scroll->viewport()->height() / 2.0));
    m_scroll->ensureVisible(int(block.center().x()), int(block.center().y()), 0, margin);
}

qreal WeekPage::areaWidth() const
{
    // The grid's width beside its scroll bar, known before the layout runs.
    return width() - m_scroll->verticalScrollBar()->sizeHint().width();
}

void WeekPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Chips wrap to the new column width, so the top area's height is measured again.
    m_top->setFixedHeight(m_top->sizeHint().height());
    revealLater();
}

void WeekPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    revealLater();
}

void WeekPage::revealLater()
{
    // Nothing to do unless an earlier scrollToItem failed for a selection that is still set.
    if (!m_revealPending || !m_selectedID)
        return;
    // The scroll area lays its grid out once it has its own size.
    QTimer::singleShot(0, this, [this] {
        // The checks run again when the timer fires, since the selection may have changed or been
        // revealed meanwhile; the page as context object drops the call if the page is gone.
        if (m_revealPending && m_selectedID && scrollToItem(*m_selectedID))
            m_revealPending = false;
    });
}

void WeekPage::relayout()
{
    const QList<WeekPart> before = parts();
    // The id, not the index, is kept: the new layout can order and count its parts differently.
    const std::optional<QString> currentID =
        m_current >= 0 && m_current < before.size() ? std::optional<QString>(before[m_current].event.id) : std::nullopt;
    m_layout = weekLayout(m_events, m_weekStart, m_clock());
    // The keyboard stays on its item where the new items still hold it.
    const QList<WeekPart> after = parts();
    m_current = -1;
    for (int i = 0; currentID && i < after.size(); ++i) {
        if (after[i].event.id == *currentID) {
            m_current = i;
            break;
        }
    }
    // The minimum height makes the scroll range cover every hour of the new layout.
    m_grid->setMinimumHeight(int(std::ceil(m_layout.gridHeight())));
    m_top->setFixedHeight(m_top->sizeHint().height());
    update();
    m_top->update();
    m_grid->update();
}

QList<WeekPart> WeekPage::parts() const
{
    QList<WeekPart> parts;
    const qreal width = areaWidth();
    // A bar covers columns startCol up to but excluding endCol; value() yields an invalid date for
    // a column the layout does not have.
    for (const PeriodBar &bar : m_layout.bars)
        parts.append({bar.event, false, weekBarRect(bar, width).translated(0, headerHeight()),
                      m_layout.days.value(bar.startCol), m_layout.days.value(bar.endCol - 1)});
    // Within each day, its chips come first, then its blocks.
    for (int c = 0; c < 7 && c < m_layout.allDay.size(); ++c) {
        const QDate day = m_layout.days.value(c);
        const QList<QRectF> chips = chipRects(c);
        for (int i = 0; i < chips.size(); ++i)
            parts.append({m_layout.allDay[c].chips[i], false, chips[i], day, day});
        QList<WeekSlot> blocks;
        for (const WeekSlot &slot : m_layout.blocks) {
            if (slot.column == c)
                blocks.append(slot);
        }
        // Blocks read from the top; blocks starting at the same y go by lane, and stable_sort
        // keeps layout order for full ties.
        std::stable_sort(blocks.begin(), blocks.end(), [](const WeekSlot &a, const WeekSlot &b) {
            return a.y != b.y ? a.y < b.y : a.lane < b.lane;
        });
        for (const WeekSlot &slot : blocks)
            parts.append({slot.event, true, weekBlockRect(slot, m_grid->width()).translated(0, gridTop()), day, day});
    }
    return parts;
}

QWidget *WeekPage::areaOf(const WeekPart &part) const
{
    return part.inGrid ? m_grid : m_top;
}

QString WeekPage::partName(int index) const
{
    const WeekPart part = parts().at(index);
    return itemAccessibleName(part.event, daysAccessibleText(part.firstDay, part.lastDay));
}

bool WeekPage::partShowing(int index) const
{
    // Asked of the area it is drawn in: the page's own region leaves out
    // the scroll area over the hours.
    const WeekPart part = parts().at(index);
    const QWidget *area = areaOf(part);
    return area->isVisible() && area->visibleRegion().intersects(part.rect.toAlignedRect());
}

std::optional<bool> WeekPage::partDone(int index) const
{
    const CalendarEvent event = parts().at(index).event;
    // Only tasks report done or not done; other items give no state.
    return event.isTask() ? std::optional<bool>(event.isCompleted()) : std::nullopt;
}

QRect WeekPage::partRect(int index) const
{
    const WeekPart part = parts().at(index);
    // Mapping the area's origin into the page passes through the scroll area, so grid parts move
    // with scrolling.
    return part.rect.translated(areaOf(part)->mapTo(this, QPoint(0, 0))).toAlignedRect();
}

bool WeekPage::partSelected(int index) const
{
    // A nullopt selection matches no part.
    return parts().at(index).event.id == m_selectedID;
}

void WeekPage::pressPart(int index)
{
    emit itemSelected(parts().at(index).event);
}

void WeekPage::setCurrent(int index)
{
    placeCurrent(index);
    // Assistive technology hears of the move only while the page has the keyboard.
    if (hasFocus())
        notifyPartFocus(this, index);
}

void WeekPage::placeCurrent(int index)
{
    m_current = index;
    m_top->update();
    m_grid->update();
    const QList<WeekPart> all = parts();
    // Only grid parts are scrolled to, and only once the page is shown and its sizes are real.
    if (isVisible() && index >= 0 && index < all.size() && all[index].inGrid)
        showBlock(all[index].rect);
    // Makes Qt query inputMethodQuery again, so the cursor rectangle follows the part.
    updateMicroFocus();
}

QVariant WeekPage::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The keyboard's spot, where the Menu key opens the item's menu.
    if (query == Qt::ImCursorRectangle && m_current >= 0 && m_current < partCount())
        return partRect(m_current);
    return QWidget::inputMethodQuery(query);
}

void WeekPage::contextMenuEvent(QContextMenuEvent *event)
{
    // Only the keyboard's menus get here; the areas take the pointer's. The
    // keyboard's item's menu, at the item.
    if (m_current < 0 || m_current >= partCount())
        return;
    // The menu opens at the centre of the part, mapped from page to global coordinates.
    const QPoint at = partRect(m_current).center();
    popUpMenu(menuFor(parts().at(m_current).event, std::nullopt, this), mapToGlobal(at));
    event->accept();
}

void WeekPage::keyPressEvent(QKeyEvent *event)
{
    const int count = partCount();
    const bool back = event->key() == Qt::Key_Up || event->key() == Qt::Key_Left;
    const bool on = event->key() == Qt::Key_Down || event->key() == Qt::Key_Right;
    if ((back || on) && count > 0) {
        // Up and Left step back, Down and Right forward, with no wrap: 5 parts at index 4 stay at
        // 4 on Down. With no current part, either direction lands on the first.
        setCurrent(m_current < 0 ? 0 : std::clamp(m_current + (on ? 1 : -1), 0, count - 1));
        return;
    }
    // Return and Enter act as a click on the keyboard's part.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_current >= 0 && m_current < count) {
        pressPart(m_current);
        return;
    }
    // Keys that open the menu by keyboard are handled there, leading to contextMenuEvent.
    if (openMenuByKey(this, event))
        return;
    QWidget::keyPressEvent(event);
}

void WeekPage::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    const QList<WeekPart> all = parts();
    // A valid current part from before is kept; focus only sets one when there is none.
    if (m_current < 0 || m_current >= all.size()) {
        // Arriving, the keyboard starts on the selected item, else the first.
        m_current = all.isEmpty() ? -1 : 0;
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].event.id == m_selectedID) {
                m_current = i;
                break;
            }
        }
    }
    placeCurrent(m_current);
    // The announcement goes through the arrival helper, which reads m_current through the getter
    // when it announces.
    notifyPartFocusOnArrival(this, [this] { return m_current; });
}

void WeekPage::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_top->update();
    m_grid->update();
}

qreal WeekPage::headerHeight() const
{
    // Sum of the header's rows: top padding, the day-name line, the number circle and bottom
    // padding.
    return headerTopPadding + QFontMetricsF(textStyleFont(TextStyle::Caption2)).height() + dayNumberFrame
        + headerBottomPadding;
}

qreal WeekPage::allDayTop() const
{
    // The 2-pixel gap below the bars is added only when there are bars.
    return headerHeight() + (m_layout.bars.isEmpty() ? 0 : m_layout.barAreaHeight() + 2);
}

QList<QRectF> WeekPage::chipRects(int column) const
{
    // The top area is as wide as the grid's viewport, so columns line up.
    const qreal width = areaWidth();
    const qreal col = weekColumnWidth(width);
    const QFont font = barFont();
    const qreal lineHeight = QFontMetricsF(font).height();
    QList<QRectF> rects;
    qreal y = allDayTop();
    // column must be a valid index of allDay, since it is indexed without a check.
    for (const CalendarEvent &chip : m_layout.allDay[column].chips) {
        const qreal chipWidth = col - 2;
        const int lines = int(wrappedLines(weekItemLabel(chip), font, chipWidth - 2 * chipPadX, chipLines).size());
        // Each chip is the column less one pixel per side, with at least one line: with 12-pixel
        // lines, a label wrapping to 2 lines makes a 26-pixel chip.
        const QRectF r(week::gutter + column * col + 1, y, chipWidth, std::max(1, lines) * lineHeight + 2 * chipPadY);
        rects.append(r);
        // The next chip starts 2 pixels below this one.
        y = r.bottom() + 2;
    }
    return rects;
}

QRectF WeekPage::plusRect(int column) const
{
    const QList<QRectF> chips = chipRects(column);
    const qreal col = weekColumnWidth(areaWidth());
    // The "+n" line sits 2 pixels below the last chip, or at the row's top when the column shows
    // no chips.
    const qreal top = chips.isEmpty() ? allDayTop() : chips.last().bottom() + 2;
    return QRectF(week::gutter + column * col, top, col, QFontMetricsF(textStyleFont(TextStyle::Caption2)).height());
}

std::optional<CalendarEvent> WeekPage::topItemAt(const QPointF &pos) const
{
    const qreal width = areaWidth();
    // Bars are tested before chips.
    for (const PeriodBar &bar : m_layout.bars) {
        if (weekBarRect(bar, width).translated(0, headerHeight()).contains(pos))
            return bar.event;
    }
    for (int c = 0; c < 7; ++c) {
        const QList<QRectF> rects = chipRects(c);
        for (int i = 0; i < rects.size(); ++i) {
            if (rects[i].contains(pos))
                return m_layout.allDay[c].chips[i];
        }
    }
    return std::nullopt;
}

std::optional<QDate> WeekPage::headerDayAt(const QPointF &pos) const
{
    // Only the header rows right of the gutter name a day; bars and chips lie below.
    if (pos.y() > headerHeight() || pos.x() < week::gutter)
        return std::nullopt;
    const int c = int((pos.x() - week::gutter) / weekColumnWidth(areaWidth()));
    // Truncating the column can give 7 or more for points right of the last column, so those give
    // no day.
    return c >= 0 && c < 7 ? std::optional<QDate>(m_layout.days[c]) : std::nullopt;
}

std::optional<CalendarEvent> WeekPage::gridItemAt(const QPointF &pos) const
{
    // Later blocks are drawn above earlier ones, so they are hit first.
    for (auto it = m_layout.blocks.crbegin(); it != m_layout.blocks.crend(); ++it) {
        if (weekBlockRect(*it, m_grid->width()).translated(0, gridTop()).contains(pos))
            return it->event;
    }
    return std::nullopt;
}

std::optional<QDate> WeekPage::gridDayAt(const QPointF &pos) const
{
    const qreal y = pos.y() - gridTop();
    // Points above the first hour, below the last or in the hour-label gutter name no day.
    if (pos.x() < week::gutter || y < 0 || y > week::hourHeight * (m_layout.lastHour - m_layout.firstHour))
        return std::nullopt;
    const int c = int((pos.x() - week::gutter) / weekColumnWidth(m_grid->width()));
    return c >= 0 && c < 7 ? std::optional<QDate>(m_layout.days[c]) : std::nullopt;
}

QMenu *WeekPage::menuFor(const std::optional<CalendarEvent> &item, const std::optional<QDate> &day, QWidget *parent)
{
    // Without actions no menu is made at all.
    if (!m_actions)
        return nullptr;
    if (item)
        return makeItemMenu(*m_actions, *item, parent);
    // The day menu needs changes allowed and gets the day's start in the system time zone.
    if (day && m_actions->canChange)
        return makeDayMenu(*m_actions, day->startOfDay(systemZone()), parent);
    return nullptr;
}

WeekCalendarView::WeekCalendarView(Clock clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(std::move(clock))
    , m_weekStart(startOfWeek(LocalDays().dateOf(m_clock())))
    , m_header(new CalendarHeader(weekPages(), this))
    , m_slider(new PageSlider(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_header);
    layout->addWidget(m_slider, 1);
    connect(m_header, &CalendarHeader::pageRequested, this, &WeekCalendarView::showWeek);
    connect(m_header, &CalendarHeader::todayClicked, this,
            [this] { showWeek(startOfWeek(LocalDays().dateOf(m_clock()))); });
    // The first page starts with empty events and no selection, since the view's members are still
    // empty.
    m_slider->setPage(makePage(), true, false);
    m_header->showPage(m_weekStart, m_clock());
}

WeekPage *WeekCalendarView::page() const
{
    // Null when the slider's page is not a WeekPage; the setters below dereference it directly.
    return qobject_cast<WeekPage *>(m_slider->page());
}

WeekPage *WeekCalendarView::makePage()
{
    // Every page starts from the view's current events, actions and selection, so these follow
    // across week turns.
    auto *page = new WeekPage(m_weekStart, m_clock);
    page->setEvents(m_events);
    page->setActions(m_actions);
    page->setSelectedID(m_selectedID);
    // The page's selections are forwarded as the view's own signal.
    connect(page, &WeekPage::itemSelected, this, &WeekCalendarView::itemSelected);
    return page;
}

void WeekCalendarView::setEvents(QList<CalendarEvent> events)
{
    m_events = std::move(events);
    page()->setEvents(m_events);
}

void WeekCalendarView::setActions(std::optional<CalendarItemActions> actions)
{
    m_actions = std::move(actions);
    page()->setActions(m_actions);
}

void WeekCalendarView::showWeek(QDate weekStart)
{
    // Turning to the week already shown builds no new page.
    if (weekStart == m_weekStart)
        return;
    // The direction tells the slider which way the new page slides in.
    m_movingForward = weekStart > m_weekStart;
    m_weekStart = weekStart;
    m_slider->setPage(makePage(), m_movingForward);
    m_header->showPage(m_weekStart, m_clock());
}

void WeekCalendarView::setSelectedID(const std::optional<QString> &id)
{
    m_selectedID = id;
    page()->setSelectedID(id);
}

void WeekCalendarView::showItem(const CalendarEvent &item)
{
    // An item already on one of the seven days shown keeps the week; otherwise the view turns to
    // the week of the item's page day.
    if (!liesOnDays(item, m_weekStart, m_weekStart.addDays(6)))
        showWeek(startOfWeek(pageDayOf(item, m_clock())));
    // The result is ignored: an item with no block, or a page not yet shown, leaves the hours as
    // they are.
    page()->scrollToItem(item.id);
}

} // namespace vandrel::views
