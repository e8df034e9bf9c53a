/*
 * Tracks which course sheet is wanted and opens it as a dialog. CourseSheets holds the current
 * edit request, the current rename request and a rename held back until the edit sheet closes, and
 * signals each change. CourseSheetsPresenter listens to those signals and builds a
 * CourseEditDialog or a CourseRenameDialog. The order is: requestEdit, then the edit dialog's save
 * calling courseSaved, then its queued finish calling editSheetDismissed, which promotes any
 * pending rename, then renameSheetDismissed. The sheet-showing flag stays set from the edit
 * request until the last sheet closes.
 */
#include "CourseSheets.h"

#include "CourseEditDialog.h"
#include "CourseRenameDialog.h"

#include "Vandrel/editing/CourseSheetFlag.h"
#include "Vandrel/editing/CourseStore.h"

namespace vandrel {

CourseSheets::CourseSheets(CourseStore &store, QObject *parent) : QObject(parent), m_store(store)
{
}

void CourseSheets::addCourse()
{
    requestEdit(std::nullopt);
}

void CourseSheets::editCourse(const Course &course)
{
    requestEdit(course);
}

void CourseSheets::requestEdit(std::optional<Course> original)
{
    // Set before the request goes out: the sheet takes the focus from the
    // Settings window as soon as it appears.
    setCourseSheetShowing(true);
    // A fresh id each time, so two edits of the same course are still distinct requests.
    m_editing = EditRequest{QUuid::createUuid(), std::move(original)};
    Q_EMIT editingChanged();
}

void CourseSheets::courseSaved(const Course &course, const EditRequest &request)
{
    m_store.upsert(course);
    // Adding a course never leads to a rename. Only an edit whose code or name differs from the
    // original does, and that rename waits in m_pendingRename until the edit sheet is dismissed.
    if (!request.original)
        return;
    if (request.original->code == course.code && request.original->name == course.name)
        return;
    m_pendingRename = RenameRequest{QUuid::createUuid(), *request.original, course};
}

void CourseSheets::editSheetDismissed()
{
    m_editing.reset();
    Q_EMIT editingChanged();
    if (!m_pendingRename) {
        setCourseSheetShowing(false);
        return;
    }
    // The showing flag is left set here because the rename sheet follows straight on.
    // std::exchange also empties the pending slot.
    m_renaming = std::exchange(m_pendingRename, std::nullopt);
    Q_EMIT renamingChanged();
}

void CourseSheets::renameSheetDismissed()
{
    m_renaming.reset();
    setCourseSheetShowing(false);
    Q_EMIT renamingChanged();
}

CourseSheetsPresenter::CourseSheetsPresenter(CourseSheets &sheets, QWidget *host)
    : QObject(host), m_sheets(sheets), m_host(host)
{
    connect(&sheets, &CourseSheets::editingChanged, this, &CourseSheetsPresenter::showEditSheet);
    connect(&sheets, &CourseSheets::renamingChanged, this, &CourseSheetsPresenter::showRenameSheet);
}

void CourseSheetsPresenter::showEditSheet()
{
    const auto &request = m_sheets.editing();
    // editingChanged also fires when the request is cleared, and then there is nothing to show.
    if (!request)
        return;
    auto *dialog = new CourseEditDialog(m_sheets.store(), request->original, m_host->window());
    // The lambda keeps its own copy, since m_editing is reset when the sheet is dismissed.
    const CourseSheets::EditRequest saved = *request;
    connect(dialog, &CourseEditDialog::saved, this,
            [this, saved](const Course &course) { m_sheets.courseSaved(course, saved); });
    // Queued: the rename sheet must only appear once this one has gone.
    connect(dialog, &QDialog::finished, &m_sheets, &CourseSheets::editSheetDismissed, Qt::QueuedConnection);
    m_current = dialog;
    dialog->open();
    Q_EMIT sheetShown(dialog);
}

void CourseSheetsPresenter::showRenameSheet()
{
    const auto &request = m_sheets.renaming();
    if (!request)
        return;
    auto *dialog = new CourseRenameDialog(request->old, request->updated, m_host->window());
    connect(dialog, &QDialog::finished, &m_sheets, &CourseSheets::renameSheetDismissed);
    m_current = dialog;
    dialog->open();
    // Changes are loaded only once the dialog is already open.
    dialog->loadChanges();
    Q_EMIT sheetShown(dialog);
}

} // namespace vandrel
