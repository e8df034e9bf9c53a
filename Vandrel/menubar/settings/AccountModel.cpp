/*
 * Decides whether Settings shows a signed-in account, and carries out sign-out. The constructor
 * reads the token store's state once; afterwards only signOut changes m_signedIn. Every outcome of
 * signOut, success or failure, emits changed() so the view can redraw.
 */
#include "Vandrel/menubar/settings/AccountModel.h"

#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/signin/GoogleAuth.h"

#include <QDebug>

namespace vandrel::settings {

using Kind = GoogleToken::KeychainRead::Kind;

bool settingsSignedIn(GoogleToken::SignInState state, bool freshInstall)
{
    // Both must hold: even a SignedIn keyring state counts as signed out on a fresh install.
    return state == GoogleToken::SignInState::SignedIn && !freshInstall;
}

bool settingsSignedIn()
{
    return settingsSignedIn(GoogleToken::signInState(), GoogleToken::isFreshInstall());
}

QString accountLine(const std::optional<QString> &email)
{
    // With no e-mail the line reads "Signed in to Google as your school account".
    return QStringLiteral("Signed in to Google as ") + email.value_or(QStringLiteral("your school account"));
}

AccountModel::AccountModel(QObject *parent) : QObject(parent)
{
    const GoogleToken::SignInState state = GoogleToken::signInState();
    m_signedIn = settingsSignedIn(state, GoogleToken::isFreshInstall());
    // Kept so that signedOutText can give the missing-keyring message instead of the generic one.
    m_keyringMissing = state == GoogleToken::SignInState::NoKeyring;
}

QString AccountModel::line() const
{
    return accountLine(GoogleToken::accountEmail());
}

QString AccountModel::signedOutText() const
{
    if (m_keyringMissing)
        return noKeyringMessage();
    return QStringLiteral("Not signed in. Sign in with Google from the main window.");
}

void AccountModel::signOut(bool everywhere)
{
    bool failed = false;
    // Exceptions are logged and turned into the error line rather than propagated.
    try {
        GoogleAuth auth;
        auth.signOut(everywhere);
    } catch (const std::exception &failure) {
        qWarning().noquote() << QStringLiteral("Sign-out failed: %1").arg(describe(failure));
        failed = true;
    }
    // The keychain is read again even after a clean signOut call. A token still found counts as a
    // failure: m_signedIn stays as it was and nothing is posted to the hub.
    if (failed || GoogleToken::readKeychain().kind == Kind::Found) {
        m_error = QString::fromLatin1(keyringErrorText);
        Q_EMIT changed();
        return;
    }
    m_signedIn = false;
    m_error.reset();
    Q_EMIT changed();
    Q_EMIT NotificationHub::instance().signedOut(everywhere);
}

} // namespace vandrel::settings
