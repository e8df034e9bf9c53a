/*
 * Lists the model's upcoming items one text line each and keeps the highlight in step with the
 * model's selection in both directions. A click writes the row's id to the model, and
 * selectionChanged moves the highlight. Each row keeps its item's id under Qt::UserRole, which
 * links the two.
 */
#include "Vandrel/main/UpcomingList.h"

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/main/MainWindowModel.h"

#include <QLocale>

namespace vandrel {

UpcomingList::UpcomingList(MainWindowModel &model, QWidget *parent) : QListWidget(parent), m_model(model)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(&m_model, &MainWindowModel::eventsChanged, this, &UpcomingList::rebuild);
    connect(&m_model, &MainWindowModel::selectionChanged, this, &UpcomingList::followSelection);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { m_model.setSelectedID(item->data(Qt::UserRole).toString()); });
    // Filled once here; every later fill comes from eventsChanged.
    rebuild();
}

void UpcomingList::rebuild()
{
    // The rows are rebuilt from scratch, which loses the current row, so followSelection restores
    // it at the end.
    clear();
    const QLocale locale;
    const QTimeZone zone = systemZone();
    for (const CalendarEvent &item : m_model.upcomingEvents()) {
        const QDateTime start = item.start.toTimeZone(zone);
        // The date is taken in the system zone, giving for example "Mon 3 Mar".
        const QString day = locale.toString(start.date(), QStringLiteral("ddd d MMM"));
        const QString time = item.isAllDay ? QStringLiteral("all day") : shortTime(item.start);
        // Day, time and title are separated by three spaces; the calendar name is added in
        // parentheses only when it is set.
        QString line = QStringLiteral("%1   %2   %3").arg(day, time, shownText(item.title));
        if (item.calendarName)
            line += QStringLiteral("   (%1)").arg(*item.calendarName);
        auto *row = new QListWidgetItem(line, this);
        row->setData(Qt::UserRole, item.id);
    }
    followSelection();
}

void UpcomingList::followSelection()
{
    const std::optional<QString> selected = m_model.selectedID();
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *row = item(i);
        // The first matching row wins. With no selection, or an id not in the list, the highlight
        // is cleared.
        if (selected && row->data(Qt::UserRole).toString() == *selected) {
            setCurrentItem(row);
            scrollToItem(row, QAbstractItemView::PositionAtCenter);
            return;
        }
    }
    clearSelection();
}

} // namespace vandrel
