#include "Vandrel/main/WindowViews.h"

#include "Vandrel/data/display/WindowFit.h"

#include "Vandrel/data/model/TitleParsing.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/editing/ui/DeleteConfirmation.h"
#include "Vandrel/editing/ui/SheetScroll.h"
#include "Vandrel/editing/ui/EventEditorDialog.h"
#include "Vandrel/editing/ui/detail/EventDetailDialog.h"
#include "Vandrel/main/ContentView.h"
#include "Vandrel/main/ItemActions.h"
#include "Vandrel/main/MainWindowModel.h"
#include "Vandrel/main/views/CalendarShared.h"
#include "Vandrel/main/views/DayList.h"
#include "Vandrel/main/views/EventListView.h"
#include "Vandrel/main/views/MonthCalendarView.h"
#include "Vandrel/main/views/RowPresentation.h"
#include "Vandrel/main/views/WeekCalendarView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace vandrel {

namespace {

// The item to select for a saved one: itself, or for a new repeating item,
// whose occurrences alone are listed ("<id>_<start>"), its first occurrence.
QString listedItemID(const QList<CalendarEvent> &items, const QString &id)
{
    const QString occurrence = id + QLatin1Char('_');
    std::optional<CalendarEvent> first;
    for (const CalendarEvent &item : items) {
        if (item.id == id)
            return id;
        if (item.id.startsWith(occurrence) && (!first || item.start < first->start))
            first = item;
    }
    return first ? first->id : id;
}

// The days the view in `mode` can show on `now`, for the editor's note
// under Date and Until: the list from today, the calendars the fetched days.
ShownDays shownDaysOf(TimetableViewMode mode, const QDateTime &now)
{
    if (mode == TimetableViewMode::List)
        return {LocalDays().dateOf(now), LocalDays().dateOf(now).addDays(views::dayListDays - 1),
                QStringLiteral("The list")};
    return {views::firstLoadedDay(now), views::lastLoadedDay(now),
            mode == TimetableViewMode::Month ? QStringLiteral("The month view") : QStringLiteral("The week view")};
}

// The row that shows a listed item: its own, or for a task shown inside a
// class, the class's.
QString shownRowID(const QList<CalendarEvent> &upcoming, const QString &id)
{
    return TopicTaskIndex(upcoming).hostOf(id).value_or(id);
}

// After a save: the refreshed list first, then the saved item selected and
// shown, also when it was selected before and moved to another day.
QCoro::Task<> refreshThenSelect(QPointer<MainWindowModel> model, QPointer<WindowViews> views, QString id)
{
    co_await refreshAfterChange(model);
    if (!model)
        co_return;
    model->setSelectedID(shownRowID(model->upcomingEvents(), listedItemID(model->events(), id)));
    if (views)
        views->savedItemSelected();
}

OnSaved refreshAndSelect(MainWindowModel &model, WindowViews *views)
{
    QPointer<MainWindowModel> guard(&model);
    QPointer<WindowViews> shown(views);
    return [guard, shown](QString id) { return refreshThenSelect(guard, shown, std::move(id)); };
}

// Tells every window's views that the stored view mode changed.
class ViewModeBroadcast : public QObject
{
    Q_OBJECT
public:
    static ViewModeBroadcast &instance()
    {
        static ViewModeBroadcast broadcast;
        return broadcast;
    }
Q_SIGNALS:
    void changed();
};

const QList<std::pair<TimetableViewMode, QString>> &pickerEntries()
{
    static const QList<std::pair<TimetableViewMode, QString>> entries = {
        {TimetableViewMode::List, QStringLiteral("List")},
        {TimetableViewMode::Month, QStringLiteral("Month")},
        {TimetableViewMode::Week, QStringLiteral("Week")},
    };
    return entries;
}


// Whether the student was in a sheet that goes (or in one over it): the
// application is active and its activation is still in the sheet, gone with
// it, or back on the window under it.
bool studentWasIn(const QWidget *sheet, const QWidget *window)
{
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return false;
    const QWidget *active = QApplication::activeWindow();
    if (!active || active == window)
        return true;
    for (; active; active = active->parentWidget()) {
        if (active == sheet)
            return true;
    }
    return false;
}

} // namespace

