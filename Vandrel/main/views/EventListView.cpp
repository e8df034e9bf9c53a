#include "Vandrel/main/views/EventListView.h"

#include "Vandrel/main/views/CalendarAccessibility.h"
#include "Vandrel/main/views/CountdownTicker.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QVariantAnimation>

namespace vandrel::views {

namespace {

constexpr int hoverMs = 120;
constexpr int scrollDelayMs = 200;
constexpr int scrollMs = 300;

QVariantAnimation *fade(QObject *parent, double *value, QWidget *viewport)
{
    auto *animation = new QVariantAnimation(parent);
    animation->setDuration(hoverMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    QObject::connect(animation, &QVariantAnimation::valueChanged, parent, [value, viewport](const QVariant &v) {
        *value = v.toDouble();
        viewport->update();
    });
    return animation;
}

} // namespace

EventListView::EventListView(QWidget *parent)
    : QListView(parent)
    , m_model(new EventListModel(this))
    , m_delegate(nullptr)
    , m_ticker(new CountdownTicker(m_clock, this))
{
    m_context.colours = ViewColours::from(palette());
    m_context.ticker = m_ticker;
    m_context.hover = [this](int row) {
        if (row == m_hoverRow)
            return m_hoverIn;
        return row == m_fadingRow ? m_hoverOut : 0.0;
    };
    m_delegate = new EventRowDelegate(m_model, &m_context, this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);

    m_hoverInAnimation = fade(this, &m_hoverIn, viewport());
    m_hoverOutAnimation = fade(this, &m_hoverOut, viewport());
    m_scrollAnimation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    m_scrollAnimation->setDuration(scrollMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutCubic);

    connect(m_ticker, &CountdownTicker::due, viewport(), qOverload<>(&QWidget::update));
    m_reshapeTimer.setSingleShot(true);
    connect(&m_reshapeTimer, &QTimer::timeout, this, [this] { scheduleDelayedItemsLayout(); });
    connect(this, &QListView::activated, this, [this](const QModelIndex &index) {
        if (const CalendarEvent *event = m_model->eventAt(index.row()))
            emit itemClicked(*event);
    });
}

EventListView::~EventListView() = default;

void EventListView::setClock(Clock clock)
{
    m_clock = clock;
    m_model->setClock(clock);
    m_ticker->setClock(std::move(clock));
    m_context.now = m_clock();
}

void EventListView::setDayList(DayList list)
{
    m_hoverInAnimation->stop();
    m_hoverOutAnimation->stop();
    m_hoverRow = m_fadingRow = -1;
    m_context.now = m_clock();
    const int current = currentIndex().row();
    const std::optional<DayListRow> before =
        current >= 0 ? std::optional<DayListRow>(m_model->rowAt(current)) : std::nullopt;
    const CalendarEvent *currentEvent = m_model->eventAt(current);
    const bool selectionOnCurrent = currentEvent && currentEvent->id == m_context.selectedID;
    m_placingCurrent = true;
    m_model->setList(std::move(list));
    m_placingCurrent = false;
    // The reset forgets the current row: the keyboard goes on from the same item.
    int row = before ? rowLike(*before) : -1;
    if (row < 0 && m_context.selectedID)
        row = m_model->list().rowOf(*m_context.selectedID);
    // A row that went (a deleted item) leaves the keyboard on its neighbour,
    // and the selection that was on it goes there too.
    const bool toNeighbour = row < 0 && before;
    if (toNeighbour)
        row = std::min(current, int(m_model->list().rows.size()) - 1);
    placeCurrent(row);
    if (toNeighbour && selectionOnCurrent) {
        const CalendarEvent *neighbour = m_model->eventAt(row);
        emit currentItemMoved(neighbour ? std::optional<QString>(neighbour->id) : std::nullopt);
    }
}

int EventListView::rowLike(const DayListRow &before) const
{
    if (before.kind == DayListRow::Kind::Item)
        return m_model->list().rowOf(before.rowID);
    const QList<DayListRow> &rows = m_model->list().rows;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == before.kind && rows[i].day == before.day)
            return i;
    }
    return -1;
}

void EventListView::placeCurrent(int row)
{
    // The list scrolls only as the selection asks, never to a row it just placed.
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    m_placingCurrent = true;
    selectionModel()->setCurrentIndex(row >= 0 ? m_model->index(row) : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
    m_placingCurrent = false;
    setAutoScroll(autoScrolls);
}

void EventListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // QListView tells assistive technology that its new current row took the
    // focus even where the keyboard is elsewhere (in an editor over the list,
    // on a month's day): a screen reader would leave the keyboard's widget
    // and read this row. It hears of the row only while the list has the
    // keyboard.
    if (hasFocus() && !m_arriving)
        QListView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
    // A scroll area around the list follows its keyboard's row.
    updateMicroFocus();
    if (m_placingCurrent)
        return;
    const CalendarEvent *event = m_model->eventAt(current.row());
    emit currentItemMoved(event ? std::optional<QString>(event->id) : std::nullopt);
}

void EventListView::doItemsLayout()
{
    m_context.now = m_clock();
    QListView::doItemsLayout();
    armReshape();
}

// Rows lose their task and place lines when they turn past, so the list is
// laid out again at the next such moment.
void EventListView::armReshape()
{
    QDateTime next;
    const QDateTime now = m_context.now;
    for (const CalendarEvent &event : m_model->list().items) {
        if (event.isCompleted())
            continue;
        const QDateTime pastAt = !event.isAllDay && event.isTask() ? event.start : event.end;
        if (pastAt > now && (!next.isValid() || pastAt < next))
            next = pastAt;
    }
    m_reshapeAt = next;
    if (!next.isValid()) {
        m_reshapeTimer.stop();
        return;
    }
    m_reshapeTimer.start(int(std::clamp<qint64>(now.msecsTo(next) + 5, 0, 24 * 3600 * 1000)));
}

