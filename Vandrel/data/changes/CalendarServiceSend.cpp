/*
 * Sends the calendar writes and turns each answer into success or an AuthError::http carrying the
 * status and the body text. Success is recorded with the event store only after Google accepted
 * the write. send and patchExpectingOk note a completed change, while sendDelete has the removed
 * items taken out of the cache.
 */
#include "Vandrel/data/changes/CalendarServiceSend.h"

#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/store/EventCache.h"

#include <QCoroFuture>

namespace vandrel::CalendarService {

namespace {

bool accepts(const QByteArray &method, int status)
{
    // Any 2xx counts for every method, and 410 counts only for DELETE: a POST answered 410 fails,
    // while a DELETE answered 410 is done.
    return (status >= 200 && status <= 299) || (method == "DELETE" && status == 410);
}

} // namespace

QCoro::Task<QByteArray> send(QByteArray method, QUrl url, std::optional<QJsonObject> body, QString accessToken)
{
    const HttpAnswer answer = co_await sendRequest(method, std::move(url), std::move(body), std::move(accessToken));
    if (!accepts(method, answer.status))
        throw AuthError::http(answer.status, QString::fromUtf8(answer.body));
    // This is reached only after an accepted answer, so a rejected write leaves no note.
    EventStore::noteChangeCompleted();
    co_return answer.body;
}

QCoro::Task<> sendDelete(QUrl url, QString accessToken, bool notFoundIsGone, EventStore::ItemFilter removed)
{
    const QByteArray method("DELETE");
    const HttpAnswer answer = co_await sendRequest(method, std::move(url), std::nullopt, std::move(accessToken));
    // 404 is accepted only when the caller passes notFoundIsGone; deleteTask does and deleteEvent
    // does not.
    if (!accepts(method, answer.status) && !(notFoundIsGone && answer.status == 404))
        throw AuthError::http(answer.status, QString::fromUtf8(answer.body));
    co_await EventStore::noteRemoval(removed);
}

QCoro::Task<> patchExpectingOk(QUrl url, QJsonObject body, QString accessToken)
{
    const HttpAnswer answer = co_await sendRequest(QByteArrayLiteral("PATCH"), std::move(url), std::move(body),
                                                   std::move(accessToken));
    // Exactly 200 is required, so a 204 that send would accept fails here.
    if (answer.status != 200)
        throw AuthError::http(answer.status, QString::fromUtf8(answer.body));
    EventStore::noteChangeCompleted();
}

} // namespace vandrel::CalendarService