void WindowViews::install()
{
    ContentView::setViewAreaFactory(
        [](MainWindowModel &model, QWidget *parent) -> QWidget * { return new WindowViews(model, parent); });
}

WindowViews::WindowViews(MainWindowModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_picker(new QButtonGroup(this)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(6);

    auto *pickerBox = new QWidget(this);
    pickerBox->setMaximumWidth(320);
    pickerBox->setAccessibleName(QStringLiteral("View"));
    auto *pickerLayout = new QHBoxLayout(pickerBox);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(0);
    for (const auto &[mode, text] : pickerEntries()) {
        auto *button = new QPushButton(text, pickerBox);
        button->setCheckable(true);
        m_picker->addButton(button, int(mode));
        pickerLayout->addWidget(button);
    }
    auto *pickerRow = new QHBoxLayout;
    pickerRow->addStretch(1);
    pickerRow->addWidget(pickerBox, 3);
    pickerRow->addStretch(1);
    m_layout->addLayout(pickerRow);

    m_list = new views::EventListView(this);
    // Heard first as the keyboard comes to the list.
    m_list->setAccessibleName(QStringLiteral("Items by day"));
    m_list->setClock([this] { return m_model.now(); });
    m_layout->addWidget(m_list, 1);

    // Toggled, not clicked: assistive technology's Toggle checks a button without a click.
    connect(m_picker, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on || TimetableViewMode(id) == m_model.viewMode())
            return;
        m_model.setViewMode(TimetableViewMode(id));
        Q_EMIT ViewModeBroadcast::instance().changed();
    });
    connect(&ViewModeBroadcast::instance(), &ViewModeBroadcast::changed, this, &WindowViews::followMode);
    connect(&m_model, &MainWindowModel::viewModeChanged, this, &WindowViews::followMode);
    connect(&m_model, &MainWindowModel::eventsChanged, this, &WindowViews::followEvents);
    connect(&m_model, &MainWindowModel::eventsChanged, this, &WindowViews::followActions);
    connect(&m_model, &MainWindowModel::signedInChanged, this, &WindowViews::followActions);
    connect(&m_model, &MainWindowModel::selectionChanged, this, &WindowViews::followSelection);
    connect(&m_model, &MainWindowModel::presentationChanged, this, &WindowViews::followPresentation);
    connect(m_list, &views::EventListView::itemClicked, this, &WindowViews::showDetails);
    connect(m_list, &views::EventListView::taskClicked, this,
            [this](const CalendarEvent &task) { m_model.setDetailEvent(task); });
    // The highlight follows the keyboard's row.
    connect(m_list, &views::EventListView::currentItemMoved, &m_model, &MainWindowModel::setSelectedID);

    m_mode = TimetableViewMode(-1);
    followActions();
    followEvents();
    // The selection the window starts with is shown, not scrolled to.
    m_list->setScrollsToSelection(false);
    followSelection();
    m_list->setScrollsToSelection(true);
    followMode();
}

QAbstractButton *WindowViews::pickerButton(TimetableViewMode mode) const
{
    return m_picker->button(int(mode));
}

void WindowViews::showDetails(const CalendarEvent &item)
{
    m_model.setSelectedID(item.id);
    m_model.setDetailEvent(item);
}

void WindowViews::savedItemSelected()
{
    m_list->revealSelection();
    m_keyboardToSelection = true;
}

QWidget *WindowViews::viewFocus() const
{
    if (m_month) {
        // After a save, the saved item in the selected day's list.
        const views::EventListView *rows = m_month->dayList();
        if (m_keyboardToSelection && rows->selectedID() && rows->listModel().list().rowOf(*rows->selectedID()) >= 0)
            return m_month->dayList();
        return m_month->slider()->keyboardTarget();
    }
    // The week page's keyboard is on the selected item.
    if (m_week)
        return m_week->slider()->keyboardTarget();
    return m_list;
}

void WindowViews::takeKeyboard()
{
    viewFocus()->setFocus(Qt::OtherFocusReason);
}

void WindowViews::focusInEvent(QFocusEvent *event)
{
    // Given the focus, the shown view takes it.
    QWidget::focusInEvent(event);
    viewFocus()->setFocus(event->reason());
}

