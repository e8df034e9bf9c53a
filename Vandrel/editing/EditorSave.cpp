/*
 * Turns an editor's values into one Google Calendar request and sends it from a coroutine. For a
 * new item, saveRequest builds a full body, with a recurrence rule when the item repeats. For an
 * edited item, it builds a patch body and removes every part the student did not change.
 * saveEditor marks the state as saving and awaits the token and the request. On failure,
 * saveFailure turns the exception into a sentence for the sheet and an optional log line. On
 * success, it awaits onSaved and then asks the sheet to close. The state is held through a
 * QPointer and checked after each await.
 */
#include "Vandrel/editing/EditorSave.h"

#include "Vandrel/data/changes/CalendarServiceSend.h"
#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/google/CalendarService.h"
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/google/WorkInFlight.h"
#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/model/TitleParsing.h"
#include "Vandrel/editing/EditorState.h"

#include <QDebug>
#include <QJsonArray>

namespace vandrel {

namespace {

using CalendarService::ColourState;

std::optional<QString> unlessEmpty(const QString &text)
{
    // Empty location or notes text is passed on as absent rather than as empty text.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The colour of an edit: sent only when a choice was made that differs from
// what the item had.
ColourState editedColour(const EditorState &state)
{
    // The choice is an optional of an optional id: outer absent means no choice was made, inner
    // absent means the colour was cleared.
    const ColourChoice choice = state.colourChoice();
    // Choosing again the colour the item already had sends nothing, just as making no choice does.
    if (!choice || *choice == state.originalColour())
        return ColourState::leaveOut();
    return *choice ? ColourState::set(**choice) : ColourState::clear();
}

// Whether the day, a time or all-day differs from the edited item's. Times
// count by hour and minute, the only parts a save sends.
bool datesEdited(const EditorState &state, const CalendarEvent &item)
{
    const QTimeZone zone = state.zone();
    // Compared in the editor's zone, so the item's date is the one the student sees there.
    if (state.allDay() != item.isAllDay || state.day() != item.start.toTimeZone(zone).date())
        return true;
    // For all-day items, only the day and the all-day switch matter; their times are not compared.
    if (state.allDay())
        return false;
    const auto clock = [&zone](const QDateTime &time) {
        const QTime local = time.toTimeZone(zone).time();
        // Seconds are dropped: 09:30:45 and 09:30:00 both count as minute 570.
        return local.hour() * 60 + local.minute();
    };
    return clock(state.startTime()) != clock(item.start) || clock(state.endTime()) != clock(item.end);
}

// Identifier and request, once the token is there.
QCoro::Task<QString> send(SaveRequest request)
{
    // A bad identifier fails here, before anything is sent.
    const QUrl url = request.create ? QUrl() : CalendarService::eventURL(request.eventId);
    const QString token = co_await GoogleToken::accessToken();
    // A create returns the identifier Google assigns; a patch returns the edited item's own id.
    if (request.create)
        co_return co_await CalendarService::createEvent(request.body, token);
    co_await CalendarService::send(QByteArrayLiteral("PATCH"), url, request.body, token);
    co_return request.eventId;
}

struct Sent {
    QString id;
    std::exception_ptr failure;
};

QCoro::Task<Sent> sendCaught(SaveRequest request)
{
    try {
        // Awaited apart from the braces: GCC 12 mishandles a co_await inside them.
        QString id = co_await send(std::move(request));
        co_return Sent{std::move(id), nullptr};
    } catch (...) {
        co_return Sent{QString(), std::current_exception()};
    }
}

QCoro::Task<> awaitOnSaved(OnSaved onSaved, QString id)
{
    // Without a callback there is simply no refresh.
    if (!onSaved)
        co_return;
    try {
        co_await onSaved(id);
    } catch (const std::exception &error) {
        qWarning().noquote() << "Save: the refresh after saving failed:" << describe(error);
    }
}

} // namespace

SaveRequest saveRequest(const EditorState &state)
{
    const QTimeZone zone = state.zone();
    QString summary = state.effectiveTitle();
    // An edited item already marked completed keeps its check mark: if the title lacks it, "✓ " is
    // put back in front.
    if (state.isEditing() && state.original()->isCompleted() && !startsWithCheckMark(summary))
        summary = QStringLiteral("\u2713 ") + summary;

    const QDate first = state.firstOccurrenceDay();
    QDateTime start, end;
    if (state.allDay()) {
        // All-day items run from midnight of the first day to midnight span days later; a span of
        // 2 starting on the 3rd ends at midnight on the 5th.
        start = atLocalTime(first, 0, 0, 0, zone);
        end = atLocalTime(first.addDays(state.allDaySpan()), 0, 0, 0, zone);
        // An end that atLocalTime cannot form falls back to the start.
        if (!end.isValid())
            end = start;
    } else {
        start = state.timedStart();
        end = state.timedEnd();
    }
    const QString location = state.location().trimmed();
    const QString notes = state.notes().trimmed();

    SaveRequest request;
    // A new item sends every field; its colour is sent only when effectiveColour gives one.
    if (!state.isEditing()) {
        const std::optional<QString> colour = state.effectiveColour();
        request.body = CalendarService::eventBody(summary, unlessEmpty(location), unlessEmpty(notes), state.allDay(),
                                                  start, end, state.isCoursework(),
                                                  colour ? ColourState::set(*colour) : ColourState::leaveOut());
        // The recurrence array holds the single RRULE line the state builds.
        if (state.isRepeating())
            request.body.insert(QStringLiteral("recurrence"), QJsonArray{state.recurrenceRule()});
        return request;
    }

    // Only what the student changed is sent: a title or a time changed on
    // another device since the editor opened stays, HTML notes shown as
    // plain text stay as they are on Google, and a value the editor derived
    // (the type a busy one-day all-day item opens with) is never sent.
    using Property = EditorState::Property;
    const CalendarEvent &item = *state.original();
    // A property counts as changed only if the student touched it and its value differs from the
    // item's, so touching a field and then restoring it sends nothing.
    const auto changed = [&state](Property property, bool differs) { return state.edited(property) && differs; };
    const std::optional<QString> changedLocation =
        changed(Property::location, state.location() != item.location.value_or(QString()))
            ? std::optional<QString>(location)
            : std::nullopt;
    const std::optional<QString> changedNotes =
        changed(Property::notes, state.notes() != state.originalNotes()) ? std::optional<QString>(notes) : std::nullopt;
    request.create = false;
    request.eventId = item.id;
    request.body = CalendarService::eventBody(summary, changedLocation, changedNotes, state.allDay(), start, end,
                                              state.isCoursework(), editedColour(state));
    // The summary is sent only on a real title change, so the check mark put back above is not
    // sent by itself.
    if (!changed(Property::title, state.effectiveTitle() != item.title.trimmed()))
        request.body.remove(QStringLiteral("summary"));
    // Coursework is compared with whether the item is marked free; the transparency is sent only
    // when these disagree after an edit.
    if (!changed(Property::isCoursework, state.isCoursework() != item.isMarkedFree()))
        request.body.remove(QStringLiteral("transparency"));
    const bool datesTouched = state.edited(Property::day) || state.edited(Property::allDay) ||
                              state.edited(Property::startTime) || state.edited(Property::endTime);
    // Start and end travel together: both are dropped unless a date field was touched and the day,
    // the all-day switch or a minute actually differs.
    if (!datesTouched || !datesEdited(state, item)) {
        request.body.remove(QStringLiteral("start"));
        request.body.remove(QStringLiteral("end"));
    }
    return request;
}

SaveFailure saveFailure(const std::exception_ptr &error)
{
    // The exception is rethrown twice: the first pass picks special sentences for authorization
    // errors, the second prints any failure for the log.
    try {
        std::rethrow_exception(error);
    } catch (const AuthError &auth) {
        // A 403 and a missing sign-in each get their own sentence and no log line.
        if (auth.kind() == AuthError::Kind::Http && auth.status() == 403)
            return {QStringLiteral("The app needs permission to change your calendar. Sign out and sign in again, "
                                   "allowing changes to your calendar, then try once more."),
                    std::nullopt};
        if (auth.kind() == AuthError::Kind::NotSignedIn)
            return {QStringLiteral("Not signed in to Google."), std::nullopt};
    } catch (...) {
    }
    QString printed;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        printed = describe(failure);
    } catch (...) {
        printed = QStringLiteral("unknown error");
    }
    // The student's sentence comes from userMessage; the log line carries the printed exception.
    return {QStringLiteral("Couldn't save to Google Calendar. ") + userMessage(error),
            QStringLiteral("Save failed: ") + printed};
}

QCoro::Task<> saveEditor(QPointer<EditorState> state, OnSaved onSaved)
{
    if (!state || !state->canSave())
        co_return;
    // Counts this save as work in flight for the whole coroutine, so a quit can wait for it.
    WorkInFlight counted(state->effectiveTitle());
    state->setSaving(true);
    state->setError(std::nullopt);
    // The request is built before the first suspension, so edits made in the sheet afterwards do
    // not change what is sent.
    const Sent sent = co_await sendCaught(saveRequest(*state));

    if (sent.failure) {
        const SaveFailure failure = saveFailure(sent.failure);
        if (failure.logLine)
            qWarning().noquote() << *failure.logLine;
        // The sheet may have closed while the request was out; then no error is shown and nothing
        // is reset.
        if (state) {
            state->setError(failure.sentence);
            state->setSaving(false);
        }
        co_return;
    }
    // Reached only after a successful send, before the refresh runs.
    counted.succeeded();
    // Awaited before dismissing, so the sheet closes only after the refresh has finished or
    // failed.
    co_await awaitOnSaved(std::move(onSaved), sent.id);
    // Checked again, since the refresh is a further suspension.
    if (state) {
        Q_EMIT state->dismissRequested();
        state->setSaving(false);
    }
}

} // namespace vandrel
