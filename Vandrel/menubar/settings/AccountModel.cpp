#include "Vandrel/menubar/settings/AccountModel.h"

#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/signin/GoogleAuth.h"

#include <QDebug>

namespace vandrel::settings {

using Kind = GoogleToken::KeychainRead::Kind;

bool settingsSignedIn(Kind keychain, bool freshInstall)
{
    return keychain != Kind::Missing && !freshInstall;
}

bool settingsSignedIn()
{
    return settingsSignedIn(GoogleToken::readKeychain().kind, GoogleToken::isFreshInstall());
}

QString accountLine(const std::optional<QString> &email)
{
    return QStringLiteral("Signed in to Google as ") + email.value_or(QStringLiteral("your school account"));
}

AccountModel::AccountModel(QObject *parent) : QObject(parent), m_signedIn(settingsSignedIn())
{
}

QString AccountModel::line() const
{
    return accountLine(GoogleToken::accountEmail());
}

void AccountModel::signOut(bool everywhere)
{
    bool failed = false;
    try {
        GoogleAuth auth;
        auth.signOut(everywhere);
    } catch (const std::exception &failure) {
        qWarning().noquote() << QStringLiteral("Sign-out failed: %1").arg(describe(failure));
        failed = true;
    }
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
