#pragma once

#include "Vandrel/main/ContentView.h"
#include "Vandrel/main/TimetableViewMode.h"
#include "Vandrel/main/views/EventListView.h"
#include "Vandrel/main/views/MonthCalendarView.h"
#include "Vandrel/main/views/WeekCalendarView.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QScrollArea;
class QVBoxLayout;

namespace vandrel {

class MainWindowModel;


// The view area of a main window: the picker of "List", "Month" and "Week"
// and the view it chooses, over the window's model; and the sheets the
// item actions ask for (the delete confirmation, the detail sheet and the
// editor), one at a time.
class WindowViews : public QWidget, public KeyboardStart
{
    Q_OBJECT

public:
    explicit WindowViews(MainWindowModel &model, QWidget *parent = nullptr);

    // Makes every main window's content use these views.
    static void install();

    TimetableViewMode mode() const { return m_mode; }
    QAbstractButton *pickerButton(TimetableViewMode mode) const;
    views::EventListView *dayList() const { return m_list; }
    views::MonthCalendarView *monthView() const { return m_month; }
    views::WeekCalendarView *weekView() const { return m_week; }
    QDialog *openSheet() const { return m_sheet; }
    void takeKeyboard() override;
    // A save selected its item: the keyboard goes to it when the sheet goes.
    void savedItemSelected();

protected:
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // The month scrolls inside its area where the screen is too short for
    // the window to hold it whole; elsewhere the window grows to hold it.
    void fitMonthArea();
    // The month area's new least size, told to every layout up to the window.
    void relayOut();
    void followMode();
    void followEvents();
    void followSelection();
    void followActions();
    void followPresentation();
    void showDetails(const CalendarEvent &item);
    // Back to the shown view, for the keyboard, once a sheet over it closed.
    void focusView();
    // The widget of the shown view that takes the keyboard.
    QWidget *viewFocus() const;
    // Whether the keyboard is in the shown view.
    bool viewHasKeyboard() const;

    MainWindowModel &m_model;
    TimetableViewMode m_mode = TimetableViewMode::List;
    QButtonGroup *m_picker;
    QVBoxLayout *m_layout;
    views::EventListView *m_list;
    QPointer<views::MonthCalendarView> m_month;
    QPointer<QScrollArea> m_monthArea;
    QPointer<views::WeekCalendarView> m_week;
    QPointer<QDialog> m_sheet;
    QString m_sheetKey; // which presentation the open sheet shows
    bool m_keyboardToSelection = false; // a save selected its item
};

} // namespace vandrel