void EventListView::setSelectedID(const std::optional<QString> &id)
{
    if (id == m_context.selectedID)
        return;
    m_context.selectedID = id;
    viewport()->update();
    if (!id)
        return;
    // Where the keyboard reached the item (maybe on a later day of it), it stays.
    const CalendarEvent *current = m_model->eventAt(currentIndex().row());
    if (current && current->id == *id)
        return;
    revealSelection();
}

void EventListView::revealSelection()
{
    if (!m_context.selectedID)
        return;
    const QString target = *m_context.selectedID;
    const CalendarEvent *current = m_model->eventAt(currentIndex().row());
    if (!current || current->id != target) {
        if (const int row = m_model->list().rowOf(target); row >= 0)
            placeCurrent(row);
    }
    if (!m_scrollsToSelection)
        return;
    QTimer::singleShot(scrollDelayMs, this, [this, target] { scrollToRowID(target); });
}

bool EventListView::scrollToRowID(const QString &rowID, bool animated)
{
    const int row = m_model->list().rowOf(rowID);
    if (row < 0)
        return false;
    executeDelayedItemsLayout();
    const QRect rect = visualRect(m_model->index(row));
    QScrollBar *bar = verticalScrollBar();
    const int target = std::clamp(bar->value() + rect.center().y() - viewport()->height() / 2, bar->minimum(),
                                  bar->maximum());
    m_scrollAnimation->stop();
    if (!animated || target == bar->value()) {
        bar->setValue(target);
        return true;
    }
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
    return true;
}

void EventListView::paintEvent(QPaintEvent *event)
{
    m_context.now = m_clock();
    m_ticker->begin();
    QListView::paintEvent(event);
    m_ticker->arm();
}

void EventListView::setHoverRow(int row)
{
    if (row == m_hoverRow)
        return;
    if (m_hoverRow >= 0) {
        m_fadingRow = m_hoverRow;
        m_hoverOutAnimation->stop();
        m_hoverOutAnimation->setStartValue(m_hoverIn);
        m_hoverOutAnimation->setEndValue(0.0);
        m_hoverOutAnimation->start();
    }
    m_hoverRow = row;
    m_hoverIn = 0;
    m_hoverInAnimation->stop();
    if (row >= 0) {
        m_hoverInAnimation->setStartValue(0.0);
        m_hoverInAnimation->setEndValue(1.0);
        m_hoverInAnimation->start();
    }
    viewport()->update();
}

void EventListView::mouseMoveEvent(QMouseEvent *event)
{
    const int row = indexAt(event->position().toPoint()).row();
    setHoverRow(m_model->eventAt(row) ? row : -1);
    // A drag with a button held would move the current row off the selection.
    if (event->buttons() == Qt::NoButton)
        QListView::mouseMoveEvent(event);
}

void EventListView::leaveEvent(QEvent *event)
{
    setHoverRow(-1);
    QListView::leaveEvent(event);
}

void EventListView::mousePressEvent(QMouseEvent *event)
{
    // A click selects on release and the current row follows the selection;
    // no press moves the current row by itself (a secondary one opens a menu).
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    event->accept();
}

void EventListView::focusInEvent(QFocusEvent *event)
{
    // Arriving without a current row, the list makes its first row current;
    // that is no move of the student's.
    m_placingCurrent = true;
    m_arriving = true;
    QListView::focusInEvent(event);
    m_arriving = false;
    m_placingCurrent = false;
    // The current row (maybe made current while the keyboard was elsewhere,
    // and not told of then) is heard after the list.
    notifyPartFocusOnArrival(this, [this] { return currentIndex().row(); });
}

void EventListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        handleClick(event->position().toPoint());
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void EventListView::keyPressEvent(QKeyEvent *event)
{
    if (openMenuByKey(this, event))
        return;
    QListView::keyPressEvent(event);
}

void EventListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second click is one more click, not an edit.
    event->accept();
}

void EventListView::handleClick(const QPoint &pos)
{
    const QModelIndex index = indexAt(pos);
    const CalendarEvent *event = m_model->eventAt(index.row());
    if (!event)
        return;
    const DayListRow &row = m_model->rowAt(index.row());
    const int topic = topicLineAt(rowGeometry(index.row()), QPointF(pos));
    if (topic >= 0 && topic < row.topicTasks.size()) {
        emit taskClicked(row.topicTasks[topic]);
        return;
    }
    emit itemClicked(*event);
}

RowGeometry EventListView::rowGeometry(int row) const
{
    if (!m_model->eventAt(row))
        return {};
    return m_delegate->itemGeometry(row, visualRect(m_model->index(row)));
}

QMenu *EventListView::menuAt(const QPoint &pos)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !m_actions)
        return nullptr;
    if (const CalendarEvent *event = m_model->eventAt(index.row()))
        return makeItemMenu(*m_actions, *event, this);
    if (!m_actions->canChange)
        return nullptr;
    return makeDayMenu(*m_actions, m_model->rowAt(index.row()).dayStart, this);
}

void EventListView::contextMenuEvent(QContextMenuEvent *event)
{
    popUpMenu(menuAt(event->pos()), event->globalPos());
}

void EventListView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        m_context.colours = ViewColours::from(palette());
        viewport()->update();
    } else if (event->type() == QEvent::FontChange) {
        m_delegate->refreshFonts();
        scheduleDelayedItemsLayout();
    }
    QListView::changeEvent(event);
}

} // namespace vandrel::views
