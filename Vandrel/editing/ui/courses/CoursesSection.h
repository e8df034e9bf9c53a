#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vandrel {

class CourseSheets;
class CourseStore;

// The course list's block of the Settings window: a row per course with
// edit and remove buttons, and "Add Course…". Edits go through `sheets`.
// A saved list that could not be read, and a save that failed, are each
// said in one line.
class CoursesSection : public QWidget
{
    Q_OBJECT

public:
    CoursesSection(CourseSheets &sheets, CourseStore &store, const QString &footnote, QWidget *parent = nullptr);

    QPushButton *addButton() const { return m_add; }
    // The row widgets in list order; each holds an "edit" and a "remove" button.
    QList<QWidget *> rows() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuildRows();
    void showState();
    QWidget *row(int index);

    CourseSheets &m_sheets;
    CourseStore &m_store;
    QLabel *m_empty;
    QLabel *m_unreadable;
    QLabel *m_saveFailed;
    QVBoxLayout *m_rows;
    QPushButton *m_add;
};

// The section with its own sheets and their presenter, for the Settings window.
QWidget *createCoursesSection(QWidget *parent);

} // namespace vandrel
