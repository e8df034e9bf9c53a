/*
 * Keeps the Google refresh token in the keyring and the account's details in the shared settings,
 * and clears an earlier installation's leftovers at a first launch. Every keychain call goes
 * through secretStore(), under the service that keychainService() names; readKeychain folds the
 * platform's answer into a KeychainRead, and signInState turns that read into a state. The
 * first-launch check rests on two signals: the hasLaunchedBefore flag and the presence of the
 * event cache file.
 */
#include "Vandrel/data/store/TokenStore.h"

#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/StandIn.h"
#include "platform/SecretServiceStore.h"

namespace vandrel::GoogleToken {

namespace {

// Null until setSecretStore installs one; it is not owned, so whoever installs it keeps it alive
// until it is replaced or reset.
platform::SecretStore *installedStore = nullptr;

void removeSharedKey(QLatin1String key)
{
    if (auto defaults = sharedDefaults())
        defaults->remove(key);
}

} // namespace

QString keychainService()
{
    return QString::fromLatin1(build::appId) + StandIn::identitySuffix();
}

platform::SecretStore &secretStore()
{
    // Constructed at the first call even when another store is installed, and kept for the life of
    // the process.
    static platform::SecretServiceStore secretService;
    return installedStore ? *installedStore : secretService;
}

void setSecretStore(platform::SecretStore *store)
{
    installedStore = store;
}

KeychainRead readKeychain(const QString &account)
{
    const platform::SecretRead read = secretStore().read(keychainService(), account);
    switch (read.kind) {
    case platform::SecretRead::Kind::Found:
        return {KeychainRead::Kind::Found, read.value, 0};
    case platform::SecretRead::Kind::Failed:
        return {KeychainRead::Kind::Failed, {}, read.status};
    case platform::SecretRead::Kind::Missing:
        break;
    }
    // Missing ends here and yields the default read: Missing, with an empty token and status 0.
    return {};
}

SignInState signInState(const KeychainRead &read)
{
    switch (read.kind) {
    case KeychainRead::Kind::Found:
        return SignInState::SignedIn;
    case KeychainRead::Kind::Failed:
        // Only an unavailable service means no keyring; any other failure keeps the student signed
        // in rather than asking for a new sign-in.
        return read.status == platform::SecretStore::ServiceUnavailable ? SignInState::NoKeyring
                                                                         : SignInState::SignedIn;
    case KeychainRead::Kind::Missing:
        break;
    }
    return SignInState::SignedOut;
}

SignInState signInState()
{
    return signInState(readKeychain());
}

qint32 saveKeychain(const QString &value, const QString &account)
{
    // Delete, then add: whatever the delete answers, only the add decides
    // whether the token is stored.
    secretStore().remove(keychainService(), account);
    return secretStore().write(keychainService(), account, value);
}

qint32 deleteKeychain(const QString &account)
{
    return secretStore().remove(keychainService(), account);
}

bool isFreshInstall()
{
    const auto defaults = sharedDefaults();
    // Settings that cannot be opened never count as a fresh install.
    if (!defaults)
        return false;
    // Both signals are needed: with the flag absent but events.json present, the result is false.
    return !defaults->boolValue(SharedKey::hasLaunchedBefore).value_or(false) && !EventStore::exists();
}

void firstLaunchCleanup()
{
    auto defaults = sharedDefaults();
    // With no settings this returns without setting the flag, so the next launch tries again.
    if (!defaults || defaults->boolValue(SharedKey::hasLaunchedBefore).value_or(false))
        return;
    // When a cache file exists, nothing is removed and only the flag is set.
    if (!EventStore::exists()) {
        deleteKeychain();
        // A token that survived the delete would sign this installation in
        // with an earlier one's account: try again at the next launch, as
        // when the keychain cannot be read.
        if (readKeychain().kind != KeychainRead::Kind::Missing)
            return;
        // These go only once the keyring reads Missing, so the account details never disappear
        // while a token is still stored.
        removeSharedKey(SharedKey::grantedScopes);
        removeSharedKey(SharedKey::googleAccountEmail);
    }
    // The result of setValue is not checked; once the flag reads true, later launches return at
    // once.
    defaults->setValue(SharedKey::hasLaunchedBefore, true);
}

std::optional<QString> accountEmail()
{
    const auto defaults = sharedDefaults();
    return defaults ? defaults->stringValue(SharedKey::googleAccountEmail) : std::nullopt;
}

std::optional<bool> hasGrantedScope(const QString &scope)
{
    const auto defaults = sharedDefaults();
    if (!defaults)
        return std::nullopt;
    const std::optional<QString> granted = defaults->stringValue(SharedKey::grantedScopes);
    if (!granted)
        return std::nullopt;
    // The value is a space-separated list, with empty parts skipped: "a  b" holds "a" and "b". A
    // stored empty string gives false, not absent.
    return granted->split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(scope);
}

void saveGrantedScopes(const std::optional<QString> &scope)
{
    // An absent scope leaves the stored one as it is; an empty string is stored.
    if (!scope)
        return;
    setShared(SharedKey::grantedScopes, *scope);
}

void saveAccountEmail(const std::optional<QString> &email)
{
    // A value without "@" is ignored, and the email already stored is kept.
    if (!email || !email->contains(QLatin1Char('@')))
        return;
    setShared(SharedKey::googleAccountEmail, *email);
}

} // namespace vandrel::GoogleToken
