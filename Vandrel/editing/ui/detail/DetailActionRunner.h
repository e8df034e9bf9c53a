#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace vandrel::detail {

enum class DetailAction { remove, toggleDone, convert };

// The sentence under the buttons for a failed action, and the console line
// (empty when nothing is printed).
struct ActionFailure {
    QString sentence;
    QString logLine;
};
ActionFailure describeFailure(DetailAction action, const std::exception_ptr &failure);

// The sheet's changes to its item. Each clears the error, runs with `working`
// set, awaits the change callback after a success and then asks to close;
// after a failure the sheet stays with the sentence in `actionError`.
class DetailActionRunner : public QObject
{
    Q_OBJECT

public:
    using ChangeCallback = std::function<QCoro::Task<>()>;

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
    QCoro::Task<> runChange(DetailAction action);
    void setWorking(bool working);
    void setActionError(std::optional<QString> error);

    CalendarEvent m_item;
    ChangeCallback m_onChange;
    bool m_working = false;
    std::optional<QString> m_actionError;
};

} // namespace vandrel::detail
