#include "Vandrel/editing/ui/detail/DetailActionRunner.h"

#include <QPointer>

namespace vandrel::detail {

DetailActionRunner::DetailActionRunner(CalendarEvent item, ChangeCallback onChange, QObject *parent)
    : QObject(parent), m_item(std::move(item)), m_onChange(std::move(onChange))
{
}

QCoro::Task<> DetailActionRunner::deleteItem()
{
    return runChange(ItemChangeKind::remove);
}

QCoro::Task<> DetailActionRunner::toggleDone()
{
    return runChange(ItemChangeKind::toggleDone);
}

QCoro::Task<> DetailActionRunner::convertTask()
{
    return runChange(ItemChangeKind::convert);
}

QCoro::Task<> DetailActionRunner::runChange(ItemChangeKind kind)
{
    QPointer<DetailActionRunner> self(this);
    setWorking(true);
    setActionError(std::nullopt);
    // The sheet may close meanwhile; the change still refreshes the window.
    const ItemChangeOutcome outcome = co_await changeItem(kind, m_item, m_onChange);
    if (!self)
        co_return;
    if (outcome.sentence)
        setActionError(outcome.sentence);
    else
        Q_EMIT closeRequested();
    setWorking(false);
}

void DetailActionRunner::setWorking(bool working)
{
    m_working = working;
    Q_EMIT stateChanged();
}

void DetailActionRunner::setActionError(std::optional<QString> error)
{
    m_actionError = std::move(error);
    Q_EMIT stateChanged();
}

} // namespace vandrel::detail
