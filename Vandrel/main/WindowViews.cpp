#include "Vandrel/main/WindowViews.h"

#include "Vandrel/data/model/TitleParsing.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/editing/ui/DeleteConfirmation.h"
#include "Vandrel/editing/ui/EventEditorDialog.h"
#include "Vandrel/editing/ui/detail/EventDetailDialog.h"
#include "Vandrel/main/ContentView.h"
#include "Vandrel/main/ItemActions.h"
#include "Vandrel/main/MainWindowModel.h"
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

// The row that shows a listed item: its own, or for a task shown inside a
// class, the class's.
QString shownRowID(const QList<CalendarEvent> &upcoming, const QString &id)
{
    return TopicTaskIndex(upcoming).hostOf(id).value_or(id);
}

// After a save: the refreshed list first, then the saved item selected.
QCoro::Task<> refreshThenSelect(QPointer<MainWindowModel> model, QString id)
{
    co_await refreshAfterChange(model);
    if (model)
        model->setSelectedID(shownRowID(model->upcomingEvents(), listedItemID(model->events(), id)));
}

OnSaved refreshAndSelect(MainWindowModel &model)
{
    QPointer<MainWindowModel> guard(&model);
    return [guard](QString id) { return refreshThenSelect(guard, std::move(id)); };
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
    m_list->setClock([this] { return m_model.now(); });
    m_layout->addWidget(m_list, 1);

    connect(m_picker, &QButtonGroup::idClicked, this, [this](int id) {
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

void WindowViews::focusView()
{
    // Without a window manager to do it, nothing comes back when a sheet goes.
    window()->activateWindow();
    if (m_month)
        m_month->setFocus(Qt::OtherFocusReason);
    else if (m_week)
        m_week->setFocus(Qt::OtherFocusReason);
    else
        m_list->setFocus(Qt::OtherFocusReason);
}

void WindowViews::followMode()
{
    const TimetableViewMode mode = m_model.viewMode();
    m_picker->button(int(mode))->setChecked(true);
    if (mode == m_mode)
        return;
    m_mode = mode;
    // The month and week views start afresh each time they are chosen.
    delete m_month;
    delete m_week;
    m_list->setVisible(mode == TimetableViewMode::List);
    const auto clock = [this] { return m_model.now(); };
    if (mode == TimetableViewMode::Month) {
        m_month = new views::MonthCalendarView(clock, this);
        connect(m_month, &views::MonthCalendarView::itemSelected, this, &WindowViews::showDetails);
        m_layout->addWidget(m_month, 1);
    } else if (mode == TimetableViewMode::Week) {
        m_week = new views::WeekCalendarView(clock, this);
        connect(m_week, &views::WeekCalendarView::itemSelected, this, &WindowViews::showDetails);
        m_layout->addWidget(m_week, 1);
    }
    followActions();
    followEvents();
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
            QDialog *d = createEventEditor(window(), EditorMode::edit(item), refreshAndSelect(m_model));
            connect(d, &QDialog::finished, this, [this] { m_model.setEditingEvent(std::nullopt); });
            return d;
        };
    } else if (const auto request = m_model.newItem()) {
        key = QStringLiteral("new:") + request->id.toString();
        make = [this, day = request->day.toTimeZone(systemZone()).date()] {
            QDialog *d = createEventEditor(window(), EditorMode::create(day), refreshAndSelect(m_model));
            connect(d, &QDialog::finished, this, [this] { m_model.setNewItem(std::nullopt); });
            return d;
        };
    } else if (const auto detail = m_model.detailEvent()) {
        key = QStringLiteral("detail:") + detail->id;
        make = [this, item = *detail] {
            QPointer<MainWindowModel> model(&m_model);
            auto *d = new detail::EventDetailDialog(item, item.topicTasks(m_model.events()),
                                                    [model] { return refreshAfterChange(model); }, window());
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
        return;
    }
    m_sheet = make();
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->setWindowModality(Qt::WindowModal);
    m_sheet->open();
}

} // namespace vandrel

#include "WindowViews.moc"
