// vdata signin --browser=follow|none: a browser sign-in. "follow" plays the
// browser against the Google stand-in (one GET of the consent page, one of
// its redirect); "none" prints "listening <port>" and waits for a callback
// from elsewhere. Prints "signed in: yes" or the error's textual form.
// vdata signout [--everywhere]: forgets the sign-in and empties the cache, as
// the application does after a sign-out in Settings; with --everywhere it
// waits until the revocation has been sent. A sign-out that failed prints
// the error's textual form and exits 1.
#include "Command.h"

#include "Vandrel/data/google/HttpExchange.h"
#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/signin/GoogleAuth.h"
#include "Vandrel/data/store/EventCache.h"
#include "common/BrowserStandIn.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

#include <cstdio>
#include <optional>

namespace {

QCoro::Task<> signIn(vandrel::GoogleAuth *auth)
{
    co_await auth->signIn();
    vdata::printLine(QStringLiteral("signed in: %1").arg(auth->isSignedIn() ? QLatin1String("yes") : QLatin1String("no")));
}

// Whether the browser's visit is still running; the probe waits for it, so
// that what the listener answered is read before the program exits.
bool following = false;

// A consent page that does not lead back to the listener would leave the
// sign-in waiting for its time-out: give up at once instead.
QCoro::Task<> follow(QUrl authorizationUrl, QPointer<vandrel::GoogleAuth> auth)
{
    following = true;
    const teststand::BrowserVisit visit = co_await teststand::followSignInRedirect(authorizationUrl);
    following = false;
    if (visit.callbackStatus == 200)
        co_return;
    std::fprintf(stderr, "vdata: the consent page answered %d, its redirect %d\n", visit.authorizationStatus,
                 visit.callbackStatus);
    if (auth)
        auth->cancelSignIn();
}

quint16 listenerPort(const QUrl &authorizationUrl)
{
    const QString redirect = QUrlQuery(authorizationUrl).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    return quint16(QUrl(redirect).port());
}

int runSignIn(const QStringList &args)
{
    if (args.size() != 1 || (args[0] != QLatin1String("--browser=follow") && args[0] != QLatin1String("--browser=none")))
        return vdata::badInput(QStringLiteral("signin takes --browser=follow or --browser=none"));
    const bool follows = args[0] == QLatin1String("--browser=follow");

    vandrel::GoogleAuth auth;
    const QPointer<vandrel::GoogleAuth> guard(&auth);
    auth.setBrowserOpener([follows, guard](const QUrl &url) {
        if (follows) {
            QCoro::Task<> detached = follow(url, guard);
        } else {
            vdata::printLine(QStringLiteral("listening %1").arg(listenerPort(url)));
            std::fflush(stdout);
        }
        return true;
    });

    const int status = vdata::runTask(signIn(&auth));
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    while (following && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return status;
}

bool requestsRunning()
{
    const auto replies = vandrel::networkAccess().findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    return std::any_of(replies.begin(), replies.end(), [](QNetworkReply *reply) { return reply->isRunning(); });
}

int runSignOut(const QStringList &args)
{
    if (args.size() > 1 || (args.size() == 1 && args[0] != QLatin1String("--everywhere")))
        return vdata::badInput(QStringLiteral("signout takes only --everywhere"));
    vandrel::GoogleAuth auth;
    std::optional<QString> failure;
    try {
        auth.signOut(!args.isEmpty());
    } catch (const vandrel::Error &error) {
        failure = error.describe();
    }

    // The revocation runs on its own; a probe that exits at once would drop it.
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    while (requestsRunning() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (failure) {
        vdata::printLine(*failure);
        return vdata::Failed;
    }
    vandrel::EventStore::clearAfterSignOut().waitForFinished();
    vdata::printLine(QStringLiteral("signed in: %1").arg(auth.isSignedIn() ? QLatin1String("yes") : QLatin1String("no")));
    return vdata::Ok;
}

const vdata::Registration signInRegistration({"signin", "--browser=follow|none", runSignIn});
const vdata::Registration signOutRegistration({"signout", "[--everywhere]", runSignOut});

} // namespace
