#include "Vandrel/data/signin/GoogleTokenRevoke.h"

#include "Vandrel/data/google/GoogleEndpoints.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/google/HttpExchange.h"
#include "Vandrel/data/model/Error.h"

#include <QEventLoop>
#include <QNetworkRequest>
#include <QTimer>

namespace vandrel::GoogleToken {

namespace {

int inFlight = 0;
QEventLoop *waiting = nullptr; // the loop of waitForRevocations, while it runs

// Counts one revocation for as long as it lives.
struct InFlight {
    InFlight() { ++inFlight; }
    ~InFlight()
    {
        if (--inFlight == 0 && waiting)
            waiting->quit();
    }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;
};

} // namespace

QCoro::Task<> revoke(QString token)
{
    const InFlight counted;
    QNetworkRequest request(GoogleEndpoints::current().revocation());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    const QByteArray body = QByteArrayLiteral("token=") + percentEncoded(token).toUtf8();
    // A sign-out goes ahead whatever Google says; the status alone is logged,
    // never the token or the body.
    try {
        const HttpAnswer answer = co_await exchange(request, QByteArrayLiteral("POST"), body);
        if (answer.status != 200)
            qWarning().noquote() << QStringLiteral("Revoke failed: HTTP %1").arg(answer.status);
    } catch (const std::exception &failure) {
        qWarning().noquote() << QStringLiteral("Revoke failed: %1").arg(describe(failure));
    }
}

int revocationsInFlight()
{
    return inFlight;
}

bool waitForRevocations(std::chrono::milliseconds limit)
{
    if (inFlight == 0 || waiting)
        return inFlight == 0;
    QEventLoop loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    waiting = &loop;
    loop.exec();
    waiting = nullptr;
    return inFlight == 0;
}

} // namespace vandrel::GoogleToken
