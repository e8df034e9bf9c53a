// The token endpoint client and the REST layer against the loopback
// stand-in: status rules, the refused-token rule, the wire format, time-outs,
// dropped connections, cancels, and that no secret reaches a log.
#include "common/NetTestSupport.h"
#include "common/TestEnvironment.h"

#include "Vandrel/data/changes/CalendarServiceSend.h"
#include "Vandrel/data/google/CalendarService.h"
#include "Vandrel/data/google/GoogleEndpoints.h"
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/google/HttpExchange.h"
#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/signin/GoogleTokenRevoke.h"
#include "common/StandIn.h"
#include "platform/MemorySecretStore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

using namespace vandrel;
using nettest::errorAs;
using nettest::run;

namespace {

// JSON written with single quotes, for readability.
QByteArray json(const char *text)
{
    // Swaps every single quote for a double quote, so json("{'a':'b'}") becomes {"a":"b"}; a text
    // that needs a literal apostrophe can't be written this way.
    return QByteArray(text).replace('\'', '"');
}

// Route paths shared by the fault setup calls and by requestsTo, so a test checks the log under
// the same path it configured.
const QString tokenRoute = QStringLiteral("/token");
const QString calendarListRoute = QStringLiteral("/calendar/v3/users/me/calendarList");
const QString eventRoute = QStringLiteral("/calendar/v3/calendars/primary/events/e1");

// The failure's printed form goes to the log, as the application's log lines
// would carry it, so that the final check sees it.
template<typename T>
void logFailure(const nettest::Outcome<T> &outcome)
{
    // Rethrowing is how the typed error comes back out of the exception_ptr; an outcome without an
    // error logs nothing.
    try {
        if (outcome.error)
            std::rethrow_exception(outcome.error);
    } catch (const Error &error) {
        // The description goes through the installed message handler, so noLogLineHoldsASecret
        // also checks that describe() never prints a token.
        qInfo("Refresh failed: %s", qUtf8Printable(error.describe()));
    } catch (...) {
    }
}

// A record that needs an "items" array.
struct ItemCount {
    // Number of entries in the answer's "items" array.
    qsizetype count = 0;
};

ItemCount decodeItemCount(const QByteArray &body)
{
    // A body that is not JSON parses to an empty object, so it takes the same path as a missing
    // key; both throw DecodeError, which is what the "200 not JSON" and "200 missing key" rows
    // expect.
    const QJsonValue items = QJsonDocument::fromJson(body).object().value(QLatin1String("items"));
    if (!items.isArray())
        throw DecodeError(QStringLiteral("list"), QStringLiteral("items missing"));
    // For {"items":[{"id":"a"}],"extra":1} the count is 1; other keys are ignored.
    return {items.toArray().size()};
}

QString keychainToken()
{
    const GoogleToken::KeychainRead read = GoogleToken::readKeychain();
    // Missing and failed reads both become an empty string, which is the value
    // tokenEndpointStatusRules compares against when the token should be gone.
    return read.kind == GoogleToken::KeychainRead::Kind::Found ? read.token : QString();
}

} // namespace

