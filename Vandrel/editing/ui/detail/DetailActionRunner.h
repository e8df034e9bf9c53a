#pragma once

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/editing/ItemChange.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace vandrel::detail {

// The sheet's changes to its item. Each clears the error, runs with `working`
// set and asks to close when the change is done as asked; otherwise the
// sheet stays with the change's sentence in `actionError`. The change job
// refreshes the window, as it does for the item's menu.
class DetailActionRunner : public QObject
{
    Q_OBJECT

public:
    using ChangeCallback = AfterChange;

    DetailActionRunner(CalendarEvent item, ChangeCallback onChange, QObject *parent = nullptr);

    bool working() const { return m_working; }
    std::optional<QString> actionError() const { return m_actionError; }

    QCoro::Task<> deleteItem();
    QCoro::Task<> toggleDone();
    QCoro::Task<> convertTask();

Q_SIGNALS:
    void stateChanged();
    void closeRequested();

private:
    QCoro::Task<> runChange(ItemChangeKind kind);
    void setWorking(bool working);
    void setActionError(std::optional<QString> error);

    CalendarEvent m_item;
    ChangeCallback m_onChange;
    bool m_working = false;
    std::optional<QString> m_actionError;
};

} // namespace vandrel::detail
