#pragma once

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/editing/EditorSave.h"
#include "Vandrel/editing/ui/EditorRows.h"
#include "Vandrel/editing/ui/detail/DetailActionRunner.h"

#include <QDialog>
#include <QPointer>

class QVBoxLayout;
class QWidget;

namespace vandrel::detail {

// The sheet that shows one item in full, with its actions at the foot.
class EventDetailDialog : public QDialog
{
    Q_OBJECT

public:
    EventDetailDialog(CalendarEvent item, QList<CalendarEvent> topicTasks, DetailActionRunner::ChangeCallback onChange,
                      QWidget *parent = nullptr);

    // What the window does once its Edit's editor saved (the refresh and the
    // saved item shown); without it, the change callback runs instead.
    void setOnSaved(OnSaved onSaved) { m_onSaved = std::move(onSaved); }
    // The days the view that shows the item can show, for the editor's note.
    void setShownDays(const ShownDays &days) { m_shownDays = days; }

    DetailActionRunner &runner() { return *m_runner; }
    // The editor opened by Edit over this sheet, while it is shown.
    QDialog *editor() const { return m_editor; }
    void done(int result) override;

private:
    void build();
    void rebuildActions();
    void confirmDelete();
    void openEditor();

    CalendarEvent m_item;
    QList<CalendarEvent> m_topicTasks;
    DetailActionRunner::ChangeCallback m_onChange;
    OnSaved m_onSaved;
    ShownDays m_shownDays = ShownDays::list(QDate::currentDate());
    DetailActionRunner *m_runner;
    QPointer<QDialog> m_editor;
    QWidget *m_actions = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace vandrel::detail