// Each test gets a fresh server and a fresh in-memory secret store from init and cleanup; only
// m_secrets and the log capture carry over from test to test.
class TestGoogleNet : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and destroyed in cleanup, so routes made to fail or stall in one test do
    // not reach the next.
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    // Installed into GoogleToken for the test, so keychain reads and writes stay in memory.
    std::unique_ptr<platform::MemorySecretStore> m_store;
    QTemporaryDir m_home;
    // Every token and code the servers handed out across all tests, gathered in cleanup for the
    // final log check.
    QStringList m_secrets;
    nettest::LogCapture m_capture;

    // The token is minted by the server, so a later grant with it is accepted; it is saved through
    // the store installed in init.
    QString storeNewRefreshToken()
    {
        const QString token = m_fake->mintRefreshToken();
        GoogleToken::saveKeychain(token);
        return token;
    }

    // The server's log is keyed by the path as Latin-1 bytes.
    QList<fakegoogle::LoggedRequest> requestsTo(const QString &path) const { return m_fake->requestsTo(path.toLatin1()); }

    // Minted directly, without a grant, so REST tests leave no /token request behind;
    // expiredAccessTokenReachesTheCallerAs401 relies on that count being zero.
    QString freshAccessToken()
    {
        return m_fake->mintAccessToken();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The home directory is set before any test runs, so nothing they write lands in the real
        // home.
        testenv::useHome(m_home.path());
        // Installed once for the whole run, so lines from every test build up for
        // noLogLineHoldsASecret.
        nettest::LogCapture::installMessageHandler();
    }

    void init()
    {
        // Capture begins before the server starts, so lines printed while it starts fall inside
        // this test's span.
        m_capture.begin();
        QString error;
        // The server gets the build's client id, so the client_id checks below compare against the
        // same value the client sends.
        m_fake = standin::start(QJsonObject{{QStringLiteral("clientId"), QString::fromUtf8(build::googleClientId)}}, &error);
        QVERIFY2(m_fake, qPrintable(error));
        m_store = std::make_unique<platform::MemorySecretStore>();
        // Must happen before any GoogleToken call in the test, or keychain calls would not reach
        // this store.
        GoogleToken::setSecretStore(m_store.get());
    }

    void cleanup()
    {
        // The store is unhooked before it is destroyed, so GoogleToken keeps no pointer to freed
        // memory between tests.
        GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        // Read before the server is destroyed, since its issued secrets go with it.
        m_secrets += m_fake->issuedSecrets();
        m_fake.reset();
        // Cleared so the base address does not outlive the server this test used.
        qunsetenv("VANDREL_GOOGLE_BASE");
        m_capture.end();
    }

    // --- the token endpoint ---

    void refreshGrantGivesAWorkingAccessToken()
    {
        const QString refreshToken = storeNewRefreshToken();
        // run waits for the coroutine and returns an outcome holding either a value or the thrown
        // error.
        const auto outcome = run(GoogleToken::accessToken());
        logFailure(outcome);
        QVERIFY(outcome.value);

        // The access token from the grant must work on a real API call, not just be present.
        const auto list = run(CalendarService::get(GoogleEndpoints::current().api(calendarListRoute),
                                                   *outcome.value, decodeItemCount));
        logFailure(list);
        QVERIFY(list.value);

        const auto grants = requestsTo(tokenRoute);
        QCOMPARE(grants.size(), 1);
        QCOMPARE(grants[0].method, QByteArray("POST"));
        QCOMPARE(grants[0].contentType, QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(grants[0].formValue(QStringLiteral("grant_type")), QStringLiteral("refresh_token"));
        QCOMPARE(grants[0].formValue(QStringLiteral("client_id")), QString::fromUtf8(build::googleClientId));
        QCOMPARE(grants[0].formValue(QStringLiteral("refresh_token")), refreshToken);
        // No secret is configured in this build, so none is sent.
        QVERIFY(grants[0].formValue(QStringLiteral("client_secret")).isNull());
        // Exactly grant_type, client_id and refresh_token; any extra field, such as an empty
        // client_secret, would fail this count.
        QCOMPARE(grants[0].formItems().size(), 3);
        // The token endpoint gets no Authorization header; credentials go only in the form.
        QVERIFY(grants[0].authorization.isEmpty());

        // The scope in the grant's answer is stored, so the tasks scope reads as granted
        // afterwards.
        QCOMPARE(GoogleToken::hasGrantedScope(GoogleToken::tasksScope()), std::optional<bool>(true));
        // A successful refresh leaves the stored refresh token unchanged.
        QCOMPARE(keychainToken(), refreshToken);
    }

    void tokenEndpointStatusRules_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Each row also states whether the stored refresh token must survive the failure.
        QTest::addColumn<QString>("printed"); // empty: a decoding failure
        QTest::addColumn<bool>("tokenKept");

        // Only 200 counts as success: a 201 is an error even with tokens in it, and its
        // description shows "{}" rather than the body, so those tokens never reach a log line.
        QTest::newRow("201 carrying tokens")
            << 201 << json("{'access_token':'ya29.leak','refresh_token':'1//leak','expires_in':3599}")
            << QStringLiteral("http(201, {})") << true;
        // The only row that forgets the token: status 400 with the exact lowercase error
        // invalid_grant becomes notSignedIn.
        QTest::newRow("400 invalid_grant")
            << 400 << json("{'error':'invalid_grant','error_description':'Bad Request'}")
            << QStringLiteral("notSignedIn") << false;
        QTest::newRow("400 other error")
            << 400 << json("{'error':'invalid_request','error_description':'Missing parameter'}")
            << QString::fromUtf8(json("http(400, {'error':'invalid_request','error_description':'Missing parameter'})"))
            << true;
        // The match is case-sensitive: INVALID_GRANT is an ordinary HTTP error and the token is
        // kept.
        QTest::newRow("400 naming invalid_grant in another case")
            << 400 << json("{'error':'INVALID_GRANT'}") << QString::fromUtf8(json("http(400, {'error':'INVALID_GRANT'})"))
            << true;
        // invalid_grant under 401 doesn't count either; the rule needs status 400.
        QTest::newRow("401 with invalid_grant")
            << 401 << json("{'error':'invalid_grant'}") << QString::fromUtf8(json("http(401, {'error':'invalid_grant'})"))
            << true;
        QTest::newRow("500 page") << 500 << QByteArray("<html>oops</html>") << QStringLiteral("http(500, {})") << true;
        // A 200 that can't be decoded is a DecodeError, never a reason to drop the token.
        QTest::newRow("200 not JSON") << 200 << QByteArray("access_token=x") << QString() << true;
        QTest::newRow("200 without access token") << 200 << json("{'expires_in':3599}") << QString() << true;
    }

    void tokenEndpointStatusRules()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, printed);
        QFETCH(bool, tokenKept);

        const QString refreshToken = storeNewRefreshToken();
        // Every POST to the token route now answers with this row's status and body.
        m_fake->failRoute("POST", tokenRoute, status, body);
        const auto outcome = run(GoogleToken::accessToken());
        logFailure(outcome);
        QVERIFY(!outcome.value);
        // An empty printed form selects the decoding-failure branch.
        if (printed.isEmpty()) {
            QVERIFY(errorAs<DecodeError>(outcome.error));
        } else {
            const auto error = errorAs<AuthError>(outcome.error);
            QVERIFY(error);
            QCOMPARE(error->describe(), printed);
        }
        // Kept rows expect the original token; the invalid_grant row expects the empty string
        // keychainToken gives for a missing entry.
        QCOMPARE(keychainToken(), tokenKept ? refreshToken : QString());
        // A single request: no failure in the table is retried.
        QCOMPARE(requestsTo(tokenRoute).size(), 1);
    }

    void revokedTokenIsForgotten()
    {
        const QString refreshToken = storeNewRefreshToken();
        // The server now refuses this token, which the client sees as invalid_grant.
        m_fake->revokeToken(refreshToken);
        const auto outcome = run(GoogleToken::accessToken());
        logFailure(outcome);
        const auto error = errorAs<AuthError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->kind(), AuthError::Kind::NotSignedIn);
        // The entry is deleted, so the read reports Missing rather than a failure.
        QCOMPARE(GoogleToken::readKeychain().kind, GoogleToken::KeychainRead::Kind::Missing);
    }

    // A sign-in that stores a new token while the old one is being refused
    // keeps the new one.
    void refusedTokenReplacedMeanwhileStays()
    {
        const QString oldToken = storeNewRefreshToken();
        m_fake->revokeToken(oldToken);
        const QString newToken = m_fake->mintRefreshToken();
        // Fires when the server logs the grant request, so the new token is saved after the old
        // one was sent but before the refusal is handled; deleting the entry after that would lose
        // the new sign-in.
        connect(m_fake.get(), &fakegoogle::FakeGoogle::requestLogged, this,
                [newToken] { GoogleToken::saveKeychain(newToken); });

        const auto outcome = run(GoogleToken::accessToken());
        logFailure(outcome);
        const auto error = errorAs<AuthError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->kind(), AuthError::Kind::NotSignedIn);
        // The refusal still ends as NotSignedIn, yet the keychain holds the token saved meanwhile.
        QCOMPARE(keychainToken(), newToken);
    }

    void nothingIsSentWithoutAReadableToken_data()
    {
        // A failure code the memory store returns on reads; Ok means reads succeed and simply find
        // nothing.
        QTest::addColumn<qint32>("failure");
        QTest::addColumn<QString>("printed");
        QTest::newRow("nothing stored") << platform::SecretStore::Ok << QStringLiteral("notSignedIn");
        // The store's code is carried into the description unchanged.
        QTest::newRow("keyring locked") << qint32(7) << QStringLiteral("keychainLocked(7)");
    }

    void nothingIsSentWithoutAReadableToken()
    {
        QFETCH(qint32, failure);
        QFETCH(QString, printed);
        m_store->setFailure(failure);
        const auto outcome = run(GoogleToken::accessToken());
        const auto error = errorAs<AuthError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->describe(), printed);
        // Neither case may reach the network: the server logged no request at all.
        QVERIFY(m_fake->requests().isEmpty());
    }

    void formValuesArePercentEncodedOnTheWire()
    {
        // Holds every character that is special in form encoding, plus the unreserved - . _ ~.
        const QString awkward = QStringLiteral("a b+c/d:e=f&g%h-i.j_k~l");
        GoogleToken::saveKeychain(awkward);
        const auto outcome = run(GoogleToken::accessToken());
        logFailure(outcome); // unknown to Google: refused
        const auto grants = requestsTo(tokenRoute);
        QCOMPARE(grants.size(), 1);
        // Each special character is encoded: space as %20 (not +), + as %2B, / as %2F, : as %3A, =
        // as %3D, & as %26, % as %25; the unreserved ones pass as they are.
        QVERIFY(grants[0].body.contains("refresh_token=a%20b%2Bc%2Fd%3Ae%3Df%26g%25h-i.j_k~l"));
        // The server decodes the form back to the exact original.
        QCOMPARE(grants[0].formValue(QStringLiteral("refresh_token")), awkward);
        QCOMPARE(grants[0].formValue(QStringLiteral("client_id")), QString::fromUtf8(build::googleClientId));
    }

    void answerWithoutScopeKeepsTheStoredScopes()
    {
        // A scope saved earlier stands for what a former grant answer reported.
        GoogleToken::saveGrantedScopes(QStringLiteral("earlier"));
        storeNewRefreshToken();
        fakegoogle::Options options = m_fake->options();
        // With the scope left out of the answer, the saved scopes must stay as they were.
        options.tokenOmitScope = true;
        m_fake->setOptions(options);
        QVERIFY(run(GoogleToken::accessToken()).value);
        QCOMPARE(GoogleToken::hasGrantedScope(QStringLiteral("earlier")), std::optional<bool>(true));

        options.tokenOmitScope = false;
        m_fake->setOptions(options);
        // An answer that names scopes replaces the saved list: "earlier" reads false and the
        // calendar events scope reads true.
        QVERIFY(run(GoogleToken::accessToken()).value);
        QCOMPARE(GoogleToken::hasGrantedScope(QStringLiteral("earlier")), std::optional<bool>(false));
        QCOMPARE(GoogleToken::hasGrantedScope(GoogleToken::calendarEventsScope()), std::optional<bool>(true));
    }

    void aNewRefreshTokenInTheAnswerIsIgnored()
    {
        const QString refreshToken = storeNewRefreshToken();
        fakegoogle::Options options = m_fake->options();
        // The grant answer now carries a refresh token too; the stored one must not be replaced by
        // it.
        options.refreshGrantAddsRefreshToken = true;
        m_fake->setOptions(options);
        QVERIFY(run(GoogleToken::accessToken()).value);
        QCOMPARE(keychainToken(), refreshToken);
    }

    void everyCallIsOneGrant()
    {
        storeNewRefreshToken();
        // Both calls start before either is waited on, so any sharing of one in-flight grant would
        // show up here.
        auto first = nettest::captured(GoogleToken::accessToken());
        auto second = nettest::captured(GoogleToken::accessToken());
        const auto firstOutcome = QCoro::waitFor(first);
        const auto secondOutcome = QCoro::waitFor(second);
        QVERIFY(firstOutcome.value && secondOutcome.value);
        // Two distinct access tokens, so each call did its own grant.
        QVERIFY(*firstOutcome.value != *secondOutcome.value);
        QVERIFY(run(GoogleToken::accessToken()).value);
        // Two concurrent grants plus one sequential: three requests, none served from a cache.
        QCOMPARE(requestsTo(tokenRoute).size(), 3);
    }

    void stalledTokenEndpointTimesOut()
    {
        const QString refreshToken = storeNewRefreshToken();
        // The server accepts the request and never answers.
        m_fake->stallRoute("POST", tokenRoute);
        QElapsedTimer clock;
        clock.start();
        const auto outcome = run(GoogleToken::accessToken());
        const qint64 elapsed = clock.elapsed();
        logFailure(outcome);
        const auto error = errorAs<NetworkError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->kind(), NetworkError::Kind::TimedOut);
        QCOMPARE(userMessage(outcome.error), QStringLiteral("Google took too long to respond. Please try again."));
        // The give-up must land inside this window: not at once, and not with no limit at all.
        QVERIFY2(elapsed >= 14900 && elapsed <= 16500, qPrintable(QString::number(elapsed)));
        // A time-out is a transport failure and leaves the refresh token alone.
        QCOMPARE(keychainToken(), refreshToken);
    }

    void droppedConnectionIsATransportFailure()
    {
        const QString refreshToken = storeNewRefreshToken();
        // The server closes the connection without answering.
        m_fake->dropRoute("POST", tokenRoute);
        const auto outcome = run(GoogleToken::accessToken());
        logFailure(outcome);
        const auto error = errorAs<NetworkError>(outcome.error);
        QVERIFY(error);
        // A dropped connection is Other, not TimedOut, and maps to the connection message.
        QCOMPARE(error->kind(), NetworkError::Kind::Other);
        QCOMPARE(userMessage(outcome.error),
                 QStringLiteral("Couldn't reach Google. Check your connection and try again."));
        QCOMPARE(keychainToken(), refreshToken);
        QCOMPARE(requestsTo(tokenRoute).size(), 1); // not sent again
    }

    void abortedRequestIsCancelledNotTimedOut()
    {
        storeNewRefreshToken();
        m_fake->stallRoute("POST", tokenRoute);
        // Aborts the stalled grant after 200 ms, long before any time-out could fire.
        QTimer::singleShot(200, this, [] { abortPendingRequests(); });
        QElapsedTimer clock;
        clock.start();
        const auto outcome = run(GoogleToken::accessToken());
        logFailure(outcome);
        const auto error = errorAs<NetworkError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->kind(), NetworkError::Kind::Cancelled);
        // Ending well under the time-out shows the abort, not the timer, ended the request.
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(userMessage(outcome.error),
                 QStringLiteral("Couldn't reach Google. Check your connection and try again."));
    }

    void unreachableServerIsATransportFailure()
    {
        storeNewRefreshToken();
        // With the server stopped, the port refuses connections.
        m_fake->stop();
        const auto outcome = run(GoogleToken::accessToken());
        logFailure(outcome);
        const auto error = errorAs<NetworkError>(outcome.error);
        QVERIFY(error);
        // The underlying Qt error code is kept on the NetworkError.
        QCOMPARE(error->qtCode(), QNetworkReply::ConnectionRefusedError);
    }

    void revokeSendsTheTokenAlone()
    {
        const QString refreshToken = storeNewRefreshToken();
        QCoro::waitFor(GoogleToken::revoke(refreshToken));
        const auto revocations = requestsTo(QStringLiteral("/revoke"));
        QCOMPARE(revocations.size(), 1);
        QCOMPARE(revocations[0].contentType, QByteArray("application/x-www-form-urlencoded"));
        // The revocation form carries only the token, with no client id.
        QCOMPARE(revocations[0].formItems().size(), 1);
        QCOMPARE(revocations[0].formValue(QStringLiteral("token")), refreshToken);
        // The status the server answered with, as recorded in its log.
        QCOMPARE(revocations[0].status, 200);

        const auto outcome = run(GoogleToken::accessToken());
        // After the revoke a grant attempt ends NotSignedIn; errorAs is dereferenced unchecked
        // here.
        QCOMPARE(errorAs<AuthError>(outcome.error)->kind(), AuthError::Kind::NotSignedIn);
    }

    void revokeNeverFails()
    {
        // A 400 from the revoke route must not come out of revoke as an error.
        m_fake->failRoute("POST", QStringLiteral("/revoke"), 400, json("{'error':'invalid_token'}"));
        QCoro::waitFor(GoogleToken::revoke(QStringLiteral("unknown")));
        const auto revocations = requestsTo(QStringLiteral("/revoke"));
        QCOMPARE(revocations.size(), 1);
        QCOMPARE(revocations[0].status, 400);
        m_fake->stop();
        // The same holds with no server at all; any error escaping waitFor would fail the test.
        QCoro::waitFor(GoogleToken::revoke(QStringLiteral("unknown")));
    }

    // --- the REST layer ---

    void getAcceptsOnly200_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Other values are the expected description of an AuthError.
        QTest::addColumn<QString>("printed"); // empty: decoded; "decode": a decoding failure
        QTest::newRow("200") << 200 << json("{'items':[{'id':'a'}],'extra':1}") << QString();
        // Any status other than 200 fails a GET, even a 201 with a body that decodes.
        QTest::newRow("201") << 201 << json("{'items':[]}") << QString::fromUtf8(json("http(201, {'items':[]})"));
        // An empty body prints as nothing after the comma.
        QTest::newRow("204") << 204 << QByteArray() << QStringLiteral("http(204, )");
        QTest::newRow("404") << 404 << json("{'error':{'code':404}}")
                             << QString::fromUtf8(json("http(404, {'error':{'code':404}})"));
        // A redirect is reported as a status, not followed.
        QTest::newRow("302") << 302 << QByteArray() << QStringLiteral("http(302, )");
        QTest::newRow("200 missing key") << 200 << json("{'kind':'calendar#calendarList'}")
                                         << QStringLiteral("decode");
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html/>") << QStringLiteral("decode");
        // Each invalid byte, \xff and \xfe, becomes one U+FFFD in the description.
        QTest::newRow("invalid UTF-8") << 500 << QByteArray("bad \xff\xfe bytes")
                                       << QStringLiteral("http(500, bad \uFFFD\uFFFD bytes)");
    }

    void getAcceptsOnly200()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, printed);
        // The route answers with the row's status and body instead of its normal reply.
        m_fake->failRoute("GET", calendarListRoute, status, body);
        const auto outcome = run(CalendarService::get(GoogleEndpoints::current().api(calendarListRoute),
                                                      freshAccessToken(), decodeItemCount));
        logFailure(outcome);
        if (printed.isEmpty()) {
            QVERIFY(outcome.value);
            // The single item in the 200 body gives a count of 1.
            QCOMPARE(outcome.value->count, 1);
        } else if (printed == QLatin1String("decode")) {
            QVERIFY(errorAs<DecodeError>(outcome.error));
        } else {
            const auto error = errorAs<AuthError>(outcome.error);
            QVERIFY(error);
            QCOMPARE(error->describe(), printed);
        }
    }

    void getSendsTheBearerTokenAndNoBody()
    {
        const QString accessToken = freshAccessToken();
        const auto outcome = run(CalendarService::get(GoogleEndpoints::current().api(calendarListRoute),
                                                      accessToken, decodeItemCount));
        logFailure(outcome);
        QVERIFY(outcome.value);
        const auto requests = requestsTo(calendarListRoute);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        // The access token goes in an Authorization header with the "Bearer " prefix.
        QCOMPARE(requests[0].authorization, "Bearer " + accessToken.toUtf8());
        // A GET carries no Content-Type and no body.
        QVERIFY(requests[0].contentType.isEmpty());
        QVERIFY(requests[0].body.isEmpty());
    }

    // The authorization page answers with a redirect to a URL of our
    // choosing; a client that followed it would carry the bearer token along.
    void redirectsAreNotFollowed()
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("client_id"), QString::fromUtf8(build::googleClientId));
        // The redirect target is a real API route on the same server, so a followed redirect would
        // appear in its request log.
        query.addQueryItem(QStringLiteral("redirect_uri"), m_fake->baseUrl().toString() + calendarListRoute);
        query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
        query.addQueryItem(QStringLiteral("scope"), GoogleToken::scopeString());
        // Any 43-character value fills the challenge parameter.
        query.addQueryItem(QStringLiteral("code_challenge"), QString(43, QLatin1Char('a')));
        query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        QUrl page = GoogleEndpoints::current().authorization();
        page.setQuery(query);

        // getBody returns the raw body with no decoder, so only the status handling is tested.
        const auto outcome = run(CalendarService::getBody(page, freshAccessToken()));
        const auto error = errorAs<AuthError>(outcome.error);
        QVERIFY(error);
        // The 302 is reported as an AuthError with that status.
        QCOMPARE(error->status(), 302);
        // One request only: the redirect target was never fetched.
        QCOMPARE(m_fake->requests().size(), 1);
        QCOMPARE(m_fake->requests().first().status, 302);
    }

    void expiredAccessTokenReachesTheCallerAs401()
    {
        const QString accessToken = freshAccessToken();
        // Tokens minted so far, including this one, are refused from now on.
        m_fake->expireAccessTokens();
        const auto outcome = run(CalendarService::get(GoogleEndpoints::current().api(calendarListRoute),
                                                      accessToken, decodeItemCount));
        logFailure(outcome);
        const auto error = errorAs<AuthError>(outcome.error);
        QVERIFY(error);
        QCOMPARE(error->status(), 401);
        // The server's error body is kept on the error for the caller.
        QVERIFY(error->body().contains(QLatin1String("UNAUTHENTICATED")));
        QCOMPARE(userMessage(outcome.error),
                 QStringLiteral("Google sign-in needs renewing. Sign out and sign in again."));
        // The REST layer never refreshes by itself; the 401 goes back to the caller.
        QCOMPARE(requestsTo(tokenRoute).size(), 0);
    }

    void sendStatusRules_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("succeeds");
        // Any status from 200 to 299 succeeds, so 201 and 299 pass while 199 and 304 fail.
        QTest::newRow("POST 200") << QByteArray("POST") << 200 << true;
        QTest::newRow("POST 201") << QByteArray("POST") << 201 << true;
        QTest::newRow("PATCH 299") << QByteArray("PATCH") << 299 << true;
        QTest::newRow("DELETE 204") << QByteArray("DELETE") << 204 << true;
        // 410 counts as success only for DELETE; PATCH and POST with 410 fail.
        QTest::newRow("DELETE 410") << QByteArray("DELETE") << 410 << true;
        QTest::newRow("PATCH 410") << QByteArray("PATCH") << 410 << false;
        QTest::newRow("POST 410") << QByteArray("POST") << 410 << false;
        // A DELETE with 404 still fails.
        QTest::newRow("DELETE 404") << QByteArray("DELETE") << 404 << false;
        QTest::newRow("PATCH 304") << QByteArray("PATCH") << 304 << false;
        QTest::newRow("POST 199") << QByteArray("POST") << 199 << false;
        QTest::newRow("DELETE 500") << QByteArray("DELETE") << 500 << false;
    }

    void sendStatusRules()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(bool, succeeds);
        // The 204 and 304 rows carry no body; every other row answers {"id":"e1"}.
        const QByteArray body = status == 204 || status == 304 ? QByteArray() : json("{'id':'e1'}");
        m_fake->failRoute(method, eventRoute, status, body);
        const auto outcome = run(CalendarService::send(method, GoogleEndpoints::current().api(eventRoute),
                                                       std::nullopt, freshAccessToken()));
        logFailure(outcome);
        QCOMPARE(bool(outcome.value), succeeds);
        if (succeeds) {
            // A success returns the raw answer bytes; DELETE 410 returns {"id":"e1"}.
            QCOMPARE(*outcome.value, body);
        } else {
            const auto error = errorAs<AuthError>(outcome.error);
            QVERIFY(error);
            // A failure keeps the exact status on the error.
            QCOMPARE(error->status(), status);
        }
    }

    void sendWritesCompactJsonWithItsType()
    {
        const QString accessToken = freshAccessToken();
        const QJsonObject body{{QStringLiteral("summary"), QStringLiteral("Lab / week 2")},
                               {QStringLiteral("colorId"), QJsonValue::Null},
                               {QStringLiteral("start"), QJsonObject{{QStringLiteral("date"), QStringLiteral("2025-01-15")}}}};
        m_fake->failRoute("PATCH", eventRoute, 200, json("{'id':'e1'}"));
        const auto patched = run(CalendarService::send("PATCH", GoogleEndpoints::current().api(eventRoute), body,
                                                       accessToken));
        logFailure(patched);
        QVERIFY(patched.value);
        m_fake->failRoute("DELETE", eventRoute, 204, {});
        const auto deleted = run(CalendarService::send("DELETE", GoogleEndpoints::current().api(eventRoute),
                                                       std::nullopt, accessToken));
        logFailure(deleted);
        // A 204 gives a value that is present but empty, which is not the same as no value.
        QCOMPARE(deleted.value, std::optional<QByteArray>(QByteArray()));

        const auto requests = requestsTo(eventRoute);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].method, QByteArray("PATCH"));
        QCOMPARE(requests[0].contentType, QByteArray("application/json"));
        QCOMPARE(requests[0].authorization, "Bearer " + accessToken.toUtf8());
        QCOMPARE(QJsonDocument::fromJson(requests[0].body).object(), body);
        // Compact form: no newlines and no space after colons.
        QVERIFY(!requests[0].body.contains('\n') && !requests[0].body.contains(": "));
        QCOMPARE(requests[1].method, QByteArray("DELETE"));
        // A DELETE without a body sends no Content-Type.
        QVERIFY(requests[1].contentType.isEmpty());
        QVERIFY(requests[1].body.isEmpty());
    }

    void sendOnAStalledRouteTimesOut()
    {
        m_fake->stallRoute("DELETE", eventRoute);
        QElapsedTimer clock;
        clock.start();
        const auto outcome = run(CalendarService::send("DELETE", GoogleEndpoints::current().api(eventRoute),
                                                       std::nullopt, freshAccessToken()));
        logFailure(outcome);
        QCOMPARE(errorAs<NetworkError>(outcome.error)->kind(), NetworkError::Kind::TimedOut);
        // Only the upper bound is checked; the time-out is the same one as on the token route.
        QVERIFY(clock.elapsed() <= 16500);
    }

    // Only a stretch without progress gives a request up: an answer whose
    // pieces come 6 s apart takes longer than the limit in all and still arrives.
    void slowButSteadyAnswerIsNotTimedOut()
    {
        fakegoogle::Fault trickle;
        trickle.kind = fakegoogle::Fault::Kind::Trickle;
        trickle.method = "GET";
        trickle.path = calendarListRoute;
        // Three pieces with 6000 ms between them add up to more than 16000 ms, yet no gap reaches
        // the no-progress limit.
        trickle.pieces = 3;
        trickle.delayMs = 6000;
        m_fake->addFault(trickle);
        QElapsedTimer clock;
        clock.start();
        const auto outcome = run(CalendarService::get(GoogleEndpoints::current().api(calendarListRoute),
                                                      freshAccessToken(), decodeItemCount));
        logFailure(outcome);
        QVERIFY(outcome.value);
        // The total must pass 16000 ms, showing the limit applies to gaps and not to the whole
        // request.
        QVERIFY2(clock.elapsed() > 16000, qPrintable(QString::number(clock.elapsed())));
    }

    // Runs last: every line printed or logged so far, by the client, the
    // stand-in and these tests, is free of the tokens and codes handed out.
    void noLogLineHoldsASecret()
    {
        // Every line since initTestCase installed the handler, across all tests.
        const QStringList lines = nettest::LogCapture::lines();
        QVERIFY(lines.size() > 10); // the failures above were logged
        // Filled by each cleanup; an empty list would let the loop pass without checking anything.
        QVERIFY(!m_secrets.isEmpty());
        // The two tokens in the body of the "201 carrying tokens" row, which the server did not
        // issue and so are not in m_secrets.
        const QStringList leaked{QStringLiteral("ya29.leak"), QStringLiteral("1//leak")};
        for (const QString &line : lines) {
            for (const QString &secret : m_secrets + leaked)
                QVERIFY2(!line.contains(secret), "a secret reached a log line");
        }
    }
};

// No QApplication is needed, so the test runs without a display.
QTEST_GUILESS_MAIN(TestGoogleNet)
#include "test_google_net.moc"
