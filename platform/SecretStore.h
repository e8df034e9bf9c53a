#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace platform {

// The three answers a read of one secret can give.
struct SecretRead {
    enum class Kind { Found, Failed, Missing };
    Kind kind = Kind::Missing;
    QString value;     // Found only
    qint32 status = 0; // Failed only: a code of our own, never 0

    static SecretRead found(const QString &value) { return {Kind::Found, value, 0}; }
    static SecretRead failed(qint32 status) { return {Kind::Failed, {}, status}; }
    static SecretRead missing() { return {}; }
};

// Secrets keyed by service and account. Every call is synchronous and never
// raises an unlock prompt: a locked collection, a missing service or a denied
// access is a failure, never a fallback to some other storage.
class SecretStore
{
public:
    static constexpr qint32 Ok = 0;
    // Failure statuses.
    static constexpr qint32 ServiceUnavailable = 1;  // no Secret Service answers on the session bus
    static constexpr qint32 Locked = 2;              // the item or the default collection is locked
    static constexpr qint32 NoDefaultCollection = 3; // nowhere to store a new item without asking
    static constexpr qint32 AccessDenied = 4;
    static constexpr qint32 NotText = 5;             // the stored bytes are not UTF-8 text
    static constexpr qint32 ServiceError = 6;        // any other answer of the service

    virtual ~SecretStore() = default;
    virtual SecretRead read(const QString &service, const QString &account) = 0;
    // Ok when stored, else a failure status.
    virtual qint32 write(const QString &service, const QString &account, const QString &secret) = 0;
    // Ok when removed or when there was nothing to remove, else a failure status.
    virtual qint32 remove(const QString &service, const QString &account) = 0;
};

} // namespace platform
