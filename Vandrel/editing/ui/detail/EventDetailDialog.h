#pragma once

#include "Vandrel/data/EventModel.h"
#include "Vandrel/editing/ui/detail/DetailActionRunner.h"

#include <QDialog>

#include <functional>

class QVBoxLayout;
class QWidget;

namespace vandrel::detail {

// The sheet that shows one item in full, with its actions at the foot.
class EventDetailDialog : public QDialog
{
    Q_OBJECT

public:
    // Opens the editor on the item; the window sets it where an editor exists.
    using EditSeam = std::function<void(const CalendarEvent &)>;

    EventDetailDialog(CalendarEvent item, QList<CalendarEvent> topicTasks, DetailActionRunner::ChangeCallback onChange,
                      QWidget *parent = nullptr);

    void setEditSeam(EditSeam edit);
    DetailActionRunner &runner() { return *m_runner; }

private:
    void build();
    void rebuildActions();
    void confirmDelete();

    CalendarEvent m_item;
    QList<CalendarEvent> m_topicTasks;
    DetailActionRunner *m_runner;
    EditSeam m_edit;
    QWidget *m_actions = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace vandrel::detail
