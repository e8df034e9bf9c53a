#pragma once

#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "platform/SecretStore.h"

#include <QString>

namespace keychaintest {

// Stores `token` in `store` as the sign-in's refresh token.
inline qint32 storeRefreshToken(platform::SecretStore &store, const QString &token)
{
    return store.write(vandrel::GoogleToken::keychainService(),
                       QString::fromLatin1(vandrel::GoogleToken::refreshTokenAccount), token);
}

// A probe process signed in with `token`, kept in `store`, by a student who
// has launched the application before.
inline void signInProbe(platform::SecretStore &store, const QString &token)
{
    storeRefreshToken(store, token);
    vandrel::GoogleToken::setSecretStore(&store);
    if (auto defaults = vandrel::sharedDefaults())
        defaults->setValue(vandrel::SharedKey::hasLaunchedBefore, true);
}

} // namespace keychaintest
