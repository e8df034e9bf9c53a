#pragma once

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

} // namespace keychaintest