bool WindowViews::viewHasKeyboard() const
{
    const QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return false;
    for (const QWidget *view : {static_cast<const QWidget *>(m_list), static_cast<const QWidget *>(m_monthArea.data()),
                                static_cast<const QWidget *>(m_week.data())}) {
        if (view && (view == focused || view->isAncestorOf(focused)))
            return true;
    }
    return false;
}

void WindowViews::focusView()
{
    // Without a window manager to do it, nothing comes back when a sheet goes.
    window()->activateWindow();
    takeKeyboard();
}

void WindowViews::followMode()
{
    const TimetableViewMode mode = m_model.viewMode();
    m_picker->button(int(mode))->setChecked(true);
    // Tab stops on the checked view button, as in any group of choices.
    for (QAbstractButton *button : m_picker->buttons())
        button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The view shown now takes the keyboard where the one it replaces had it,
    // before that one goes, so that the keyboard never lands elsewhere.
    const bool keyboardInView = viewHasKeyboard();
    // The month and week views start afresh each time they are chosen.
    QWidget *old = m_monthArea ? static_cast<QWidget *>(m_monthArea) : m_week;
    m_monthArea = nullptr;
    m_month = nullptr;
    m_week = nullptr;
    if (mode == TimetableViewMode::List)
        m_list->show();
    const auto clock = [this] { return m_model.now(); };
    if (mode == TimetableViewMode::Month) {
        m_month = new views::MonthCalendarView(clock);
        m_monthArea = scrollingBody(m_month);
        connect(m_month, &views::MonthCalendarView::itemSelected, this, &WindowViews::showDetails);
        m_layout->addWidget(m_monthArea, 1);
        // Shown now rather than at the next turn of the event loop, so that
        // the window's least size is measured with it.
        if (isVisible())
            m_monthArea->show();
    } else if (mode == TimetableViewMode::Week) {
        m_week = new views::WeekCalendarView(clock, this);
        connect(m_week, &views::WeekCalendarView::itemSelected, this, &WindowViews::showDetails);
        m_layout->addWidget(m_week, 1);
    }
    QWidget *view = m_month ? static_cast<QWidget *>(m_month) : m_week ? static_cast<QWidget *>(m_week) : m_list;
    if (keyboardInView) {
        (m_monthArea ? m_monthArea.data() : view)->show();
        takeKeyboard();
    }
    delete old;
    m_list->setVisible(mode == TimetableViewMode::List);
    fitMonthArea();
    // A view made now would come last in the Tab order; it comes after the picker.
    if (view != m_list)
        QWidget::setTabOrder(m_picker->buttons().last(), view);
    followActions();
    followEvents();
    if (m_month)
        m_month->setSelectedID(m_model.selectedID());
    if (m_week)
        m_week->setSelectedID(m_model.selectedID());
}

void WindowViews::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitMonthArea();
}

void WindowViews::fitMonthArea()
{
    if (!m_monthArea || !m_month)
        return;
    const int whole = m_month->minimumSizeHint().height();
    // Never below the month's header and a row of its grid.
    const int least = std::min(whole, m_month->header()->sizeHint().height() + int(views::monthCellHeight));
    // Until shown its window is not whole enough to measure: the least, so
    // that the window's first size stands; it grows, if there is room, then.
    if (!isVisible()) {
        m_monthArea->setMinimumHeight(least);
        return;
    }
    // The window's smallest height less the area's, measured with the month
    // whole (a smaller one could hide under the content's own least height).
    m_monthArea->setMinimumHeight(whole);
    relayOut();
    const int others = window()->minimumSizeHint().height() - whole;
    const QRect area = fittingArea(screen());
    const int room = fittedWindowSize(QSize(0, area.height()), area).height() - others;
    m_monthArea->setMinimumHeight(std::clamp(room, least, whole));
    relayOut();
    // At once, before the window takes a size from the old minimum.
    if (QLayout *outer = window()->layout())
        outer->activate();
}

void WindowViews::relayOut()
{
    for (QWidget *w = m_monthArea; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->updateGeometry();
        if (w->layout())
            w->layout()->invalidate();
    }
}

