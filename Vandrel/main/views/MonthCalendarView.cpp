/*
 * Shows a month as a grid of day cells above a list of the selected day's items. MonthGrid paints
 * the cells, turns clicks and keys into signals, and exposes each cell that holds a day as an
 * accessible part through m_dayCells. MonthCalendarView owns the events, the shown month and the
 * selected day. A month change builds a fresh grid in makeGrid for the page slider, so events,
 * selection and actions are pushed to each new grid there and to the current one through grid().
 * Changes to the selected day, the events or the palette rebuild the day list through
 * updateDayList.
 */
#include "Vandrel/main/views/MonthCalendarView.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/FocusRing.h"
#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/model/TitleParsing.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/main/views/CalendarShared.h"
#include "Vandrel/main/views/EventListView.h"
#include "Vandrel/main/views/RowPainter.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace vandrel::views {

// m_cells holds one optional date per grid cell; cells without a day are empty.
MonthGrid::MonthGrid(QDate month, Clock clock, QWidget *parent)
    : QWidget(parent), m_month(month), m_clock(std::move(clock)), m_cells(monthGridDays(month))
{
    // Before anything asks for this grid's interface.
    installPartsAccessibility();
    // m_items runs parallel to m_cells, with one list of items per cell.
    m_items.resize(m_cells.size());
    // Part indexes are positions in m_dayCells, which lists the cells that hold a day. If the
    // first three cells are empty, part 0 is cell 3.
    for (int i = 0; i < m_cells.size(); ++i) {
        if (m_cells[i])
            m_dayCells << i;
    }
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    // The accessible name is the standalone month name and the year, separated by a space.
    setAccessibleName(QLocale().standaloneMonthName(month.month()) + QLatin1Char(' ') + QString::number(month.year()));
}

void MonthGrid::setEvents(const QList<CalendarEvent> &events)
{
    // The time is read once, so every cell is judged against the same moment.
    const QDateTime now = m_clock();
    // A cell that is not loaded at that time gets no items, so it draws no dots and its accessible
    // name counts zero.
    for (qsizetype i = 0; i < m_cells.size(); ++i)
        m_items[i] = m_cells[i] && isLoaded(*m_cells[i], now) ? calendarDayItems(*m_cells[i], events)
                                                             : QList<CalendarEvent>{};
    update();
}

void MonthGrid::setSelectedDay(QDate day)
{
    m_selected = day;
    update();
    // Accessibility hears of the new part only while the grid has focus.
    if (hasFocus())
        notifyPartFocus(this, currentPart());
    // A scroll area around the grid follows the selected day.
    updateMicroFocus();
}

QVariant MonthGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The keyboard's spot, where the Menu key opens the day's menu.
    if (query == Qt::ImCursorRectangle && currentPart() >= 0)
        return partRect(currentPart());
    return QWidget::inputMethodQuery(query);
}

QString MonthGrid::partName(int index) const
{
    // `index` is a part index and must lie within m_dayCells; it is mapped to its cell before the
    // cell's date and item count are read.
    const int cell = m_dayCells[index];
    return dayAccessibleName(*m_cells[cell], int(m_items[cell].size()), isLoaded(*m_cells[cell], m_clock()));
}

QRect MonthGrid::partRect(int index) const
{
    return monthCellRect(m_dayCells[index], width()).toAlignedRect();
}

bool MonthGrid::partSelected(int index) const
{
    // An empty cell never equals the selected date, so only a cell that holds a day can be
    // selected.
    return m_cells[m_dayCells[index]] == m_selected;
}

bool MonthGrid::partShowing(int index) const
{
    // A day scrolled out of an enclosing scroll area lies outside visibleRegion, so it is not
    // reported as showing.
    return isVisible() && visibleRegion().intersects(partRect(index));
}

// Returns -1 when the selected day is not in this grid, and inputMethodQuery then falls back to
// QWidget.
int MonthGrid::currentPart() const
{
    for (int i = 0; i < m_dayCells.size(); ++i) {
        if (m_cells[m_dayCells[i]] == m_selected)
            return i;
    }
    return -1;
}

void MonthGrid::pressPart(int index)
{
    // An accessibility press acts like a click on that day.
    emit dayClicked(*m_cells[m_dayCells[index]]);
}

