/*
 * Sends authorized requests to Google's REST APIs. sendRequest adds the bearer token and an
 * optional compact JSON body and hands the request to exchange; getBody builds a GET on it that
 * accepts only status 200.
 */
#include "Vandrel/data/google/CalendarService.h"

#include "Vandrel/data/google/GoogleErrors.h"

#include <QJsonDocument>
#include <QNetworkRequest>

namespace vandrel::CalendarService {

QCoro::Task<HttpAnswer> sendRequest(QByteArray method, QUrl url, std::optional<QJsonObject> body, QString accessToken)
{
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + accessToken.toUtf8());
    QByteArray payload;
    // Without a body the request carries no Content-Type and an empty payload.
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    const HttpAnswer answer = co_await exchange(request, method, payload);
    co_return answer;
}

QCoro::Task<QByteArray> getBody(QUrl url, QString accessToken)
{
    const HttpAnswer answer = co_await sendRequest(QByteArrayLiteral("GET"), std::move(url), std::nullopt,
                                                   std::move(accessToken));
    // Only 200 passes; any other status throws, with the body read as UTF-8 for the error.
    if (answer.status != 200)
        throw AuthError::http(answer.status, QString::fromUtf8(answer.body));
    co_return answer.body;
}

} // namespace vandrel::CalendarService
