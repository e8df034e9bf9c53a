#pragma once

#include "Vandrel/main/views/CalendarAccessibility.h"
#include "Vandrel/main/views/ItemMenus.h"
#include "Vandrel/main/views/MonthLayout.h"

#include <QWidget>

class QLabel;

namespace vandrel::views {

class CalendarHeader;
class EventListView;
class PageSlider;

// The grid of one month: day numbers, today, the selected day, the dots.
// The keyboard's day is the selected one; its days are accessible children.
class MonthGrid : public QWidget, public AccessibleParts
{
    Q_OBJECT

public:
    MonthGrid(QDate month, Clock clock, QWidget *parent = nullptr);

    void setEvents(const QList<CalendarEvent> &events);
    void setSelectedDay(QDate day);
    void setActions(const std::optional<CalendarItemActions> &actions) { m_actions = actions; }

    QDate month() const { return m_month; }
    const QList<std::optional<QDate>> &cells() const { return m_cells; }
    // The day of the cell at `pos`, if any.
    std::optional<QDate> dayAt(const QPoint &pos) const;
    QMenu *menuAt(const QPoint &pos);

    QAccessible::Role partsRole() const override { return QAccessible::List; }
    QAccessible::Role partRole() const override { return QAccessible::ListItem; }
    int partCount() const override { return int(m_dayCells.size()); }
    QString partName(int index) const override;
    QRect partRect(int index) const override;
    bool partSelected(int index) const override;
    bool partShowing(int index) const override;
    int currentPart() const override;
    void pressPart(int index) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void dayClicked(QDate day);
    // An arrow key asked for another day, maybe in another month.
    void dayKeyed(QDate day);
    // Return on the selected day: its items are wanted.
    void dayOpened();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QDate m_month;
    QList<int> m_dayCells; // the cells that hold a day: the accessible parts
    Clock m_clock;
    QList<std::optional<QDate>> m_cells;
    QList<QList<CalendarEvent>> m_items; // per cell
    QDate m_selected;
    std::optional<CalendarItemActions> m_actions;
};

// The month mode of the main window: a month's grid, and below it the
// selected day's items as rows.
class MonthCalendarView : public QWidget
{
    Q_OBJECT

public:
    explicit MonthCalendarView(Clock clock = systemClock(), QWidget *parent = nullptr);

    void setEvents(QList<CalendarEvent> events);
    void setActions(std::optional<CalendarItemActions> actions);

    QDate month() const { return m_month; }
    QDate selectedDay() const { return m_selectedDay; }
    bool movingForward() const { return m_movingForward; }

    void showMonth(QDate firstDay);
    void goToToday();
    void selectDay(QDate day);
    // Turns to the month of the item and selects its day, unless the selected
    // day already lists it; its row comes into view.
    void showItem(const CalendarEvent &item);
    // The item drawn selected in the day's list.
    void setSelectedID(const std::optional<QString> &id);

    CalendarHeader *header() const { return m_header; }
    MonthGrid *grid() const;
    PageSlider *slider() const { return m_slider; }
    EventListView *dayList() const { return m_list; }
    QLabel *dayHeadingLabel() const { return m_heading; }

signals:
    // An item was opened: a row of the day list or a task inside one.
    void itemSelected(const vandrel::CalendarEvent &event);

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateDayList();
    MonthGrid *makeGrid();
    // An arrow key's day: turns the month where the header could.
    void keyToDay(QDate day);

    Clock m_clock;
    QList<CalendarEvent> m_events;
    std::optional<CalendarItemActions> m_actions;
    QDate m_month;
    QDate m_selectedDay;
    bool m_movingForward = true;

    CalendarHeader *m_header;
    QWidget *m_weekdays;
    PageSlider *m_slider;
    QLabel *m_heading;
    EventListView *m_list;
};

} // namespace vandrel::views
