/*
 * fetch makes one GET through the program's shared network access and reduces the reply to a
 * status, an absolute Location and a body. followSignInRedirect chains two of these: it stops
 * after the first when no Location comes back, and otherwise follows the Location, changed by
 * `rewrite` if one is given. fetchStatus keeps only the status of a single fetch.
 */
#include "common/BrowserStandIn.h"

#include "Vandrel/data/google/HttpExchange.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoroNetworkReply>

namespace teststand {

namespace {

struct Fetched {
    int status = 0;
    QUrl location;
    QByteArray body;
};

QCoro::Task<Fetched> fetch(QUrl url)
{
    QNetworkRequest request(url);
    // With manual redirects, a 3xx answer comes back here with its Location instead of being
    // followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = vandrel::networkAccess().get(request);
    co_await reply;
    // deleteLater keeps the reply readable for the lines below, and it is freed once control
    // returns to the event loop.
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray location = reply->rawHeader("Location");
    // A relative Location such as "/callback?code=x" is resolved against the requested URL. The
    // status is 0 when no HTTP status came back, and the body is empty when the reply is closed.
    co_return Fetched{status.isValid() ? status.toInt() : 0,
                      location.isEmpty() ? QUrl() : url.resolved(QUrl::fromEncoded(location)),
                      reply->isOpen() ? reply->readAll() : QByteArray()};
}

} // namespace

QCoro::Task<BrowserVisit> followSignInRedirect(QUrl authorizationUrl, RedirectRewrite rewrite)
{
    BrowserVisit visit;
    const Fetched consent = co_await fetch(authorizationUrl);
    visit.authorizationStatus = consent.status;
    // Without a redirect, the callback fields keep their zero and empty defaults.
    if (consent.location.isEmpty())
        co_return visit;
    visit.redirect = rewrite ? rewrite(consent.location) : consent.location;
    const Fetched callback = co_await fetch(visit.redirect);
    visit.callbackStatus = callback.status;
    visit.callbackPage = callback.body;
    co_return visit;
}

QCoro::Task<int> fetchStatus(QUrl url)
{
    co_return (co_await fetch(url)).status;
}

} // namespace teststand
