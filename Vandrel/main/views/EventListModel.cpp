/*
 * Presents a built DayList to a QListView as one flat row per entry. setList replaces the whole
 * list under a model reset, and data answers from each row's kind, reading an item row's event out
 * of the list's items by its index. Heading text is worked out on each request from the model's
 * clock.
 */
#include "Vandrel/main/views/EventListModel.h"

#include "platform/PlainText.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/main/views/CalendarAccessibility.h"
#include "Vandrel/main/views/RowPresentation.h"

namespace vandrel::views {

EventListModel::EventListModel(QObject *parent) : QAbstractListModel(parent)
{
}

void EventListModel::setList(DayList list)
{
    beginResetModel();
    m_list = std::move(list);
    endResetModel();
}

const CalendarEvent *EventListModel::eventAt(int row) const
{
    // Any row outside the list, such as -1 from an invalid index, gives null, so callers may pass
    // a row unchecked.
    if (row < 0 || row >= m_list.rows.size())
        return nullptr;
    const DayListRow &r = m_list.rows[row];
    return r.kind == DayListRow::Kind::Item ? &m_list.items[r.item] : nullptr;
}

int EventListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the root has children.
    return parent.isValid() ? 0 : int(m_list.rows.size());
}

QVariant EventListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.rows.size())
        return {};
    const DayListRow &row = m_list.rows[index.row()];
    switch (role) {
    case KindRole:
        return int(row.kind);
    case RowIDRole:
        return row.rowID;
    case EventIDRole:
        // Headings and empty days give an empty id.
        return row.kind == DayListRow::Kind::Item ? m_list.items[row.item].id : QString();
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        switch (row.kind) {
        case DayListRow::Kind::Heading:
            return dayHeading(row.dayStart, m_clock());
        case DayListRow::Kind::Empty:
            return row.text;
        case DayListRow::Kind::Item: {
            const CalendarEvent &event = m_list.items[row.item];
            QString text = eventTitleText(event).plain();
            // The tooltip and accessible text add the time, the place and the state text after the
            // plain title, e.g. "title, time, place" followed by the state text. The display text
            // is the title alone.
            if (role != Qt::DisplayRole) {
                if (const auto time = rowTimeText(event))
                    text += QStringLiteral(", ") + *time;
                if (const std::optional<QString> place = shownLocation(event))
                    text += QStringLiteral(", ") + *place;
                text += itemStateText(event);
            }
            return role == Qt::ToolTipRole ? platform::plain::toolTip(text) : text;
        }
        }
        break;
    case Qt::CheckStateRole:
        // A task is stated checked while done, as its row is struck through.
        if (row.kind == DayListRow::Kind::Item && m_list.items[row.item].isTask())
            return m_list.items[row.item].isCompleted() ? Qt::Checked : Qt::Unchecked;
        break;
    default:
        break;
    }
    return {};
}

} // namespace vandrel::views
