#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace platform {
class SecretStore;
}

// The refresh-token store and the first-launch clean-up.
namespace vandrel::GoogleToken {

inline constexpr char refreshTokenAccount[] = "refresh_token";

struct KeychainRead {
    enum class Kind { Found, Failed, Missing };
    Kind kind = Kind::Missing;
    QString token;     // Found only
    qint32 status = 0; // Failed only
};

// The service the token is stored under: the application's identifier, with
// ".test" while a Google stand-in is in force.
QString keychainService();

// The store every keychain call goes through: the Secret Service by default;
// tests and the probe install an in-memory one.
platform::SecretStore &secretStore();
void setSecretStore(platform::SecretStore *store); // not owned; nullptr restores the default

KeychainRead readKeychain(const QString &account = QString::fromLatin1(refreshTokenAccount));

// Whether the student counts as signed in, by what the keyring answers for
// the refresh token: a token, or one it holds but cannot give now (locked,
// denied, not text), is signed in; nothing stored is signed out; no Secret
// Service answering at all is signed out too, with nowhere to keep a sign-in.
enum class SignInState { SignedIn, SignedOut, NoKeyring };
SignInState signInState(const KeychainRead &read);
SignInState signInState(); // reads the keychain

// Replaces the item; returns SecretStore::Ok when it was stored, else the failure status.
qint32 saveKeychain(const QString &value, const QString &account = QString::fromLatin1(refreshTokenAccount));
// Removes the item (absent counts as removed); returns the status.
qint32 deleteKeychain(const QString &account = QString::fromLatin1(refreshTokenAccount));

bool isFreshInstall();
void firstLaunchCleanup();
std::optional<QString> accountEmail();
std::optional<bool> hasGrantedScope(const QString &scope);
void saveGrantedScopes(const std::optional<QString> &scope);
void saveAccountEmail(const std::optional<QString> &email);

} // namespace vandrel::GoogleToken
