#pragma once

#include "Vandrel/data/google/HttpExchange.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>
#include <type_traits>

// The REST client of Google Calendar and Google Tasks. It holds nothing
// between calls: no cache, no token, no retry.
namespace vandrel::CalendarService {

// One request with a bearer token and, when given, a compact JSON body.
// Answers with any status; throws NetworkError when none came.
QCoro::Task<HttpAnswer> sendRequest(QByteArray method, QUrl url, std::optional<QJsonObject> body, QString accessToken);

// The body of a status-200 answer to a GET of `url`; any other answer throws
// AuthError::http.
QCoro::Task<QByteArray> getBody(QUrl url, QString accessToken);

// GET `url` and decode the answer into a record; `decode` takes the body and
// throws DecodeError when it does not fit.
template<typename Decode>
auto get(QUrl url, QString accessToken, Decode decode)
    -> QCoro::Task<std::invoke_result_t<Decode, const QByteArray &>>
{
    const QByteArray body = co_await getBody(std::move(url), std::move(accessToken));
    co_return decode(body);
}

} // namespace vandrel::CalendarService
