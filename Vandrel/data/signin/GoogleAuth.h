#pragma once

#include "platform/BrowserOpener.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <chrono>

namespace vandrel {

class SignInAttempt;

// Signs the student in to Google in the system browser and out again, and
// tells whether a refresh token is stored. Belongs to the main thread.
class GoogleAuth : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY isSignedInChanged)

public:
    static constexpr std::chrono::minutes defaultSignInTimeout{5};

    // Reads the keychain: signed in as GoogleToken::signInState() tells.
    explicit GoogleAuth(QObject *parent = nullptr);
    ~GoogleAuth() override;

    bool isSignedIn() const { return m_signedIn; }

    // The browser of every controller that has none of its own; the
    // application installs the desktop's.
    static void setDefaultBrowserOpener(platform::BrowserOpener opener);
    void setBrowserOpener(platform::BrowserOpener opener) { m_opener = std::move(opener); }
    void setSignInTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Opens Google's consent page in the browser, waits for its redirect,
    // exchanges the code and stores the refresh token; then isSignedIn is
    // true. Throws SignInCancelled (cancelSignIn(), the time-out, or a newer
    // signIn()), SignInFailed, AuthError (noCode, noRefreshToken, http),
    // SignInNotKept (no keyring answers, before the browser opens; or the
    // keyring refused the token, whose grant is then revoked), NetworkError
    // or DecodeError. Nothing is stored unless it returns normally.
    QCoro::Task<> signIn();

    // Forgets the sign-in on this computer; `everywhere` also asks Google to
    // revoke the token, in the background. The token is deleted first: when
    // that fails it throws AuthError::keychainLocked and changes nothing
    // else. When the token is gone but a shared key could not be removed,
    // the student is signed out (isSignedIn false) and it throws
    // SignOutIncomplete naming the keys.
    void signOut(bool everywhere);

public Q_SLOTS:
    // Ends a pending signIn() with SignInCancelled; nothing when none waits.
    void cancelSignIn();

Q_SIGNALS:
    // At every assignment, also when the value stays.
    void isSignedInChanged(bool signedIn);

private:
    void setSignedIn(bool signedIn);
    platform::BrowserOpener opener() const;

    bool m_signedIn = false;
    platform::BrowserOpener m_opener;
    std::chrono::milliseconds m_timeout = defaultSignInTimeout;
    QPointer<SignInAttempt> m_pending;
};

} // namespace vandrel
