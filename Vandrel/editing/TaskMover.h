#pragma once

#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/editing/CourseworkKind.h"

#include <QJsonObject>
#include <QString>

#include <QCoroTask>

#include <optional>

// Turns a Google Task into coursework: a free event in the primary calendar,
// then the task deleted. Callers refresh and word the outcome themselves.
namespace vandrel::TaskMover {

class MoveError : public Error
{
public:
    enum class Kind { taskNotDeleted, notATask, taskGone };

    // The event `newId` exists, but the Google Task could not be deleted.
    static MoveError taskNotDeleted(QString newId) { return MoveError(Kind::taskNotDeleted, std::move(newId)); }
    // The item lacks the Google Tasks identifiers.
    static MoveError notATask() { return MoveError(Kind::notATask, {}); }
    // The task is no longer at Google (converted or deleted already);
    // nothing was made.
    static MoveError taskGone() { return MoveError(Kind::taskGone, {}); }

    Kind kind() const { return m_kind; }
    QString newId() const { return m_newId; }
    QString describe() const override;

private:
    MoveError(Kind kind, QString newId) : m_kind(kind), m_newId(std::move(newId)) {}
    Kind m_kind;
    QString m_newId;
};

// The first coursework kind whose upper-cased label begins a word of the
// title; `other` is never found.
std::optional<CourseworkKind> kind(const QString &title);

// The insert that makes coursework of `task`, in the system zone.
QJsonObject conversionBody(const CalendarEvent &task);

// Converts `task` and returns the new event's identifier. Throws notATask
// before anything is sent; taskGone, with nothing made, when Google no longer
// has the task; the token's, the task read's or the insert's error unchanged;
// and taskNotDeleted when only the deletion failed. A second conversion of a
// task waits for one under way in this process, so it finds the task gone.
QCoro::Task<QString> move(CalendarEvent task);

} // namespace vandrel::TaskMover
