#pragma once

#include "platform/SecretStore.h"

namespace platform {

// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet) through
// libsecret's synchronous calls. Items carry the attributes "service" and
// "account". Nothing here ever unlocks a collection: a locked item or
// collection is reported as a failure, so no unlock prompt is ever raised.
class SecretServiceStore : public SecretStore
{
public:
    SecretRead read(const QString &service, const QString &account) override;
    qint32 write(const QString &service, const QString &account, const QString &secret) override;
    qint32 remove(const QString &service, const QString &account) override;
};

} // namespace platform
