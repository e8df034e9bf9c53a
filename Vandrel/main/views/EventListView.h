#pragma once

#include "Vandrel/main/views/EventListModel.h"
#include "Vandrel/main/views/EventRowDelegate.h"
#include "Vandrel/main/views/ItemMenus.h"

#include <QListView>
#include <QPointer>
#include <QTimer>

#include <optional>

class QVariantAnimation;
class QPropertyAnimation;

namespace vandrel::views {

class CountdownTicker;

// A scrolling list of item rows with day headings and empty days: the day
// list of the main window, and the month view's list of one day. One ticker
// keeps every visible countdown current; rows are painted, never widgets.
class EventListView : public QListView
{
    Q_OBJECT

public:
    explicit EventListView(QWidget *parent = nullptr);
    ~EventListView() override;

    void setClock(Clock clock);
    void setDayList(DayList list);
    const EventListModel &listModel() const { return *m_model; }

    // The selected item's id; its rows are drawn selected and its row is the
    // current one. Changing it to an item the keyboard has not reached scrolls
    // that item's first row to the centre a moment later.
    void setSelectedID(const std::optional<QString> &id);
    std::optional<QString> selectedID() const { return m_context.selectedID; }
    // Makes the selected item's row current and scrolls it to the centre a
    // moment later, also when it was selected already (a saved item that
    // moved to another day).
    void revealSelection();
    void setScrollsToSelection(bool on) { m_scrollsToSelection = on; }

    // The menus' callbacks and flags; without them no row has a menu.
    void setActions(std::optional<CalendarItemActions> actions) { m_actions = std::move(actions); }
    const std::optional<CalendarItemActions> &actions() const { return m_actions; }

    // Scrolls the row with this identifier to the centre, animated; false
    // when no row has it.
    bool scrollToRowID(const QString &rowID, bool animated = true);

    // The menu a secondary click at `pos` (viewport coordinates) opens, or
    // null; the caller owns it.
    QMenu *menuAt(const QPoint &pos);

    // Where the parts of an item row are drawn, in viewport coordinates.
    RowGeometry rowGeometry(int row) const;

    CountdownTicker *ticker() const { return m_ticker; }
    // When the list is next laid out again because a row turns past.
    QDateTime reshapeAt() const { return m_reshapeAt; }
    QDateTime now() const { return m_clock(); }

    void doItemsLayout() override;

signals:
    // A click on an item row (anywhere but a task line inside it).
    void itemClicked(const vandrel::CalendarEvent &event);
    // A click on the line of a task shown inside a class.
    void taskClicked(const vandrel::CalendarEvent &task);
    // The keyboard moved the current row: onto an item row (its item's id) or
    // onto a heading or an empty day (none).
    void currentItemMoved(const std::optional<QString> &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void setHoverRow(int row);
    void armReshape();
    void handleClick(const QPoint &pos);
    // Makes `row` current (none when negative) without scrolling to it.
    void placeCurrent(int row);
    // The row that shows what `row` of the list before showed, or -1.
    int rowLike(const DayListRow &before) const;

    Clock m_clock = systemClock();
    EventListModel *m_model;
    RowContext m_context;
    EventRowDelegate *m_delegate;
    CountdownTicker *m_ticker;
    QTimer m_reshapeTimer;
    QDateTime m_reshapeAt;
    std::optional<CalendarItemActions> m_actions;
    bool m_scrollsToSelection = true;
    bool m_placingCurrent = false;
    bool m_arriving = false; // in its focus-in: its row is told of after it

    int m_hoverRow = -1;
    int m_fadingRow = -1;
    double m_hoverIn = 0;
    double m_hoverOut = 0;
    QVariantAnimation *m_hoverInAnimation;
    QVariantAnimation *m_hoverOutAnimation;
    QPropertyAnimation *m_scrollAnimation;
};

} // namespace vandrel::views
