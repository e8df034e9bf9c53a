/*
 * Revokes a Google token by posting it form-encoded as "token=…" to the current revocation
 * endpoint. The answer's status is never read, and any exception from the exchange is dropped, so
 * a failed revocation does not stop the caller.
 */
#include "Vandrel/data/GoogleToken.h"

#include "Vandrel/data/GoogleEndpoints.h"
#include "Vandrel/data/HttpExchange.h"

#include <QNetworkRequest>

namespace vandrel::GoogleToken {

QCoro::Task<> revoke(QString token)
{
    QNetworkRequest request(GoogleEndpoints::current().revocation());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    const QByteArray body = QByteArrayLiteral("token=") + percentEncoded(token).toUtf8();
    try {
        co_await exchange(request, QByteArrayLiteral("POST"), body);
    } catch (...) {
        // A sign-out goes ahead whatever Google says.
    }
}

} // namespace vandrel::GoogleToken
