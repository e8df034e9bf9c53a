/*
 * Keeps secrets in a hash keyed by (service, account). Each call first checks the forced failure
 * status and, while it is set, returns it and touches nothing, until setFailure(Ok) clears it.
 */
#include "platform/MemorySecretStore.h"

namespace platform {

SecretRead MemorySecretStore::read(const QString &service, const QString &account)
{
    if (m_failure != Ok)
        return SecretRead::failed(m_failure);
    const auto it = m_items.constFind({service, account});
    return it == m_items.cend() ? SecretRead::missing() : SecretRead::found(*it);
}

qint32 MemorySecretStore::write(const QString &service, const QString &account, const QString &secret)
{
    if (m_failure != Ok)
        return m_failure;
    m_items.insert({service, account}, secret);
    return Ok;
}

qint32 MemorySecretStore::remove(const QString &service, const QString &account)
{
    if (m_failure != Ok)
        return m_failure;
    // Removing a pair that is not there still returns Ok.
    m_items.remove({service, account});
    return Ok;
}

} // namespace platform
