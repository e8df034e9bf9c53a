/*
 * Runs the detail sheet's three changes to one calendar item against Google, and turns failures
 * into a sentence and a log line. Each public action calls runChange, which marks the runner
 * working and starts the matching send coroutine. When that finishes, it either shows the
 * failure's sentence, or refreshes the window through the callback and asks the sheet to close.
 * describeFailure maps an exception to what the student reads and what goes to the log.
 */
#include "Vandrel/editing/ui/detail/DetailActionRunner.h"

#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/changes/TaskRequests.h"
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/google/WorkInFlight.h"
#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/data/model/Error.h"
#include "Vandrel/editing/TaskMover.h"

#include <QDebug>
#include <QPointer>

namespace vandrel::detail {

namespace {

// Rethrows to reach the exception's type. Anything not derived from std::exception is reported as
// "unknown error".
QString textOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return describe(error);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Yields the AuthError carried by the failure, or none for any other exception type.
std::optional<AuthError> authErrorOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthError &error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<> sendDelete(CalendarEvent item)
{
    const QString token = co_await GoogleToken::accessToken();
    co_await CalendarService::deleteEvent(item.id, token);
}

QCoro::Task<> sendDone(CalendarEvent item)
{
    // The new state is the opposite of the current one: a completed item is reopened and an open
    // one is completed.
    const bool done = !item.isCompleted();
    const QString token = co_await GoogleToken::accessToken();
    // Actionable Google Tasks are set through the tasks call with their list and task ids. Every
    // other item is updated as a calendar event.
    if (item.isActionableGoogleTask())
        co_await CalendarService::setTaskDone(done, *item.taskListID, *item.apiTaskID, token);
    else
        co_await CalendarService::setEventDone(done, item.id, token);
}

QCoro::Task<> sendConvert(CalendarEvent item)
{
    co_await TaskMover::move(std::move(item));
}

} // namespace

ActionFailure describeFailure(DetailAction action, const std::exception_ptr &failure)
{
    // Auth errors are examined only for delete and toggle; a convert failure always gets the
    // generic convert sentence.
    if (action != DetailAction::convert) {
        if (const auto auth = authErrorOf(failure)) {
            // These permission sentences come with an empty log line, so runChange logs nothing
            // for them.
            if (auth->kind() == AuthError::Kind::Http && auth->status() == 403)
                return {action == DetailAction::remove
                            ? QStringLiteral("The app needs permission to change your calendar. Sign out and sign "
                                             "in again, then try once more.")
                            : QStringLiteral("The app needs permission to change your calendar and tasks. Sign out "
                                             "and sign in again, then try once more."),
                        {}};
            if (auth->kind() == AuthError::Kind::NotSignedIn)
                return {QStringLiteral("Not signed in to Google."), {}};
        }
    }
    switch (action) {
    case DetailAction::remove:
        return {QStringLiteral("Couldn't delete it from Google Calendar. ") + userMessage(failure),
                QStringLiteral("Delete failed: ") + textOf(failure)};
    case DetailAction::toggleDone:
        return {QStringLiteral("Couldn't update Google Calendar. ") + userMessage(failure),
                QStringLiteral("Close/reopen failed: ") + textOf(failure)};
    case DetailAction::convert:
        break;
    }
    // Reached only for convert, since the other two cases return inside the switch.
    return {QStringLiteral("Couldn't convert it to coursework. ") + userMessage(failure),
            QStringLiteral("Move failed: ") + textOf(failure)};
}

DetailActionRunner::DetailActionRunner(CalendarEvent item, ChangeCallback onChange, QObject *parent)
    : QObject(parent), m_item(std::move(item)), m_onChange(std::move(onChange))
{
}

QCoro::Task<> DetailActionRunner::deleteItem()
{
    return runChange(DetailAction::remove);
}

QCoro::Task<> DetailActionRunner::toggleDone()
{
    return runChange(DetailAction::toggleDone);
}

QCoro::Task<> DetailActionRunner::convertTask()
{
    return runChange(DetailAction::convert);
}

QCoro::Task<> DetailActionRunner::runChange(DetailAction action)
{
    // succeeded() is called on this only when the change didn't fail.
    WorkInFlight counted(m_item.title);
    // Lets the code check after each await whether the runner still exists, as its sheet may be
    // deleted while the change runs.
    QPointer<DetailActionRunner> self(this);
    // The sheet may close meanwhile; the change still refreshes the window.
    const ChangeCallback onChange = m_onChange;
    setWorking(true);
    setActionError(std::nullopt);
    QCoro::Task<> change = action == DetailAction::remove ? sendDelete(m_item)
        : action == DetailAction::toggleDone              ? sendDone(m_item)
                                                          : sendConvert(m_item);
    std::exception_ptr failure;
    bool taskLeft = false;
    try {
        co_await std::move(change);
    } catch (const TaskMover::MoveError &error) {
        // A move that left the Google Task behind is not treated as a failure: it goes on to the
        // refresh and then shows a sentence instead of closing. Any other MoveError is a failure.
        taskLeft = error.kind() == TaskMover::MoveError::Kind::taskNotDeleted;
        if (!taskLeft)
            failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // On failure onChange is not called, and the runner's state is touched only if the runner
    // still exists.
    if (failure) {
        const ActionFailure said = describeFailure(action, failure);
        if (!said.logLine.isEmpty())
            qWarning().noquote() << said.logLine;
        if (self) {
            setActionError(said.sentence);
            setWorking(false);
        }
        co_return;
    }
    counted.succeeded();
    // Awaited before the close request, so the window refreshes first. It runs even if the runner
    // is gone, through the local copy.
    if (onChange)
        co_await onChange();
    if (!self)
        co_return;
    if (taskLeft)
        setActionError(QStringLiteral("Added to your calendar, but the Google Task couldn't be deleted. Delete it in "
                                      "Google Tasks."));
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
