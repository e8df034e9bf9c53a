#pragma once

#include "Vandrel/main/views/CalendarAccessibility.h"
#include "Vandrel/main/views/ItemMenus.h"
#include "Vandrel/main/views/ViewStyles.h"
#include "Vandrel/main/views/WeekLayout.h"

#include <QWidget>

class QScrollArea;

namespace vandrel::views {

class CalendarHeader;
class PageSlider;

// An item as the keyboard and assistive technology reach it on a week page:
// a bar or chip of the top area, or a block of the grid.
struct WeekPart {
    CalendarEvent event;
    bool inGrid = false;
    QRectF rect; // in its area's coordinates
    QDate firstDay; // the days it is drawn over
    QDate lastDay;
};

// One week: day headers, period bars and the all-day row above an hour grid
// that scrolls. It paints its layout and routes clicks and menus. The arrow
// keys move through its items in reading order; Return opens one.
class WeekPage : public QWidget, public AccessibleParts
{
    Q_OBJECT

public:
    WeekPage(QDate weekStart, Clock clock, QWidget *parent = nullptr);

    void setEvents(const QList<CalendarEvent> &events);
    void setActions(const std::optional<CalendarItemActions> &actions) { m_actions = actions; }
    // The item drawn selected; its block is scrolled into the hours shown.
    void setSelectedID(const std::optional<QString> &id);
    std::optional<QString> selectedID() const { return m_selectedID; }
    // Scrolls the hours so that the item's first block shows whole (as much
    // of it as fits); false when it has no block on this page.
    bool scrollToItem(const QString &id);

    QDate weekStart() const { return m_weekStart; }
    const WeekLayout &layout() const { return m_layout; }
    QWidget *topArea() const { return m_top; }
    QWidget *gridArea() const { return m_grid; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // What lies at a point of the top area or the grid, for clicks and menus.
    std::optional<CalendarEvent> topItemAt(const QPointF &pos) const;
    std::optional<QDate> headerDayAt(const QPointF &pos) const;
    std::optional<CalendarEvent> gridItemAt(const QPointF &pos) const;
    std::optional<QDate> gridDayAt(const QPointF &pos) const;
    QMenu *menuFor(const std::optional<CalendarEvent> &item, const std::optional<QDate> &day, QWidget *parent);

    // The items in the keyboard's order: the bars, then day by day the
    // chips and the blocks from the top.
    QList<WeekPart> parts() const;
    QAccessible::Role partsRole() const override { return QAccessible::List; }
    QAccessible::Role partRole() const override { return QAccessible::ListItem; }
    int partCount() const override { return int(parts().size()); }
    QString partName(int index) const override;
    QRect partRect(int index) const override;
    bool partSelected(int index) const override;
    bool partShowing(int index) const override;
    std::optional<bool> partDone(int index) const override;
    int currentPart() const override { return m_current; }
    void pressPart(int index) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Geometry shared by painting and hit tests.
    qreal headerHeight() const;
    qreal allDayTop() const;
    QList<QRectF> chipRects(int column) const;
    QRectF plusRect(int column) const;
    qreal gridTop() const { return week::gridPadding; }
    qreal areaWidth() const;

signals:
    void itemSelected(const vandrel::CalendarEvent &event);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    friend class WeekTopArea;
    friend class WeekGridArea;
    void relayout();
    // Scrolls to the selection once the page is shown and has its size.
    void revealLater();
    // Puts the keyboard on a part: drawn with the ring, in view, announced.
    void setCurrent(int index);
    // The same, unannounced.
    void placeCurrent(int index);
    QWidget *areaOf(const WeekPart &part) const;
    // Scrolls the hours so that a block (grid coordinates) shows whole.
    void showBlock(const QRectF &block);

    QDate m_weekStart;
    Clock m_clock;
    QList<CalendarEvent> m_events;
    std::optional<CalendarItemActions> m_actions;
    WeekLayout m_layout;
    std::optional<QString> m_selectedID;
    bool m_revealPending = false; // the selection waits for the page's size
    int m_current = -1;           // the keyboard's part
    QWidget *m_top;
    QWidget *m_grid;
    QScrollArea *m_scroll;
};

// The week mode of the main window: the week's title, back, forward and
// Today inside the fetch window, and the week page sliding between weeks.
class WeekCalendarView : public QWidget
{
    Q_OBJECT

public:
    explicit WeekCalendarView(Clock clock = systemClock(), QWidget *parent = nullptr);

    void setEvents(QList<CalendarEvent> events);
    void setActions(std::optional<CalendarItemActions> actions);

    QDate weekStart() const { return m_weekStart; }
    bool movingForward() const { return m_movingForward; }
    void showWeek(QDate weekStart);
    // Turns to the week the item starts in, unless it lies on the week shown,
    // and scrolls its block into view.
    void showItem(const CalendarEvent &item);
    // The item drawn selected, on this page and on every page turned to.
    void setSelectedID(const std::optional<QString> &id);

    CalendarHeader *header() const { return m_header; }
    WeekPage *page() const;
    PageSlider *slider() const { return m_slider; }

signals:
    void itemSelected(const vandrel::CalendarEvent &event);

private:
    WeekPage *makePage();

    Clock m_clock;
    QList<CalendarEvent> m_events;
    std::optional<CalendarItemActions> m_actions;
    QDate m_weekStart;
    std::optional<QString> m_selectedID;
    bool m_movingForward = true;
    CalendarHeader *m_header;
    PageSlider *m_slider;
};

} // namespace vandrel::views
