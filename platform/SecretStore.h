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

    virtual ~SecretStore() = default;
    virtual SecretRead read(const QString &service, const QString &account) = 0;
    // Ok when stored, else a failure status.
    virtual qint32 write(const QString &service, const QString &account, const QString &secret) = 0;
    // Ok when removed or when there was nothing to remove, else a failure status.
    virtual qint32 remove(const QString &service, const QString &account) = 0;
};

} // namespace platform
