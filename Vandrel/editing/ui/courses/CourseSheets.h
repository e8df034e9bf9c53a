#pragma once

#include "Vandrel/editing/Course.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <optional>

class QWidget;

namespace vandrel {

class CourseStore;

// Which course sheet is requested. A rename waits until the edit sheet that
// led to it has closed, so the two never overlap.
class CourseSheets : public QObject
{
    Q_OBJECT

public:
    struct EditRequest {
        QUuid id;
        std::optional<Course> original; // none: a course is being added
    };
    struct RenameRequest {
        QUuid id;
        Course old;
        Course updated;
    };

    explicit CourseSheets(CourseStore &store, QObject *parent = nullptr);

    CourseStore &store() const { return m_store; }
    const std::optional<EditRequest> &editing() const { return m_editing; }
    const std::optional<RenameRequest> &renaming() const { return m_renaming; }

    void addCourse();
    void editCourse(const Course &course);
    // The edit sheet's save: stores the course, and keeps a rename for later
    // when an existing course's code or name changed.
    void courseSaved(const Course &course, const EditRequest &request);
    void editSheetDismissed();
    void renameSheetDismissed();

Q_SIGNALS:
    void editingChanged();
    void renamingChanged();

private:
    void requestEdit(std::optional<Course> original);

    CourseStore &m_store;
    std::optional<EditRequest> m_editing;
    std::optional<RenameRequest> m_renaming;
    std::optional<RenameRequest> m_pendingRename;
};

// Opens the requested sheets as window-modal dialogs over `host`'s window.
class CourseSheetsPresenter : public QObject
{
    Q_OBJECT

public:
    CourseSheetsPresenter(CourseSheets &sheets, QWidget *host);

    QWidget *currentSheet() const { return m_current; }

Q_SIGNALS:
    // A sheet has been shown (for tests and screenshots).
    void sheetShown(QWidget *sheet);

private:
    void showEditSheet();
    void showRenameSheet();

    CourseSheets &m_sheets;
    QWidget *m_host;
    QPointer<QWidget> m_current;
};

} // namespace vandrel
