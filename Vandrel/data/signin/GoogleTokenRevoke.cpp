/*
 * Posts a token to Google's revocation endpoint as a single form field and never rethrows. A
 * status other than 200 and a thrown exception are each written as one warning line built from the
 * status or from describe(failure).
 */
#include "Vandrel/data/signin/GoogleTokenRevoke.h"

#include "Vandrel/data/google/GoogleEndpoints.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/google/HttpExchange.h"
#include "Vandrel/data/google/WorkInFlight.h"
#include "Vandrel/data/model/Error.h"

#include <QNetworkRequest>

namespace vandrel::GoogleToken {

QCoro::Task<> revoke(QString token)
{
    // Held until the coroutine returns, so the count spans the suspension at the exchange as well
    // as the logging after it.
    const WorkInFlight counted;
    QNetworkRequest request(GoogleEndpoints::current().revocation());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The token goes through percentEncoded before being appended as UTF-8, since it sits inside a
    // form body after "token=".
    const QByteArray body = QByteArrayLiteral("token=") + percentEncoded(token).toUtf8();
    // A sign-out goes ahead whatever Google says; the status alone is logged,
    // never the token or the body.
    try {
        const HttpAnswer answer = co_await exchange(request, QByteArrayLiteral("POST"), body);
        // Only 200 counts as success; any other status, including other 2xx codes, is logged.
        if (answer.status != 200)
            qWarning().noquote() << QStringLiteral("Revoke failed: HTTP %1").arg(answer.status);
    } catch (const std::exception &failure) {
        qWarning().noquote() << QStringLiteral("Revoke failed: %1").arg(describe(failure));
    }
}

} // namespace vandrel::GoogleToken