void WindowViews::followEvents()
{
    const QDateTime now = m_model.now();
    if (m_mode == TimetableViewMode::List)
        m_list->setDayList(views::buildDayList(m_model.upcomingEvents(), now));
    if (m_month)
        m_month->setEvents(m_model.events());
    if (m_week)
        m_week->setEvents(m_model.events());
}

void WindowViews::followSelection()
{
    const std::optional<QString> id = m_model.selectedID();
    m_list->setSelectedID(id);
    if (m_month)
        m_month->setSelectedID(id);
    if (m_week)
        m_week->setSelectedID(id);
    if (!id || (!m_month && !m_week))
        return;
    // As the list scrolls to the selected item, a calendar view turns to its page.
    const QList<CalendarEvent> &items = m_model.events();
    const auto found =
        std::find_if(items.cbegin(), items.cend(), [&](const CalendarEvent &item) { return item.id == *id; });
    if (found == items.cend())
        return;
    if (m_month)
        m_month->showItem(*found);
    if (m_week)
        m_week->showItem(*found);
}

void WindowViews::followActions()
{
    const views::CalendarItemActions actions = makeItemActions(m_model);
    m_list->setActions(actions);
    if (m_month)
        m_month->setActions(actions);
    if (m_week)
        m_week->setActions(actions);
}

void WindowViews::followPresentation()
{
    // One sheet at a time: the confirmation first, then the editor, then details.
    QString key;
    std::function<QDialog *()> make;
    if (const auto deleting = m_model.deletingEvent()) {
        key = QStringLiteral("delete:") + deleting->id;
        make = [this, item = *deleting] {
            QPointer<MainWindowModel> model(&m_model);
            QMessageBox *box = makeDeleteConfirmation(
                item, [model, item] { QCoro::Task<> run = deleteItem(model, item); }, window());
            connect(box, &QDialog::finished, this, [this] { m_model.setDeletingEvent(std::nullopt); });
            return box;
        };
    } else if (const auto editing = m_model.editingEvent()) {
        key = QStringLiteral("edit:") + editing->id;
        make = [this, item = *editing] {
            EventEditorDialog *d = createEventEditor(window(), EditorMode::edit(item), refreshAndSelect(m_model, this));
            d->setShownDays(shownDaysOf(m_model.viewMode(), m_model.now()));
            connect(d, &QDialog::finished, this, [this] { m_model.setEditingEvent(std::nullopt); });
            return d;
        };
    } else if (const auto request = m_model.newItem()) {
        key = QStringLiteral("new:") + request->id.toString();
        make = [this, day = request->day.toTimeZone(systemZone()).date()] {
            EventEditorDialog *d = createEventEditor(window(), EditorMode::create(day), refreshAndSelect(m_model, this));
            d->setShownDays(shownDaysOf(m_model.viewMode(), m_model.now()));
            connect(d, &QDialog::finished, this, [this] { m_model.setNewItem(std::nullopt); });
            return d;
        };
    } else if (const auto detail = m_model.detailEvent()) {
        key = QStringLiteral("detail:") + detail->id;
        make = [this, item = *detail] {
            QPointer<MainWindowModel> model(&m_model);
            auto *d = new detail::EventDetailDialog(item, item.topicTasks(m_model.events()),
                                                    [model] { return refreshAfterChange(model); }, window());
            d->setOnSaved(refreshAndSelect(m_model, this));
            d->setShownDays(shownDaysOf(m_model.viewMode(), m_model.now()));
            connect(d, &QDialog::finished, this, [this] { m_model.setDetailEvent(std::nullopt); });
            return d;
        };
    }
    if (m_sheet && key == m_sheetKey)
        return;
    bool focusBack = false;
    if (m_sheet) {
        // Closing it clears its own request; the one asked for now stays.
        QDialog *old = m_sheet;
        m_sheet = nullptr;
        old->disconnect(this);
        focusBack = studentWasIn(old, window());
        old->close();
        old->deleteLater();
    }
    m_sheetKey = key;
    if (!make) {
        if (focusBack)
            focusView();
        m_keyboardToSelection = false;
        return;
    }
    m_sheet = make();
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    m_sheet->open();
}

} // namespace vandrel

#include "WindowViews.moc"
