#pragma once

// Plays the browser of a sign-in against the Google stand-in, whose consent
// page redirects at once: one GET of the authorization URL without following
// redirects, then one GET of the Location it names, as a browser would.

#include <QCoroTask>
#include <QUrl>

#include <functional>

namespace teststand {

struct BrowserVisit {
    int authorizationStatus = 0; // what the authorization endpoint answered
    QUrl redirect;               // where it sent the browser, after any rewrite
    int callbackStatus = 0;      // what the redirect target answered; 0: not reached
    QByteArray callbackPage;     // the page it answered with, read to the end
};

// Changes the redirect before it is followed (a forged or altered callback).
using RedirectRewrite = std::function<QUrl(const QUrl &)>;

QCoro::Task<BrowserVisit> followSignInRedirect(QUrl authorizationUrl, RedirectRewrite rewrite = {});

// One GET; the HTTP status, 0 when no HTTP answer came.
QCoro::Task<int> fetchStatus(QUrl url);

} // namespace teststand
