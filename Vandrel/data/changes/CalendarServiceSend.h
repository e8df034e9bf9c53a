#pragma once

#include "Vandrel/data/google/CalendarService.h"
#include "Vandrel/data/store/EventCache.h"

// The write side of the REST client, which only the application uses.
namespace vandrel::CalendarService {

// A change that was accepted is noted beside the cache, so that no fetch
// that began before it replaces the cache.

// Sends `method` ("POST", "PATCH", "DELETE") and returns the answer's body
// for a status 200–299, or 410 for a DELETE (already gone); any other answer
// throws AuthError::http.
QCoro::Task<QByteArray> send(QByteArray method, QUrl url, std::optional<QJsonObject> body, QString accessToken);

// Sends a DELETE: done on 200–299 and 410, and on 404 too when
// `notFoundIsGone`; any other answer throws AuthError::http. Once done, the
// items `removed` names leave the cache.
QCoro::Task<> sendDelete(QUrl url, QString accessToken, bool notFoundIsGone, EventStore::ItemFilter removed);

// Sends a PATCH that counts as done only when answered with exactly 200, as
// closing and reopening require; any other answer throws AuthError::http.
QCoro::Task<> patchExpectingOk(QUrl url, QJsonObject body, QString accessToken);

} // namespace vandrel::CalendarService
