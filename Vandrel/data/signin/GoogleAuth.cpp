#include "Vandrel/data/signin/GoogleAuth.h"

#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/signin/SignInAttempt.h"
#include "Vandrel/data/signin/SignInErrors.h"
#include "Vandrel/data/signin/SignInRequest.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "platform/SecretStore.h"
#include "Vandrel/data/signin/GoogleTokenRevoke.h"

#include <QCoroSignal>

namespace vandrel {

namespace {

platform::BrowserOpener &defaultOpener()
{
    static platform::BrowserOpener opener;
    return opener;
}

// False when the key may still be stored: the settings were there but could
// not be written. Settings that cannot be opened hold no key anyone can read.
bool removeSharedKey(QLatin1String key)
{
    auto defaults = sharedDefaults();
    return !defaults || defaults->remove(key);
}

// Owns the token by value and is awaited by nobody, so the revocation goes on
// after the controller that started it is gone.
void startRevocation(QString token)
{
    QCoro::Task<> detached = GoogleToken::revoke(std::move(token));
}

// The sign-in stops here when it was cancelled or its controller went away.
void throwIfAbandoned(const SignInAttempt &attempt, const QPointer<GoogleAuth> &controller)
{
    if (const auto reason = attempt.cancellation())
        throw SignInCancelled(*reason);
    if (!controller)
        throw SignInCancelled(SignInCancelled::Reason::Cancelled);
}

GoogleToken::Form codeExchange(const QString &code, const QString &verifier, const QUrl &redirectUri)
{
    return {
        {QStringLiteral("code"), code},
        {QStringLiteral("client_id"), QString::fromUtf8(build::googleClientId)},
        {QStringLiteral("redirect_uri"), redirectUri.toString(QUrl::FullyEncoded)},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code_verifier"), verifier},
    };
}

} // namespace

GoogleAuth::GoogleAuth(QObject *parent)
    : QObject(parent),
      m_signedIn(GoogleToken::signInState() == GoogleToken::SignInState::SignedIn)
{
}

GoogleAuth::~GoogleAuth()
{
    cancelSignIn();
}

void GoogleAuth::setDefaultBrowserOpener(platform::BrowserOpener opener)
{
    defaultOpener() = std::move(opener);
}

platform::BrowserOpener GoogleAuth::opener() const
{
    return m_opener ? m_opener : defaultOpener();
}

void GoogleAuth::cancelSignIn()
{
    if (m_pending)
        m_pending->cancel(SignInCancelled::Reason::Cancelled);
}

void GoogleAuth::setSignedIn(bool signedIn)
{
    m_signedIn = signedIn;
    Q_EMIT isSignedInChanged(signedIn);
}

QCoro::Task<> GoogleAuth::signIn()
{
    const QPointer<GoogleAuth> self(this);
    if (m_pending)
        m_pending->cancel(SignInCancelled::Reason::Superseded);

    // Without a keyring the grant could not be kept: Google is not asked.
    if (GoogleToken::signInState() == GoogleToken::SignInState::NoKeyring)
        throw SignInNotKept(platform::SecretStore::ServiceUnavailable);

    const QString verifier = makeCodeVerifier();
    SignInAttempt attempt(m_timeout);
    if (!attempt.listen())
        throw SignInFailed(SignInFailed::Kind::Listen, attempt.listenError());
    m_pending = &attempt;

    const QUrl redirectUri = attempt.redirectUri();
    const platform::BrowserOpener open = opener();
    if (!open)
        throw SignInFailed(SignInFailed::Kind::Browser, QStringLiteral("no browser is set up"));
    if (!open(authorizationUrl(codeChallenge(verifier), redirectUri, attempt.state())))
        throw SignInFailed(SignInFailed::Kind::Browser, QStringLiteral("the browser could not be started"));

    attempt.startWaiting();
    if (!attempt.hasEnded())
        co_await qCoro(&attempt, &SignInAttempt::ended);
    throwIfAbandoned(attempt, self);

    const QString code = authorizationCode(attempt.callbackItems());
    if (code.isEmpty())
        throw AuthError::noCode();

    GoogleToken::Response response;
    try {
        response = co_await GoogleToken::tokenRequest(codeExchange(code, verifier, redirectUri));
    } catch (...) {
        // A cancel during the exchange wins over however the exchange ended.
        throwIfAbandoned(attempt, self);
        throw;
    }
    throwIfAbandoned(attempt, self);
    if (!response.refresh_token)
        throw AuthError::noRefreshToken();

    // The token first: a sign-in whose token could not be kept changes
    // nothing here, and leaves no grant behind at Google.
    const qint32 status = GoogleToken::saveKeychain(*response.refresh_token);
    if (status != platform::SecretStore::Ok) {
        startRevocation(*response.refresh_token);
        throw SignInNotKept(status);
    }
    GoogleToken::saveGrantedScopes(response.scope);
    setSignedIn(true);
}

void GoogleAuth::signOut(bool everywhere)
{
    const GoogleToken::KeychainRead stored =
        everywhere ? GoogleToken::readKeychain() : GoogleToken::KeychainRead{};
    // The token first: while it stays in the keyring the next start is
    // signed in again, so nothing else may change, here or at Google.
    const qint32 status = GoogleToken::deleteKeychain();
    if (status != platform::SecretStore::Ok)
        throw AuthError::keychainLocked(status);
    if (stored.kind == GoogleToken::KeychainRead::Kind::Found)
        startRevocation(stored.token);

    QStringList keptKeys;
    for (const QLatin1String key : {SharedKey::grantedScopes, SharedKey::googleAccountEmail}) {
        if (!removeSharedKey(key))
            keptKeys.append(key);
    }
    setSignedIn(false);
    if (!keptKeys.isEmpty())
        throw SignOutIncomplete(keptKeys);
}

} // namespace vandrel
