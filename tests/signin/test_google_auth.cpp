// GoogleAuth: the browser sign-in against the Google stand-in, its
// cancellations, and the sign-out.
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/google/WorkInFlight.h"
#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/signin/GoogleAuth.h"
#include "Vandrel/data/signin/SignInErrors.h"
#include "Vandrel/data/signin/SignInRequest.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "common/BrowserStandIn.h"
#include "common/Keychain.h"
#include "common/LoggedMessages.h"
#include "common/NetTestSupport.h"
#include "common/Sockets.h"
#include "common/StandIn.h"
#include "common/TestEnvironment.h"
#include "platform/MemorySecretStore.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <exception>
#include <memory>
#include <optional>

using namespace vandrel;
using teststand::BrowserVisit;
using teststand::followSignInRedirect;

namespace {

using Outcome = nettest::Outcome<std::monostate>;
using nettest::captured;
using nettest::errorAs;

// Turns a captured failure into text for QVERIFY2 messages. Rethrowing is the only way to test the
// type held in an exception_ptr: the program's Error subclasses describe themselves, and anything
// else gets a fixed phrase.
QString describe(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("no error");
    try {
        std::rethrow_exception(error);
    } catch (const Error &known) {
        return known.describe();
    } catch (...) {
    }
    return QStringLiteral("another exception");
}

QString queryValue(const QUrl &url, const QString &name)
{
    // FullyDecoded returns percent-encoded values as plain text, so a redirect_uri nested in the
    // consent URL comes back as a parseable URL.
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}

quint16 listenerPort(const QUrl &authorizationUrl)
{
    return quint16(QUrl(queryValue(authorizationUrl, QStringLiteral("redirect_uri"))).port());
}

using sockettest::refusesConnections;

// The redirect with its query items replaced.
QUrl withQuery(QUrl url, const QList<QPair<QString, QString>> &items)
{
    // The whole query is replaced: items not listed, such as code, are dropped, and repeated names
    // are kept in the given order.
    QUrlQuery query;
    query.setQueryItems(items);
    url.setQuery(query);
    return url;
}

QString base64UrlSha256(const QString &text)
{
    // SHA-256 of the UTF-8 text, then base64url without '=' padding. The test recomputes the
    // challenge this way from the verifier the exchange sent.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Ways a sign-in ends with no answer from Google, one per row of endsWithoutGoogle.
enum class Ending { Cancel, TimeOut, Supersede, ControllerGone };

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(vandrel::SignInCancelled::Reason)

class TestGoogleAuth : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Local server answering Google's endpoints and logging each request; init starts a fresh one
    // for every test.
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    // Installed into GoogleToken in init. cleanup detaches it before freeing it, so GoogleToken is
    // never left pointing at a freed store.
    std::unique_ptr<platform::MemorySecretStore> m_store;
    std::unique_ptr<GoogleAuth> m_auth;
    // The opener below appends here and launches nothing, so tests take the consent page from
    // m_opened.last().
    QList<QUrl> m_opened; // every URL the controller asked the browser to show

    std::unique_ptr<GoogleAuth> makeAuth()
    {
        auto auth = std::make_unique<GoogleAuth>();
        // Returning true reports a browser that started; browserThatCannotStart swaps in one
        // returning false.
        auth->setBrowserOpener([this](const QUrl &url) {
            m_opened.append(url);
            return true;
        });
        return auth;
    }

    // Reads through whichever store was last passed to setSecretStore, including the local stores
    // some tests install.
    GoogleToken::KeychainRead stored() const { return GoogleToken::readKeychain(); }

    std::optional<QString> sharedString(QLatin1String key) const
    {
        const auto defaults = sharedDefaults();
        // nullopt both when there are no shared defaults and when the key is absent.
        return defaults ? defaults->stringValue(key) : std::nullopt;
    }

    QList<fakegoogle::LoggedRequest> requestsTo(const QByteArray &path) const { return m_fake->requestsTo(path); }

    void storeToken(const QString &token)
    {
        keychaintest::storeRefreshToken(*m_store, token);
    }

    // Starts a sign-in; its browser has been asked to show the consent page.
    QCoro::Task<Outcome> startSignIn()
    {
        // The count must grow by one before signIn() hands back its task. qFatal stops the run,
        // because every later m_opened.last() would name the wrong page.
        const qsizetype before = m_opened.size();
        auto task = captured(m_auth->signIn());
        if (m_opened.size() != before + 1)
            qFatal("the sign-in did not open the browser");
        return task;
    }

    // Nothing of a failed or cancelled sign-in is kept.
    void verifyNothingStored(const QSignalSpy &signedInChanges)
    {
        // Missing means a read that succeeded and found nothing, not a failed read.
        QCOMPARE(stored().kind, GoogleToken::KeychainRead::Kind::Missing);
        QCOMPARE(sharedString(SharedKey::grantedScopes), std::nullopt);
        QVERIFY(!m_auth->isSignedIn());
        QCOMPARE(signedInChanges.count(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Points home at the temporary directory, so shared defaults land there and not in a real
        // profile.
        testenv::useHome(m_home.path());
        // Records every log line for the leak check at the end of signInStoresTokenAndScopes.
        qInstallMessageHandler(testlog::remember);
    }

    void init()
    {
        QString error;
        // Started with the build's client id so the consent request is accepted. On failure it
        // returns null and fills error.
        m_fake = standin::start(QJsonObject{{QStringLiteral("clientId"), QString::fromUtf8(build::googleClientId)}}, &error);
        QVERIFY2(m_fake, qPrintable(error));
        m_store = std::make_unique<platform::MemorySecretStore>();
        GoogleToken::setSecretStore(m_store.get());
        // Clears scopes and email that an earlier test may have written; the defaults may be
        // unavailable, hence the check.
        if (auto defaults = sharedDefaults()) {
            defaults->remove(SharedKey::grantedScopes);
            defaults->remove(SharedKey::googleAccountEmail);
        }
        m_opened.clear();
        // A fresh controller per test, created after its store is installed.
        m_auth = makeAuth();
        // Cleared last so the log holds only this test's messages.
        testlog::messages.clear();
    }

    void cleanup()
    {
        // Reverse of init: controller first, then the store is detached before it is freed, then
        // the server stops.
        m_auth.reset();
        GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        m_fake.reset();
        // Cleared so the variable cannot carry into the next test.
        qunsetenv("VANDREL_GOOGLE_BASE");
    }

    // --- rules ---

    void verifierStateAndChallengeForms()
    {
        // 43 characters is the unpadded base64url length of 32 bytes, which is also a SHA-256
        // digest, so one pattern fits verifier, challenge and state.
        const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
        const QString verifier = makeCodeVerifier();
        QVERIFY2(base64Url.match(verifier).hasMatch(), qPrintable(verifier));
        // A second call must differ, so each sign-in gets new values.
        QVERIFY(makeCodeVerifier() != verifier);
        QVERIFY(base64Url.match(codeChallenge(verifier)).hasMatch());
        const QString state = makeSignInState();
        QVERIFY2(base64Url.match(state).hasMatch(), qPrintable(state));
        QVERIFY(makeSignInState() != state);
    }

    // RFC 7636, appendix B.
    void challengeOfTheStandardsExample()
    {
        QCOMPARE(codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void authorizationUrlItemsInOrder()
    {
        const QUrl redirect(QStringLiteral("http://127.0.0.1:4711/"));
        // The port matching m_fake shows the URL aims at the server started in init, not at a
        // fixed host.
        const QUrl url = authorizationUrl(QStringLiteral("the-challenge"), redirect, QStringLiteral("the-state"));

        QCOMPARE(url.scheme(), QStringLiteral("http"));
        QCOMPARE(url.port(), int(m_fake->port()));
        QCOMPARE(url.path(), QStringLiteral("/o/oauth2/v2/auth"));
        const QList<QPair<QString, QString>> expected{
            {QStringLiteral("client_id"), QString::fromUtf8(build::googleClientId)},
            {QStringLiteral("redirect_uri"), QStringLiteral("http://127.0.0.1:4711/")},
            {QStringLiteral("response_type"), QStringLiteral("code")},
            {QStringLiteral("scope"), GoogleToken::scopeString()},
            {QStringLiteral("code_challenge"), QStringLiteral("the-challenge")},
            {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
            {QStringLiteral("prompt"), QStringLiteral("consent")},
            {QStringLiteral("state"), QStringLiteral("the-state")},
        };
        // queryItems keeps order, so the list comparison checks order as well as values.
        QCOMPARE(QUrlQuery(url).queryItems(QUrl::FullyDecoded), expected);
    }

    void firstCodeIsTaken()
    {
        // With a repeated code the first wins; with no code at all the result is a null string.
        QCOMPARE(authorizationCode({{"state", "s"}, {"code", "one"}, {"code", "two"}}), QStringLiteral("one"));
        QCOMPARE(authorizationCode({{"error", "access_denied"}}), QString());
    }

    // --- the signed-in flag ---

    void signedInFlagComesFromTheKeychain_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint32>("failure");
        QTest::addColumn<bool>("signedIn");

        // A locked keychain may still hold the token and counts as signed in. No Secret Service at
        // all counts as signed out even though the read also fails.
        QTest::newRow("token stored") << QStringLiteral("rt") << platform::SecretStore::Ok << true;
        QTest::newRow("nothing stored") << QString() << platform::SecretStore::Ok << false;
        QTest::newRow("keychain locked") << QString() << platform::SecretStore::Locked << true;
        QTest::newRow("no Secret Service") << QString() << platform::SecretStore::ServiceUnavailable << false;
    }

    void signedInFlagComesFromTheKeychain()
    {
        QFETCH(QString, token);
        QFETCH(qint32, failure);
        QFETCH(bool, signedIn);
        // An empty token in a row means nothing is stored.
        if (!token.isEmpty())
            storeToken(token);
        m_store->setFailure(failure);
        // A controller built after the store is set up reports whatever the store gives now.
        QCOMPARE(GoogleAuth().isSignedIn(), signedIn);
    }

    // --- sign-in ---

    void signInStoresTokenAndScopes()
    {
        // Attached before the sign-in so its single true emission is caught.
        QSignalSpy signedInChanges(m_auth.get(), &GoogleAuth::isSignedInChanged);
        auto task = startSignIn();
        const QUrl consentPage = m_opened.last();
        // Loads the consent page, follows its 302 to the local listener, and fetches the callback,
        // the way a browser would.
        const BrowserVisit visit = QCoro::waitFor(followSignInRedirect(consentPage));
        QCOMPARE(visit.authorizationStatus, 302);
        QCOMPARE(visit.callbackStatus, 200);
        QVERIFY2(visit.callbackPage.contains("<p>You can close this tab.</p></body></html>"),
                 visit.callbackPage.constData());
        // The task ends only after the exchange and the storing are done.
        const std::exception_ptr error = QCoro::waitFor(std::move(task)).error;
        QVERIFY2(!error, qPrintable(describe(error)));

        QVERIFY(m_auth->isSignedIn());
        QCOMPARE(signedInChanges.count(), 1);
        QCOMPARE(signedInChanges.first().first().toBool(), true);
        QCOMPARE(stored().kind, GoogleToken::KeychainRead::Kind::Found);
        // The stored refresh token must be one this server issued.
        QVERIFY(m_fake->issuedSecrets().contains(stored().token));
        QCOMPARE(sharedString(SharedKey::grantedScopes), GoogleToken::scopeString());

        // One consent request and one code exchange, which proves the verifier
        // behind the challenge and names the same redirect.
        const auto authorizations = requestsTo("/o/oauth2/v2/auth");
        const auto exchanges = requestsTo("/token");
        QCOMPARE(authorizations.size(), 1);
        QCOMPARE(exchanges.size(), 1);
        const QString verifier = exchanges[0].formValue(QStringLiteral("code_verifier"));
        // Hashing the verifier sent to /token must reproduce the challenge sent for consent, and
        // both requests must name the same redirect.
        QCOMPARE(base64UrlSha256(verifier), authorizations[0].queryValue(QStringLiteral("code_challenge")));
        QCOMPARE(exchanges[0].formValue(QStringLiteral("redirect_uri")),
                 authorizations[0].queryValue(QStringLiteral("redirect_uri")));
        QCOMPARE(exchanges[0].formValue(QStringLiteral("grant_type")), QStringLiteral("authorization_code"));
        QCOMPARE(exchanges[0].formValue(QStringLiteral("code")), queryValue(visit.redirect, QStringLiteral("code")));
        // The state Google redirects with must be the state the consent URL carried.
        QCOMPARE(queryValue(visit.redirect, QStringLiteral("state")), queryValue(consentPage, QStringLiteral("state")));

        // The listener is closed once the sign-in has finished.
        QVERIFY(refusesConnections(listenerPort(consentPage)));
        const QString code = queryValue(visit.redirect, QStringLiteral("code"));
        // No log line may contain the authorization code or the refresh token.
        for (const QString &message : std::as_const(testlog::messages))
            QVERIFY2(!message.contains(code) && !message.contains(stored().token), qPrintable(message));
    }

    // A callback that does not count is refused, and the sign-in keeps
    // waiting for the genuine one.
    void callbackThatDoesNotCount_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("state"); // null: the genuine one
        QTest::addColumn<bool>("keepsCode");
        QTest::addColumn<int>("status");

        // "wrong state" keeps the path and the code but forges the state and gets 400; "another
        // path" keeps the genuine state and code on /elsewhere and gets 404.
        QTest::newRow("wrong state") << QStringLiteral("/") << QStringLiteral("forged") << true << 400;
        QTest::newRow("another path") << QStringLiteral("/elsewhere") << QString() << true << 404;
    }

    void callbackThatDoesNotCount()
    {
        QFETCH(QString, path);
        QFETCH(QString, state);
        QFETCH(bool, keepsCode);
        QFETCH(int, status);

        auto task = startSignIn();
        QUrl genuine;
        const BrowserVisit forged = QCoro::waitFor(followSignInRedirect(m_opened.last(), [&](const QUrl &redirect) {
            // The untouched redirect is kept so the genuine callback can be sent after the refused
            // one.
            genuine = redirect;
            QList<QPair<QString, QString>> items{
                {QStringLiteral("state"), state.isNull() ? queryValue(redirect, QStringLiteral("state")) : state}};
            if (keepsCode)
                items.append({QStringLiteral("code"), queryValue(redirect, QStringLiteral("code"))});
            QUrl url = withQuery(redirect, items);
            url.setPath(path);
            return url;
        }));
        QCOMPARE(forged.callbackStatus, status);
        // Gives the controller time to react to the refused callback; the task must still wait and
        // no exchange may have started.
        QTest::qWait(50);
        QVERIFY(!task.isReady());
        QVERIFY(requestsTo("/token").isEmpty());

        // The refused callback did not close the listener: the genuine one is still answered.
        QCOMPARE(QCoro::waitFor(teststand::fetchStatus(genuine)), 200);
        const std::exception_ptr error = QCoro::waitFor(std::move(task)).error;
        QVERIFY2(!error, qPrintable(describe(error)));
        QVERIFY(m_auth->isSignedIn());
    }

    void twoCodesFirstWins_data()
    {
        QTest::addColumn<bool>("genuineFirst");
        QTest::newRow("genuine code first") << true;
        QTest::newRow("other code first") << false;
    }

    void twoCodesFirstWins()
    {
        QFETCH(bool, genuineFirst);
        auto task = startSignIn();
        QCoro::waitFor(followSignInRedirect(m_opened.last(), [&](const QUrl &redirect) {
            const QString code = queryValue(redirect, QStringLiteral("code"));
            const QString other = QStringLiteral("not-a-code");
            // One callback carrying two codes. Only the first is exchanged, so exactly one /token
            // request is made whichever comes first.
            return withQuery(redirect, {{QStringLiteral("state"), queryValue(redirect, QStringLiteral("state"))},
                                        {QStringLiteral("code"), genuineFirst ? code : other},
                                        {QStringLiteral("code"), genuineFirst ? other : code}});
        }));
        const std::exception_ptr error = QCoro::waitFor(std::move(task)).error;

        QCOMPARE(requestsTo("/token").size(), 1);
        if (genuineFirst) {
            QVERIFY2(!error, qPrintable(describe(error)));
            QVERIFY(m_auth->isSignedIn());
        } else {
            const auto auth = errorAs<AuthError>(error);
            // A made-up code first is rejected by the server with 400, and nothing is stored.
            QVERIFY2(auth && auth->kind() == AuthError::Kind::Http && auth->status() == 400, qPrintable(describe(error)));
            QCOMPARE(stored().kind, GoogleToken::KeychainRead::Kind::Missing);
        }
    }

    // A callback with the right state is the one that counts, code or not:
    // without a code the sign-in ends at once instead of at its time-out.
    void callbackWithoutACode_data()
    {
        QTest::addColumn<QString>("authMode");
        QTest::addColumn<bool>("emptiesCode");
        QTest::addColumn<QByteArray>("page"); // what the browser shows, read to the end
        // authMode picks how the consent page redirects: deny adds error=access_denied, nocode
        // adds neither code nor error, and grant adds a code that emptiesCode then blanks.
        QTest::newRow("error instead of a code") << QStringLiteral("deny") << false
                                                 << QByteArray("Sign-in was cancelled. You can close this tab.");
        QTest::newRow("neither code nor error") << QStringLiteral("nocode") << false
                                                << QByteArray("Sign-in did not finish. You can close this tab.");
        QTest::newRow("empty code") << QStringLiteral("grant") << true
                                    << QByteArray("Sign-in did not finish. You can close this tab.");
    }

    void callbackWithoutACode()
    {
        QFETCH(QString, authMode);
        QFETCH(bool, emptiesCode);
        QFETCH(QByteArray, page);
        fakegoogle::Options options = m_fake->options();
        options.authMode = authMode;
        m_fake->setOptions(options);
        QSignalSpy signedInChanges(m_auth.get(), &GoogleAuth::isSignedInChanged);

        auto task = startSignIn();
        teststand::RedirectRewrite emptyCode;
        if (emptiesCode) {
            // Keeps a code item but makes its value empty, so the key is present with nothing in
            // it.
            emptyCode = [](const QUrl &redirect) {
                QUrlQuery query(redirect);
                query.removeAllQueryItems(QStringLiteral("code"));
                query.addQueryItem(QStringLiteral("code"), QString());
                QUrl url = redirect;
                url.setQuery(query);
                return url;
            };
        }
        const BrowserVisit visit = QCoro::waitFor(followSignInRedirect(m_opened.last(), emptyCode));
        if (authMode == QLatin1String("deny"))
            QCOMPARE(queryValue(visit.redirect, QStringLiteral("error")), QStringLiteral("access_denied"));
        // Empty in all three rows, whether the key is absent or blank.
        QCOMPARE(queryValue(visit.redirect, QStringLiteral("code")), QString());
        QCOMPARE(visit.callbackStatus, 200);
        // The page names a cancellation when Google sent an error, and an unfinished sign-in
        // otherwise.
        QVERIFY2(visit.callbackPage.contains("<p>" + page + "</p></body></html>"), visit.callbackPage.constData());
        // The listener closes at once rather than waiting for the time-out.
        QVERIFY(refusesConnections(listenerPort(m_opened.last())));
        const std::exception_ptr error = QCoro::waitFor(std::move(task)).error;

        const auto auth = errorAs<AuthError>(error);
        QVERIFY2(auth && auth->kind() == AuthError::Kind::NoCode, qPrintable(describe(error)));
        QCOMPARE(userMessage(*auth), QStringLiteral("Google didn't complete the sign-in. Please try again."));
        // With no code there is nothing to exchange.
        QVERIFY(requestsTo("/token").isEmpty());
        verifyNothingStored(signedInChanges);
    }

    void tokenResponseWithoutRefreshToken()
    {
        fakegoogle::Options options = m_fake->options();
        options.tokenOmitRefreshToken = true;
        m_fake->setOptions(options);
        // An earlier sign-in must come through unchanged.
        storeToken(QStringLiteral("rt-earlier"));
        GoogleToken::saveGrantedScopes(QStringLiteral("earlier-scope"));
        // Recreated after storing so the controller starts signed in from the earlier token.
        m_auth = makeAuth();
        QSignalSpy signedInChanges(m_auth.get(), &GoogleAuth::isSignedInChanged);

        auto task = startSignIn();
        QCoro::waitFor(followSignInRedirect(m_opened.last()));
        const std::exception_ptr error = QCoro::waitFor(std::move(task)).error;

        const auto auth = errorAs<AuthError>(error);
        QVERIFY2(auth && auth->kind() == AuthError::Kind::NoRefreshToken, qPrintable(describe(error)));
        QCOMPARE(requestsTo("/token").size(), 1);
        QCOMPARE(stored().token, QStringLiteral("rt-earlier"));
        QCOMPARE(sharedString(SharedKey::grantedScopes), std::optional<QString>(QStringLiteral("earlier-scope")));
        QVERIFY(m_auth->isSignedIn());
        // The earlier sign-in stays in force, so the flag never changes.
        QCOMPARE(signedInChanges.count(), 0);
    }

    // A token that cannot be kept is no sign-in: the scopes and the flag
    // stay, and the grant Google just gave is revoked again.
    void tokenThatCannotBeStored_data()
    {
        QTest::addColumn<qint32>("failure");
        QTest::addColumn<QString>("sentence");
        const QString notKept = QStringLiteral(
            "Your keyring is locked or has no default keyring, so the sign-in was undone. Unlock it and try again.");
        QTest::newRow("keyring locked") << platform::SecretStore::Locked << notKept;
        QTest::newRow("no default keyring") << platform::SecretStore::NoDefaultCollection << notKept;
        QTest::newRow("keyring gone meanwhile")
            << platform::SecretStore::ServiceUnavailable
            << QStringLiteral("No keyring is running to keep the sign-in: start GNOME Keyring or KWallet.");
    }

    void tokenThatCannotBeStored()
    {
        QFETCH(qint32, failure);
        QFETCH(QString, sentence);
        QSignalSpy signedInChanges(m_auth.get(), &GoogleAuth::isSignedInChanged);
        auto task = startSignIn();
        // Set after startSignIn, so the keyring check before the browser opens (see
        // noKeyringNoBrowser) passes, and only the store after the exchange fails.
        m_store->setFailure(failure);
        QCoro::waitFor(followSignInRedirect(m_opened.last()));
        const std::exception_ptr error = QCoro::waitFor(std::move(task)).error;

        const auto notKept = errorAs<SignInNotKept>(error);
        // The error carries the very status the store returned.
        QVERIFY2(notKept && notKept->keychainStatus() == failure, qPrintable(describe(error)));
        QCOMPARE(userMessage(error), sentence);
        // The revocation runs as background work, so the test waits up to 15 s for it before
        // reading the log.
        QVERIFY(WorkInFlight::waitUntilDone(std::chrono::seconds(15)));
        const auto revoked = requestsTo("/revoke");
        QCOMPARE(revoked.size(), 1);
        QCOMPARE(revoked[0].status, 200);
        // The revoked token is one the server issued, i.e. the grant just received.
        QVERIFY(m_fake->issuedSecrets().contains(revoked[0].formValue(QStringLiteral("token"))));
        // Back to Ok first, so verifyNothingStored reads Missing rather than the injected failure.
        m_store->setFailure(platform::SecretStore::Ok);
        verifyNothingStored(signedInChanges);
    }

    // With no Secret Service the grant could not be kept: Google is not asked.
    void noKeyringNoBrowser()
    {
        // Failing before signIn stops the sign-in before a browser opens or any request is sent.
        m_store->setFailure(platform::SecretStore::ServiceUnavailable);
        QSignalSpy signedInChanges(m_auth.get(), &GoogleAuth::isSignedInChanged);
        // Not startSignIn, whose check would abort because no browser opens.
        const std::exception_ptr error = QCoro::waitFor(captured(m_auth->signIn())).error;

        const auto notKept = errorAs<SignInNotKept>(error);
        QVERIFY2(notKept && notKept->isNoKeyring(), qPrintable(describe(error)));
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_fake->requests().isEmpty());
        m_store->setFailure(platform::SecretStore::Ok);
        verifyNothingStored(signedInChanges);
    }

    // Google refusing the program's client at the code exchange is said to
    // be that, never an expired sign-in.
    void clientRefusedAtTheExchange()
    {
        QString error;
        // Replaces the server from init with one expecting a different client secret, so the
        // exchange is answered 401 invalid_client.
        m_fake = standin::start(QJsonObject{{QStringLiteral("clientId"), QString::fromUtf8(build::googleClientId)},
                                            {QStringLiteral("clientSecret"), QStringLiteral("not-this-build's")}},
                                &error);
        QVERIFY2(m_fake, qPrintable(error));
        auto task = startSignIn();
        QCoro::waitFor(followSignInRedirect(m_opened.last()));
        const std::exception_ptr failure = QCoro::waitFor(std::move(task)).error;

        const auto auth = errorAs<AuthError>(failure);
        QVERIFY2(auth && auth->kind() == AuthError::Kind::Http && auth->status() == 401, qPrintable(describe(failure)));
        QCOMPARE(auth->oauthError(), QStringLiteral("invalid_client"));
        QCOMPARE(userMessage(failure), QStringLiteral("Google refuses this build's OAuth client. See \"With a real "
                                                      "Google account\" in the README."));
        QCOMPARE(stored().kind, GoogleToken::KeychainRead::Kind::Missing);
    }

    void browserThatCannotStart()
    {
        // Still records the URL, so the listener port can be read after the failure.
        m_auth->setBrowserOpener([this](const QUrl &url) {
            m_opened.append(url);
            return false;
        });
        const std::exception_ptr error = QCoro::waitFor(startSignIn()).error;

        const auto failed = errorAs<SignInFailed>(error);
        QVERIFY2(failed && failed->kind() == SignInFailed::Kind::Browser, qPrintable(describe(error)));
        // The listener is closed when the browser cannot start.
        QVERIFY(refusesConnections(listenerPort(m_opened.last())));
    }

    // --- sign-ins that end without Google ---

    void endsWithoutGoogle_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<SignInCancelled::Reason>("reason");

        QTest::newRow("cancelled") << Ending::Cancel << SignInCancelled::Reason::Cancelled;
        QTest::newRow("timed out") << Ending::TimeOut << SignInCancelled::Reason::TimedOut;
        QTest::newRow("superseded") << Ending::Supersede << SignInCancelled::Reason::Superseded;
        QTest::newRow("controller gone") << Ending::ControllerGone << SignInCancelled::Reason::Cancelled;
    }

    void endsWithoutGoogle()
    {
        QFETCH(Ending, ending);
        QFETCH(SignInCancelled::Reason, reason);
        // A 100 ms time-out for that row only; its switch case does nothing and the wait below
        // outlasts it.
        if (ending == Ending::TimeOut)
            m_auth->setSignInTimeout(std::chrono::milliseconds(100));

        auto task = startSignIn();
        const QUrl firstConsentPage = m_opened.last();
        std::optional<QCoro::Task<Outcome>> second;
        switch (ending) {
        case Ending::Cancel:
            m_auth->cancelSignIn();
            break;
        case Ending::TimeOut:
            break;
        case Ending::Supersede:
            // A second sign-in while the first is pending ends the first as Superseded.
            second = startSignIn();
            break;
        case Ending::ControllerGone:
            // Destroying the controller ends its pending sign-in as Cancelled, as in the row
            // above.
            m_auth.reset();
            break;
        }
        const std::exception_ptr error = QCoro::waitFor(std::move(task)).error;

        const auto cancelled = errorAs<SignInCancelled>(error);
        QVERIFY2(cancelled && cancelled->reason() == reason, qPrintable(describe(error)));
        // A sign-in ended this way is not reported as a failure from Google.
        QVERIFY(!errorAs<AuthError>(error));
        QVERIFY(refusesConnections(listenerPort(firstConsentPage)));
        QCOMPARE(stored().kind, GoogleToken::KeychainRead::Kind::Missing);

        // The earlier consent page leads nowhere now; the newer sign-in works.
        if (second) {
            // Status 0 means the callback got no HTTP answer, because the first listener is
            // closed.
            QCOMPARE(QCoro::waitFor(followSignInRedirect(firstConsentPage)).callbackStatus, 0);
            QCOMPARE(QCoro::waitFor(followSignInRedirect(m_opened.last())).callbackStatus, 200);
            const std::exception_ptr secondError = QCoro::waitFor(std::move(*second)).error;
            QVERIFY2(!secondError, qPrintable(describe(secondError)));
            QVERIFY(m_auth->isSignedIn());
        }
    }

    // Cancelled while the code is being exchanged: Google's answer is dropped.
    void cancelledDuringTheExchange()
    {
        // Holds the first POST /token, so the cancel below lands while the exchange is in flight.
        m_fake->stallRoute("POST", QStringLiteral("/token"), 1, 300);
        QSignalSpy signedInChanges(m_auth.get(), &GoogleAuth::isSignedInChanged);
        auto task = startSignIn();
        QCOMPARE(QCoro::waitFor(followSignInRedirect(m_opened.last())).callbackStatus, 200);
        // Polls until the exchange has reached the server.
        QTRY_COMPARE(requestsTo("/token").size(), 1);
        m_auth->cancelSignIn();
        const std::exception_ptr error = QCoro::waitFor(std::move(task)).error;

        QVERIFY2(errorAs<SignInCancelled>(error), qPrintable(describe(error)));
        verifyNothingStored(signedInChanges);
    }

    // Cancelled while the code is being exchanged, and the exchange then fails:
    // the cancellation is still what the caller hears.
    void cancelledDuringAFailingExchange()
    {
        // Without a delay argument the stall lasts until stop() below ends it with no answer.
        m_fake->stallRoute("POST", QStringLiteral("/token"), 1);
        QSignalSpy signedInChanges(m_auth.get(), &GoogleAuth::isSignedInChanged);
        auto task = startSignIn();
        QCOMPARE(QCoro::waitFor(followSignInRedirect(m_opened.last())).callbackStatus, 200);
        QTRY_COMPARE(requestsTo("/token").size(), 1);
        m_auth->cancelSignIn();
        m_fake->stop(); // the stalled exchange now ends without an answer
        const std::exception_ptr error = QCoro::waitFor(std::move(task)).error;

        QVERIFY2(errorAs<SignInCancelled>(error), qPrintable(describe(error)));
        verifyNothingStored(signedInChanges);
    }

    // The student is not told anything Google-specific about a cancellation.
    void cancellationSentence()
    {
        // A timed-out sign-in gets the generic sentence, with nothing about Google.
        QCOMPARE(userMessage(SignInCancelled(SignInCancelled::Reason::TimedOut)),
                 QStringLiteral("Something went wrong. Please try again."));
    }

    // --- sign-out ---

    void signOut_data()
    {
        QTest::addColumn<bool>("everywhere");
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<int>("revocations");

        // Only everywhere with a token stored revokes; signing out on this computer never contacts
        // Google.
        QTest::newRow("everywhere, token stored") << true << true << 1;
        QTest::newRow("everywhere, nothing stored") << true << false << 0;
        QTest::newRow("this computer, token stored") << false << true << 0;
    }

    // The revocation goes on after the controller is gone.
    void signOut()
    {
        QFETCH(bool, everywhere);
        QFETCH(bool, tokenStored);
        QFETCH(int, revocations);

        // A token the server knows, so its revocation is answered 200.
        const QString token = m_fake->mintRefreshToken();
        if (tokenStored)
            storeToken(token);
        if (auto defaults = sharedDefaults()) {
            defaults->setValue(SharedKey::grantedScopes, GoogleToken::scopeString());
            defaults->setValue(SharedKey::googleAccountEmail, QStringLiteral("student@example.com"));
        }
        // Recreated after storing so the controller starts signed in.
        m_auth = makeAuth();
        QSignalSpy signedInChanges(m_auth.get(), &GoogleAuth::isSignedInChanged);

        m_auth->signOut(everywhere);
        QCOMPARE(signedInChanges.count(), 1);
        QCOMPARE(signedInChanges.first().first().toBool(), false);
        QVERIFY(!m_auth->isSignedIn());
        // The controller is destroyed before the revocation is checked, so the request must
        // outlive it.
        m_auth.reset();

        QCOMPARE(stored().kind, GoogleToken::KeychainRead::Kind::Missing);
        QCOMPARE(sharedString(SharedKey::grantedScopes), std::nullopt);
        QCOMPARE(sharedString(SharedKey::googleAccountEmail), std::nullopt);
        if (revocations) {
            QTRY_COMPARE(requestsTo("/revoke").size(), revocations);
            QCOMPARE(requestsTo("/revoke")[0].formValue(QStringLiteral("token")), token);
            QTRY_COMPARE(requestsTo("/revoke")[0].status, 200);
        } else {
            // An absent request cannot be polled for, so a fixed wait comes before checking that
            // none was made.
            QTest::qWait(200);
            QCOMPARE(requestsTo("/revoke").size(), 0);
        }
    }

    // A keyring that cannot be read (locked) still gets the delete.
    void signOutWithUnreadableKeychain()
    {
        class UnreadableStore : public platform::MemorySecretStore
        {
        public:
            // Every read fails; holds bypasses the override to look at what is really stored.
            platform::SecretRead read(const QString &, const QString &) override { return platform::SecretRead::failed(5); }
            bool holds(const QString &service, const QString &account)
            {
                return MemorySecretStore::read(service, account).kind == platform::SecretRead::Kind::Found;
            }
        };
        UnreadableStore store;
        const QString service = GoogleToken::keychainService();
        const QString account = QString::fromLatin1(GoogleToken::refreshTokenAccount);
        store.write(service, account, QStringLiteral("rt"));
        GoogleToken::setSecretStore(&store);
        m_auth = makeAuth();
        // An unreadable keychain still counts as signed in.
        QVERIFY(m_auth->isSignedIn());

        m_auth->signOut(true);
        QVERIFY(!m_auth->isSignedIn());
        // The token was deleted even though it could not be read.
        QVERIFY(!store.holds(service, account));
        QTest::qWait(100);
        // No revocation, since the token could not be read to send.
        QCOMPARE(requestsTo("/revoke").size(), 0);
        // Reinstalls m_store before this local store goes out of scope.
        GoogleToken::setSecretStore(m_store.get());
    }

    // A sign-out whose token stays in the keyring did not happen: it says so
    // and changes nothing, here or at Google.
    void signOutThatCannotDeleteTheToken_data()
    {
        QTest::addColumn<bool>("everywhere");
        QTest::addColumn<bool>("readable");
        QTest::newRow("locked keyring") << false << false;
        QTest::newRow("locked keyring, everywhere") << true << false;
        QTest::newRow("delete refused, everywhere") << true << true;
    }

    void signOutThatCannotDeleteTheToken()
    {
        QFETCH(bool, everywhere);
        QFETCH(bool, readable);
        class UndeletableStore : public platform::MemorySecretStore
        {
        public:
            bool readable = true;
            platform::SecretRead read(const QString &service, const QString &account) override
            {
                return readable ? MemorySecretStore::read(service, account) : platform::SecretRead::failed(9);
            }
            // Every delete fails with status 9; read fails with the same status while readable is
            // false.
            qint32 remove(const QString &, const QString &) override { return 9; }
        };
        UndeletableStore store;
        const QString token = m_fake->mintRefreshToken();
        keychaintest::storeRefreshToken(store, token);
        // Set after storing, so the token goes in normally.
        store.readable = readable;
        GoogleToken::setSecretStore(&store);
        auto defaults = sharedDefaults();
        QVERIFY(defaults);
        defaults->setValue(SharedKey::grantedScopes, GoogleToken::scopeString());
        defaults->setValue(SharedKey::googleAccountEmail, QStringLiteral("student@example.com"));
        m_auth = makeAuth();
        QVERIFY(m_auth->isSignedIn());
        QSignalSpy signedInChanges(m_auth.get(), &GoogleAuth::isSignedInChanged);

        std::optional<AuthError> failure;
        try {
            m_auth->signOut(everywhere);
        } catch (const AuthError &error) {
            failure = error;
        }
        // Whether the read or the delete failed, the error is KeychainLocked carrying status 9.
        QVERIFY2(failure && failure->kind() == AuthError::Kind::KeychainLocked && failure->keychainStatus() == 9,
                 failure ? qPrintable(failure->describe()) : "signed out");
        QVERIFY(m_auth->isSignedIn());
        QCOMPARE(signedInChanges.count(), 0);
        // Readable again so the test can check the token is still stored.
        store.readable = true;
        QCOMPARE(GoogleToken::readKeychain().token, token);
        QCOMPARE(sharedString(SharedKey::grantedScopes), std::optional(GoogleToken::scopeString()));
        QCOMPARE(sharedString(SharedKey::googleAccountEmail), std::optional(QStringLiteral("student@example.com")));
        // Fixed wait, then no revocation may have been sent.
        QTest::qWait(200);
        QCOMPARE(requestsTo("/revoke").size(), 0);
        GoogleToken::setSecretStore(m_store.get());
    }

    // Once the token is gone the student is signed out; a shared key that
    // could not be removed is reported, not passed over.
    void signOutThatCannotRemoveTheKeys()
    {
        const QString token = m_fake->mintRefreshToken();
        storeToken(token);
        auto defaults = sharedDefaults();
        QVERIFY(defaults);
        defaults->setValue(SharedKey::grantedScopes, GoogleToken::scopeString());
        defaults->setValue(SharedKey::googleAccountEmail, QStringLiteral("student@example.com"));
        m_auth = makeAuth();
        QSignalSpy signedInChanges(m_auth.get(), &GoogleAuth::isSignedInChanged);

        // Another process holds the settings for longer than a writer waits.
        QLockFile held(defaults->filePath() + QStringLiteral(".lock"));
        // Takes the lock that settings writers wait on, so every write of the shared keys times
        // out.
        QVERIFY(held.tryLock());
        // 20 ms so the sign-out gives up quickly instead of waiting the default time.
        platform::JsonSettings::setLockTimeout(std::chrono::milliseconds(20));
        std::optional<SignOutIncomplete> failure;
        try {
            m_auth->signOut(true);
        } catch (const SignOutIncomplete &error) {
            failure = error;
        }
        // Restored before any check can return early and leave the short time-out for later tests.
        platform::JsonSettings::setLockTimeout(platform::JsonSettings::defaultLockTimeout);
        held.unlock();

        QVERIFY(failure);
        // Both keys are listed in the order they were tried, and describe() formats them as shown.
        QCOMPARE(failure->keys(), (QStringList{SharedKey::grantedScopes, SharedKey::googleAccountEmail}));
        QCOMPARE(failure->describe(), QStringLiteral("signOutIncomplete(grantedScopes, googleAccountEmail)"));
        // The token was deleted before the keys, so the student is signed out and the flag changed
        // once.
        QVERIFY(!m_auth->isSignedIn());
        QCOMPARE(signedInChanges.count(), 1);
        QCOMPARE(stored().kind, GoogleToken::KeychainRead::Kind::Missing);
        // The email is still there because its removal failed.
        QCOMPARE(sharedString(SharedKey::googleAccountEmail), std::optional(QStringLiteral("student@example.com")));
        // Revocation is still sent, since the token was already gone from the keyring.
        QTRY_COMPARE(requestsTo("/revoke").size(), 1);
    }
};

// Runs every private slot without a GUI application. The .moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_GUILESS_MAIN(TestGoogleAuth)
#include "test_google_auth.moc"
