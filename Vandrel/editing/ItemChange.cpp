/*
 * Sends one delete, done toggle or conversion for an item and turns the result into an
 * ItemChangeOutcome. `send` picks the request path by kind; `sendDelete` and `sendDone` each fetch
 * an access token and then call the calendar service, while a conversion goes through
 * TaskMover::move. `changeItem` catches every failure as an exception_ptr. Two MoveError kinds
 * become outcomes with a sentence; every other failure goes to `failed`, which words it by kind
 * and logs it. Only a change that did not fail reaches `counted.succeeded()` and the awaited
 * refresh.
 */
#include "Vandrel/editing/ItemChange.h"

#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/changes/TaskRequests.h"
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/google/WorkInFlight.h"
#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/data/model/Error.h"
#include "Vandrel/editing/TaskMover.h"

#include <QDebug>

#include <exception>

namespace vandrel {

namespace {

// What a failed change says, and the console line that goes with it.
struct Wording {
    // Before the sentence of the error itself.
    QString failedPrefix;
    QString logPrefix;
    // A refused change (403) and a missing sign-in have sentences of their
    // own; a conversion has none and says what userMessage says.
    std::optional<QString> refused;
};

// Conversion leaves the switch and reaches the final return, so its `refused` is absent and
// `failed` never looks for sign-in errors on a conversion.
Wording wordingOf(ItemChangeKind kind)
{
    switch (kind) {
    case ItemChangeKind::remove:
        return {QStringLiteral("Couldn't delete it from Google Calendar. "), QStringLiteral("Delete failed: "),
                QStringLiteral("The app needs permission to change your calendar. Sign out and sign in again, then "
                               "try once more.")};
    case ItemChangeKind::toggleDone:
        return {QStringLiteral("Couldn't update Google Calendar. "), QStringLiteral("Close/reopen failed: "),
                QStringLiteral("The app needs permission to change your calendar and tasks. Sign out and sign in "
                               "again, then try once more.")};
    case ItemChangeKind::convert:
        break;
    }
    return {QStringLiteral("Couldn't convert it to coursework. "), QStringLiteral("Move failed: "), std::nullopt};
}

// Rethrows only to learn the exception's type. Its text goes to the console line alone; the
// student reads `userMessage` instead.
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

// The sentence of a change of `kind` that failed with `failure`; prints the
// console line when there is one.
QString failed(ItemChangeKind kind, const std::exception_ptr &failure)
{
    const Wording wording = wordingOf(kind);
    // For remove and toggle, an HTTP 403 AuthError or a NotSignedIn AuthError returns its own
    // sentence and is not logged. Any other AuthError, and the empty `catch (...)` for every other
    // type, fall through to the logged, prefixed wording.
    if (wording.refused) {
        try {
            std::rethrow_exception(failure);
        } catch (const AuthError &error) {
            if (error.kind() == AuthError::Kind::Http && error.status() == 403)
                return *wording.refused;
            if (error.kind() == AuthError::Kind::NotSignedIn)
                return QStringLiteral("Not signed in to Google.");
        } catch (...) {
        }
    }
    qWarning().noquote() << wording.logPrefix + textOf(failure);
    return wording.failedPrefix + userMessage(failure);
}

QCoro::Task<> sendDelete(CalendarEvent item)
{
    const QString token = co_await GoogleToken::accessToken();
    co_await CalendarService::deleteEvent(item.id, token);
}

QCoro::Task<> sendDone(CalendarEvent item)
{
    // A toggle always sends the opposite of the item's current state.
    const bool done = !item.isCompleted();
    const QString token = co_await GoogleToken::accessToken();
    // Actionable Google Tasks are marked done through their list and task identifiers, which are
    // dereferenced unchecked; every other item is marked on the event itself.
    if (item.isActionableGoogleTask())
        co_await CalendarService::setTaskDone(done, *item.taskListID, *item.apiTaskID, token);
    else
        co_await CalendarService::setEventDone(done, item.id, token);
}

// Sends the change; the new event's identifier for a conversion.
QCoro::Task<std::optional<QString>> send(ItemChangeKind kind, CalendarEvent item)
{
    if (kind == ItemChangeKind::convert)
        co_return co_await TaskMover::move(std::move(item));
    if (kind == ItemChangeKind::remove)
        co_await sendDelete(std::move(item));
    else
        co_await sendDone(std::move(item));
    co_return std::nullopt;
}

} // namespace

QCoro::Task<ItemChangeOutcome> changeItem(ItemChangeKind kind, CalendarEvent item, AfterChange refresh)
{
    // `counted` is named after the title before `item` is moved into `send`.
    WorkInFlight counted(item.title);
    ItemChangeOutcome outcome;
    std::exception_ptr failure;
    try {
        outcome.newId = co_await send(kind, std::move(item));
    } catch (const TaskMover::MoveError &error) {
        switch (error.kind()) {
        case TaskMover::MoveError::Kind::taskNotDeleted:
            outcome.newId = error.newId();
            // The event already exists, so its identifier is kept next to the sentence. The
            // outcome counts as done, and the refresh runs.
            outcome.sentence = QStringLiteral(
                "Added to your calendar, but the Google Task couldn't be deleted. Delete it in Google Tasks.");
            break;
        case TaskMover::MoveError::Kind::taskGone:
            // This case carries no identifier. It still reaches the refresh, so the view can drop
            // the task that is gone.
            outcome.sentence = QStringLiteral("This Google Task was already converted or deleted.");
            break;
        case TaskMover::MoveError::Kind::notATask:
            // Wrong input is treated like any other failure and gets the conversion wording.
            failure = std::current_exception();
            break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure returns before `succeeded` and the refresh.
    if (failure)
        co_return ItemChangeOutcome{failed(kind, failure), std::nullopt};
    counted.succeeded();
    // An empty `refresh` is skipped.
    if (refresh)
        co_await refresh();
    co_return outcome;
}

} // namespace vandrel
