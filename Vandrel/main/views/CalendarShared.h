#pragma once

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/main/views/ViewStyles.h"

#include <QDate>
#include <QIcon>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QVariantAnimation;

namespace vandrel::views {

// The items a calendar view shows on one local day: those overlapping it,
// less the timed tasks shown inside one of its classes, in the standard order.
QList<CalendarEvent> calendarDayItems(QDate day, const QList<CalendarEvent> &events);

// Whether an item lies on any day from `first` to `last`, as a view reads a day.
bool liesOnDays(const CalendarEvent &item, QDate first, QDate last);

// The day a calendar view turns to for an item: the day it starts on, or the
// first loaded day for one that began before it.
QDate pageDayOf(const CalendarEvent &item, const QDateTime &now);

// The fill of an item drawn as a block, chip or bar: its colour, else the
// task colour or the accent; faint once it is past.
QColor itemFillColour(const CalendarEvent &event, const QDateTime &now, const ViewColours &colours);
// That fill as it shows over the view, and the colour of the item's label
// on it: faint once past, else the text colour for the fill.
QColor shownItemFill(const CalendarEvent &event, const QDateTime &now, const ViewColours &colours);
QColor itemLabelColour(const CalendarEvent &event, const QDateTime &now, const ViewColours &colours);
// Today's number on its red circle, in the month and the week.
QColor todayNumberColour(const ViewColours &colours);

// The days the fetch window holds: from the first day of the previous month
// to today plus 123 days.
QDate firstLoadedDay(const QDateTime &now);
QDate lastLoadedDay(const QDateTime &now);
bool isLoaded(QDate day, const QDateTime &now);

// The first day of the week that holds `day`, in the locale's week.
QDate startOfWeek(QDate day, const QLocale &locale = QLocale());

// How a calendar view steps through its pages (a month, a week), each given
// by its first day: the page some pages away, the title, and whether the
// fetch window holds the page before and the page after.
struct PageRules {
    QDate (*step)(QDate start, int pages);
    QString (*title)(QDate start);
    bool (*canGoBack)(QDate start, const QDateTime &now);
    bool (*canGoForward)(QDate start, const QDateTime &now);
};

// A title with "Today" and the back and forward chevrons over the pages of a
// calendar view, as its rules step through them.
// The colour of a page arrow: the text's while it turns the page, a faint one
// where there is no page to turn to.
QColor pageArrowColour(const QPalette &palette, bool enabled);
// A back or forward chevron drawn in those colours, for both states.
QIcon pageArrowIcon(bool forward, const QPalette &palette);

class CalendarHeader : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarHeader(const PageRules &rules, QWidget *parent = nullptr);

    // Shows the page that starts on `start`: its title, and back and forward
    // where the fetch window holds a page.
    void showPage(QDate start, const QDateTime &now);

    QLabel *titleLabel() const { return m_title; }
    QPushButton *todayButton() const { return m_today; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }

protected:
    void changeEvent(QEvent *event) override;

signals:
    // Back or forward was clicked: the first day of the page asked for.
    void pageRequested(QDate start);
    void todayClicked();

private:
    void drawArrows();

    const PageRules *m_rules;
    QDate m_start;
    QLabel *m_title;
    QPushButton *m_today;
    QToolButton *m_back;
    QToolButton *m_forward;
};

// Holds one page and slides a new one in: from the trailing edge going
// forward, from the leading edge going back.
class PageSlider : public QWidget
{
    Q_OBJECT

public:
    explicit PageSlider(QWidget *parent = nullptr);

    // Takes the page; the old one goes. Animated unless `animated` is false.
    // The keyboard's focus on the old page goes on to the new one.
    void setPage(QWidget *page, bool forward, bool animated = true);
    QWidget *page() const { return m_page; }
    bool isSliding() const;
    // What takes the keyboard for the page: the page, or while it slides in
    // (hidden), the slider, which hands it on when the page shows.
    QWidget *keyboardTarget();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // While the new page slides in (hidden), its keys come here.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_page = nullptr;
    QPixmap m_old;
    QPixmap m_new;
    bool m_forward = true;
    double m_progress = 1;
    bool m_forwarding = false;
    QVariantAnimation *m_animation;
};

} // namespace vandrel::views
