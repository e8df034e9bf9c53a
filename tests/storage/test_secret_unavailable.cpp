#include "platform/SecretServiceStore.h"

#include <QTest>

using platform::SecretRead;
using platform::SecretServiceStore;

// Run with no reachable session bus: every call fails at once with a status
// of its own, and a read is never taken for "missing".
class TestSecretUnavailable : public QObject
{
    Q_OBJECT

public:
    // No session bus at all, whatever the environment holds.
    static void initMain() { qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"); }

private slots:
    void everyCallFails()
    {
        SecretServiceStore store;
        const SecretRead read = store.read(QStringLiteral("app.test"), QStringLiteral("refresh_token"));
        QCOMPARE(read.kind, SecretRead::Kind::Failed);
        QCOMPARE(read.status, qint32(SecretServiceStore::ServiceUnavailable));
        QCOMPARE(store.write(QStringLiteral("app.test"), QStringLiteral("refresh_token"), QStringLiteral("t")),
                 qint32(SecretServiceStore::ServiceUnavailable));
        QCOMPARE(store.remove(QStringLiteral("app.test"), QStringLiteral("refresh_token")),
                 qint32(SecretServiceStore::ServiceUnavailable));
    }
};

QTEST_GUILESS_MAIN(TestSecretUnavailable)
#include "test_secret_unavailable.moc"
