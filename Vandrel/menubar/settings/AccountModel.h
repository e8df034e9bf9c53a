#pragma once

#include "Vandrel/data/store/TokenStore.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vandrel::settings {

// The Settings window's sign-in test: signed in as the keyring tells, and
// this is not a fresh install.
bool settingsSignedIn(GoogleToken::SignInState state, bool freshInstall);
bool settingsSignedIn(); // against the keychain and the shared folder

// "Signed in to Google as " and the stored e-mail, or "your school account".
QString accountLine(const std::optional<QString> &email);

inline constexpr char keyringErrorText[] = "Vandrel could not remove its sign-in from the keyring.";

// The account block's state. The sign-in test runs once, when it is made;
// afterwards only a sign-out here changes it.
class AccountModel : public QObject
{
    Q_OBJECT

public:
    explicit AccountModel(QObject *parent = nullptr);

    bool signedIn() const { return m_signedIn; }
    QString line() const;
    // What the block says while signed out: where no keyring answers, the
    // main window's words for it.
    QString signedOutText() const;
    // The red line under the block after a sign-out that did not take.
    std::optional<QString> error() const { return m_error; }

    // Signs out through a GoogleAuth of its own, then reads the keyring
    // again: a token still there keeps the block signed in with an error and
    // announces nothing; otherwise the block shows signed out and the hub
    // posts signedOut(everywhere).
    void signOut(bool everywhere);

Q_SIGNALS:
    void changed();

private:
    bool m_signedIn = false;
    bool m_keyringMissing = false;
    std::optional<QString> m_error;
};

} // namespace vandrel::settings
