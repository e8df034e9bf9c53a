#pragma once

#include "Vandrel/main/views/DayList.h"
#include "Vandrel/main/views/ViewStyles.h"

#include <QAbstractListModel>

namespace vandrel::views {

// The rows of a day list (headings, item rows, empty days) for a QListView;
// the delegate paints each from the row and its item.
class EventListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { KindRole = Qt::UserRole + 1, RowIDRole, EventIDRole };

    explicit EventListModel(QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setList(DayList list);
    const DayList &list() const { return m_list; }
    const DayListRow &rowAt(int row) const { return m_list.rows.at(row); }
    // The item of an item row, else null.
    const CalendarEvent *eventAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    DayList m_list;
    Clock m_clock = systemClock();
};

} // namespace vandrel::views
