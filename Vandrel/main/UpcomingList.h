#pragma once

#include <QListWidget>

namespace vandrel {

class MainWindowModel;

// Stands in for the day list until the views are installed: one plain line
// per upcoming item (day, time, title, calendar), the selection followed.
class UpcomingList : public QListWidget
{
    Q_OBJECT
public:
    explicit UpcomingList(MainWindowModel &model, QWidget *parent = nullptr);

private:
    void rebuild();
    void followSelection();

    MainWindowModel &m_model;
};

} // namespace vandrel
