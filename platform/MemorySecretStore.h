#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QPair>

namespace platform {

// A secret store held in memory, for tests and the probe. A failure status
// can be forced to stand in for a locked or missing keyring.
class MemorySecretStore : public SecretStore
{
public:
    SecretRead read(const QString &service, const QString &account) override;
    qint32 write(const QString &service, const QString &account, const QString &secret) override;
    qint32 remove(const QString &service, const QString &account) override;

    // Every later call fails with this status (Ok clears it).
    void setFailure(qint32 status) { m_failure = status; }

private:
    QHash<QPair<QString, QString>, QString> m_items;
    qint32 m_failure = Ok;
};

} // namespace platform