void MonthGrid::keyPressEvent(QKeyEvent *event)
{
    // Up and Down move a week and Left and Right move a day; any other key gives 0.
    const int step = event->key() == Qt::Key_Left ? -1
        : event->key() == Qt::Key_Right          ? 1
        : event->key() == Qt::Key_Up             ? -7
        : event->key() == Qt::Key_Down           ? 7
                                                  : 0;
    if (step != 0 && m_selected.isValid()) {
        // Right to left, the next day lies to the left.
        emit dayKeyed(m_selected.addDays(layoutDirection() == Qt::RightToLeft && std::abs(step) == 1 ? -step : step));
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit dayOpened();
        return;
    }
    // Shift+F10 comes back to this grid as a keyboard context menu event at the selected cell's
    // centre.
    if (openMenuByKey(this, event))
        return;
    QWidget::keyPressEvent(event);
}

void MonthGrid::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
    // The current part is passed as a lambda, so it is computed only when the notification needs
    // it.
    notifyPartFocusOnArrival(this, [this] { return currentPart(); });
}

void MonthGrid::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

std::optional<QDate> MonthGrid::dayAt(const QPoint &pos) const
{
    // A negative index means the point is outside every cell. Otherwise the cell's optional date
    // is returned, which is empty for cells without a day.
    const int index = monthCellAt(QPointF(pos), width(), int(m_cells.size()));
    return index < 0 ? std::nullopt : m_cells[index];
}

void MonthGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colours are rebuilt from the palette on every paint.
    const ViewColours colours = ViewColours::from(palette());
    const QDateTime now = m_clock();
    const QDate today = LocalDays().dateOf(now);
    const QFont number = textStyleFont(TextStyle::Callout);
    QFont todayNumber = number;
    todayNumber.setBold(true);
    const QFont plus = textStyleFont(TextStyle::Caption2);

    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        if (!m_cells[i])
            continue;
        const QDate day = *m_cells[i];
        const QRectF cell = monthCellRect(int(i), width());
        const bool isToday = day == today;
        // `under` is the colour actually behind the number and the "+": the background, or the 15%
        // accent blended over it on the selected day. It keeps their text colours readable.
        QColor under = colours.background;
        if (day == m_selected) {
            const QColor selection = withOpacity(colours.accent, 0.15);
            under = seenOver(selection, colours.background);
            painter.setPen(Qt::NoPen);
            painter.setBrush(selection);
            painter.drawRoundedRect(cell, 6, 6);
            // The focus ring is drawn only on the selected cell, and only while the grid has
            // focus.
            if (hasFocus())
                drawFocusRing(painter, cell, 6, palette(), under);
        }
        // The number in a 26 x 26 frame, 3 below the cell's top.
        const QRectF frame(cell.center().x() - 13, cell.top() + 3, 26, 26);
        if (isToday) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colours.red);
            painter.drawEllipse(frame);
        }
        painter.setFont(isToday ? todayNumber : number);
        // Today's number uses todayNumberColour over the red disc. Other days are primary when
        // loaded and secondary when not.
        painter.setPen(isToday ? todayNumberColour(colours)
                               : colours.text(isLoaded(day, now) ? colours.primary : colours.secondary, under));
        painter.drawText(frame, Qt::AlignCenter, QString::number(day.day()));

        const DayDots dots = dayDots(m_items[i], colours);
        if (dots.colours.isEmpty())
            continue;
        const QFontMetricsF plusMetrics(plus);
        const qreal plusWidth = dots.more ? 2 + plusMetrics.horizontalAdvance(u'+') : 0;
        // Each dot is 6 wide with gaps of 2, plus 2 and the width of "+" when there are more
        // items. Three dots with more give 18 + 4 + 2 + the width of "+".
        const qreal rowWidth = dots.colours.size() * 6 + (dots.colours.size() - 1) * 2 + plusWidth;
        // x advances 8 per dot, so after the loop it sits 2 past the last dot, where the "+" box
        // begins.
        qreal x = cell.center().x() - rowWidth / 2;
        const qreal rowTop = frame.bottom() + 3;
        painter.setPen(Qt::NoPen);
        for (const QColor &c : dots.colours) {
            painter.setBrush(c);
            painter.drawEllipse(QRectF(x, rowTop + 1, 6, 6));
            x += 8;
        }
        if (dots.more) {
            painter.setFont(plus);
            painter.setPen(colours.text(colours.secondary, under));
            // The 16-tall box starts 4 above rowTop, so the "+" is centred at rowTop + 4, the same
            // height as the dots' centres.
            painter.drawText(QRectF(x, rowTop - 4, plusWidth, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("+"));
        }
    }
}

void MonthGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release counts; a release outside any day cell does nothing.
    if (event->button() == Qt::LeftButton) {
        if (const auto day = dayAt(event->position().toPoint()))
            emit dayClicked(*day);
    }
}

