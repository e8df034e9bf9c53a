#include "platform/SecretServiceStore.h"

#include <QTemporaryDir>
#include <QTest>

using platform::SecretRead;
using platform::SecretServiceStore;

// Run with no reachable session bus: every call fails at once with the
// status that says no Secret Service answers, and a read is never taken for
// "missing".
class TestSecretUnavailable : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime; // a runtime folder without a bus socket

public:
    // No session bus at all, whatever the environment holds.
    static void initMain() { qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"); }

private slots:
    void everyCallFails_data()
    {
        QTest::addColumn<QByteArray>("busAddress"); // empty: none given
        QTest::addColumn<QByteArray>("display");

        QTest::newRow("no bus at the address") << QByteArray("unix:path=/nonexistent/bus") << QByteArray();
        // GLib then tries to start a bus for the X display, which fails.
        QTest::newRow("no address, display unreachable") << QByteArray() << QByteArray(":987");
        QTest::newRow("no address, no display") << QByteArray() << QByteArray();
    }

    void everyCallFails()
    {
        QFETCH(QByteArray, busAddress);
        QFETCH(QByteArray, display);
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        for (const auto &[name, value] : {std::pair{"DBUS_SESSION_BUS_ADDRESS", busAddress}, {"DISPLAY", display}}) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }

        SecretServiceStore store;
        const SecretRead read = store.read(QStringLiteral("app.test"), QStringLiteral("refresh_token"));
        QCOMPARE(read.kind, SecretRead::Kind::Failed);
        QCOMPARE(read.status, SecretServiceStore::ServiceUnavailable);
        QCOMPARE(store.write(QStringLiteral("app.test"), QStringLiteral("refresh_token"), QStringLiteral("t")),
                 SecretServiceStore::ServiceUnavailable);
        QCOMPARE(store.remove(QStringLiteral("app.test"), QStringLiteral("refresh_token")),
                 SecretServiceStore::ServiceUnavailable);
    }
};

QTEST_GUILESS_MAIN(TestSecretUnavailable)
#include "test_secret_unavailable.moc"
