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
    // Failure statuses of this store.
    enum Status : qint32 {
        ServiceUnavailable = 1, // no Secret Service on the session bus
        Locked = 2,             // the item or the default collection is locked
        NoDefaultCollection = 3,
        AccessDenied = 4,
        NotText = 5,            // the stored bytes are not UTF-8 text
        ServiceError = 6,       // any other answer of the service
    };

    SecretRead read(const QString &service, const QString &account) override;
    qint32 write(const QString &service, const QString &account, const QString &secret) override;
    qint32 remove(const QString &service, const QString &account) override;
};

} // namespace platform