QMenu *MonthGrid::menuAt(const QPoint &pos)
{
    const auto day = dayAt(pos);
    // No menu is made outside a day, without actions, or when changes are not allowed; popUpMenu
    // then shows nothing.
    if (!day || !m_actions || !m_actions->canChange)
        return nullptr;
    // The day menu uses the start of that day in the system time zone as the time for a new item.
    return makeDayMenu(*m_actions, day->startOfDay(systemZone()), this);
}

void MonthGrid::contextMenuEvent(QContextMenuEvent *event)
{
    popUpMenu(menuAt(event->pos()), event->globalPos());
}

namespace {

// The weekday letters over the grid's columns.
class WeekdayRow : public QWidget
{
public:
    explicit WeekdayRow(QWidget *parent) : QWidget(parent)
    {
        // The row is exactly one line of the Caption font tall, rounded up.
        setFixedHeight(int(std::ceil(QFontMetricsF(textStyleFont(TextStyle::Caption)).height())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(textStyleFont(TextStyle::Caption));
        painter.setPen(ViewColours::from(palette()).secondary);
        const QStringList symbols = weekdaySymbols();
        for (int i = 0; i < symbols.size(); ++i) {
            // Each label is placed in the column of one of the first seven cells, so the labels
            // line up with the grid below.
            const QRectF cell = monthCellRect(i, width());
            painter.drawText(QRectF(cell.left(), 0, cell.width(), height()), Qt::AlignCenter, symbols[i]);
        }
    }
};

} // namespace

MonthCalendarView::MonthCalendarView(Clock clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(std::move(clock))
    , m_header(new CalendarHeader(monthPages(), this))
    , m_weekdays(new WeekdayRow(this))
    , m_slider(new PageSlider(this))
    , m_heading(new QLabel(this))
    , m_list(new EventListView(this))
{
    // The view starts on the current month with today selected.
    const QDate today = LocalDays().dateOf(m_clock());
    m_month = QDate(today.year(), today.month(), 1);
    m_selectedDay = today;

    m_slider->setFixedHeight(int(monthGridHeight));
    m_heading->setFont(sectionHeaderFont());
    m_list->setClock(m_clock);
    // Automatic scrolling to the selection is turned off; showItem scrolls the list itself.
    m_list->setScrollsToSelection(false);
    // However small the window, the list under the grid shows a whole row.
    const RowShape placedRow{true, true, false, 0, true};
    // The minimum height is the height of that row shape in the standard fonts, rounded up, plus
    // 4.
    m_list->setMinimumHeight(int(std::ceil(rowHeight(placedRow, RowFonts::standard()))) + 4);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_header);
    layout->addSpacing(6);
    layout->addWidget(m_weekdays);
    layout->addWidget(m_slider);
    layout->addSpacing(4);
    layout->addWidget(divider);
    layout->addSpacing(4);
    layout->addWidget(m_heading);
    layout->addWidget(m_list, 1);

    connect(m_header, &CalendarHeader::pageRequested, this, &MonthCalendarView::showMonth);
    connect(m_header, &CalendarHeader::todayClicked, this, &MonthCalendarView::goToToday);
    connect(m_list, &EventListView::itemClicked, this, &MonthCalendarView::itemSelected);
    connect(m_list, &EventListView::taskClicked, this, &MonthCalendarView::itemSelected);

    m_slider->setPage(makeGrid(), true, false);
    // The grid, made after the list, comes before it in the Tab order.
    QWidget::setTabOrder(grid(), m_list);
    m_header->showPage(m_month, m_clock());
    updateDayList();
}

MonthGrid *MonthCalendarView::grid() const
{
    // Callers use the result without a null check, relying on the slider's page being a grid made
    // by makeGrid.
    return qobject_cast<MonthGrid *>(m_slider->page());
}

MonthGrid *MonthCalendarView::makeGrid()
{
    // The new grid replaces the old one, so it is given the current events, selection and actions
    // straight away.
    auto *grid = new MonthGrid(m_month, m_clock);
    grid->setEvents(m_events);
    grid->setSelectedDay(m_selectedDay);
    grid->setActions(m_actions);
    connect(grid, &MonthGrid::dayClicked, this, &MonthCalendarView::selectDay);
    connect(grid, &MonthGrid::dayKeyed, this, &MonthCalendarView::keyToDay);
    // Enter on the grid moves the keyboard into the day's list.
    connect(grid, &MonthGrid::dayOpened, this, [this] { m_list->setFocus(Qt::TabFocusReason); });
    return grid;
}

void MonthCalendarView::keyToDay(QDate day)
{
    // A day in another month is reached only when the header's matching button is enabled;
    // otherwise the key is ignored and the selection stays.
    if (day.month() != m_month.month() || day.year() != m_month.year()) {
        // m_month is the first of the month, so any day of an earlier month compares before it.
        const bool forward = day > m_month;
        if (!(forward ? m_header->forwardButton() : m_header->backButton())->isEnabled())
            return;
        showMonth(QDate(day.year(), day.month(), 1));
    }
    selectDay(day);
}

void MonthCalendarView::setEvents(QList<CalendarEvent> events)
{
    m_events = std::move(events);
    // Only the current grid is updated here; later grids get m_events in makeGrid.
    grid()->setEvents(m_events);
    updateDayList();
}

void MonthCalendarView::setActions(std::optional<CalendarItemActions> actions)
{
    m_actions = std::move(actions);
    grid()->setActions(m_actions);
    m_list->setActions(m_actions);
}

void MonthCalendarView::showMonth(QDate firstDay)
{
    // Showing the same month again keeps the selection; goToToday then selects today itself.
    if (firstDay == m_month)
        return;
    // Remembers the direction of the month change for the slider.
    m_movingForward = firstDay > m_month;
    m_month = firstDay;
    // The selection is moved into the new month by selectionAfterMonthChange, which is also given
    // today's date.
    m_selectedDay = selectionAfterMonthChange(m_selectedDay, m_month, LocalDays().dateOf(m_clock()));
    m_slider->setPage(makeGrid(), m_movingForward);
    m_header->showPage(m_month, m_clock());
    updateDayList();
}

void MonthCalendarView::goToToday()
{
    const QDate today = LocalDays().dateOf(m_clock());
    showMonth(QDate(today.year(), today.month(), 1));
    // Called after showMonth, this overrides whatever day selectionAfterMonthChange picked.
    selectDay(today);
}

void MonthCalendarView::selectDay(QDate day)
{
    // Does not change month; it updates the current grid and the day list.
    m_selectedDay = day;
    grid()->setSelectedDay(day);
    updateDayList();
}

void MonthCalendarView::showItem(const CalendarEvent &item)
{
    // The month changes only when the item does not lie on the selected day, so an item already in
    // view keeps the selection.
    if (!liesOnDays(item, m_selectedDay, m_selectedDay)) {
        const QDate day = pageDayOf(item, m_clock());
        showMonth(QDate(day.year(), day.month(), 1));
        selectDay(day);
    }
    // A row in sight stays where it is (a click on it scrolls nothing).
    if (const int row = m_list->listModel().list().rowOf(item.id); row >= 0)
        m_list->scrollTo(m_list->listModel().index(row), QAbstractItemView::EnsureVisible);
}

void MonthCalendarView::setSelectedID(const std::optional<QString> &id)
{
    // Only the list marks the selected item; the grid is not told.
    m_list->setSelectedID(id);
}

void MonthCalendarView::updateDayList()
{
    const QDateTime now = m_clock();
    const ViewColours colours = ViewColours::from(palette());
    const QDateTime dayStart = m_selectedDay.startOfDay(systemZone());
    // The heading, like the delegate's day headings, is red for today and green otherwise.
    m_heading->setText(dayHeading(dayStart, now));
    // A screen reader that comes to the items hears whose day they are.
    m_list->setAccessibleName(m_heading->text());
    QPalette headingPalette = m_heading->palette();
    headingPalette.setColor(QPalette::WindowText,
                            colours.text(m_selectedDay == LocalDays().dateOf(now) ? colours.red : colours.green));
    m_heading->setPalette(headingPalette);

    // The list covers one day: the selected day's items, with one row each.
    DayList list;
    list.items = calendarDayItems(m_selectedDay, m_events);
    list.days = {m_selectedDay};
    if (list.items.isEmpty()) {
        // An empty day gets a single Empty row with item index -1, reading "Not loaded" when its
        // data has not been loaded.
        list.rows.append({DayListRow::Kind::Empty, m_selectedDay, dayStart, -1, {}, {},
                          isLoaded(m_selectedDay, now) ? noEventsText() : QStringLiteral("Not loaded")});
    } else {
        // Tasks inside a class are found among all the items, not only this day's.
        const TopicTaskIndex topics(m_events);
        for (qsizetype i = 0; i < list.items.size(); ++i)
            list.rows.append({DayListRow::Kind::Item, m_selectedDay, dayStart, int(i), list.items[i].id,
                              topics.topicTasks(list.items[i]), {}});
    }
    m_list->setDayList(std::move(list));
}

void MonthCalendarView::changeEvent(QEvent *event)
{
    // The heading colour is taken from the palette, so a palette change rebuilds the heading and
    // the list.
    if (event->type() == QEvent::PaletteChange)
        updateDayList();
    QWidget::changeEvent(event);
}

} // namespace vandrel::views
