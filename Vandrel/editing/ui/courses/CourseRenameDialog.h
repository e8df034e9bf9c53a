#pragma once

#include "Vandrel/editing/CourseRenamer.h"

#include <QDialog>
#include <QSet>

#include <QCoroTask>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QWidget;

namespace vandrel {

// Lists the coming events of a changed course with their new titles, lets
// the student untick the ones that are not this course, and retitles the rest.
class CourseRenameDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Phase { failed, loading, ready, applying, done };

    CourseRenameDialog(Course old, Course updated, QWidget *parent = nullptr);

    Phase phase() const { return m_phase; }
    const QList<CourseRenamer::Change> &changes() const { return m_changes; }
    const QSet<QString> &selected() const { return m_selected; }
    void setTicked(const QString &id, bool ticked);

    // The text the body shows for the phases that show one; empty otherwise.
    QString bodyText() const;
    QPushButton *dontRenameButton() const { return m_dontRename; }
    QPushButton *primaryButton() const { return m_primary; }
    QListView *list() const { return m_list; }

    // Looks for the changes; a result arriving after the dialog has gone is dropped.
    QCoro::Task<> loadChanges();
    // Retitles the ticked changes. Runs to its end even if the dialog goes;
    // announces the changed events once either way.
    void renameSelected();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<> rename(QPointer<CourseRenameDialog> dialog, QList<CourseRenamer::Change> chosen,
                                QList<CourseRenamer::Change> all, Course old, Course updated);
    void setPhase(Phase phase);
    void fillList();
    void itemChanged();
    void refresh();

    Course m_old;
    Course m_updated;
    Phase m_phase = Phase::loading;
    QList<CourseRenamer::Change> m_changes;
    QSet<QString> m_selected;
    QString m_failure;
    bool m_quitting = false; // while the application handles its Quit

    QStackedWidget *m_body;
    QWidget *m_loadingPage;
    QWidget *m_listPage;
    QLabel *m_message;
    QStandardItemModel *m_model;
    QListView *m_list;
    QWidget *m_applyingRow;
    QPushButton *m_dontRename;
    QPushButton *m_primary;
};

} // namespace vandrel
