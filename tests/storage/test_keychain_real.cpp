// Against a real Secret Service: the test runs itself again through
// with_keyring.sh, inside a session bus and keyring of its own, never the
// session's (its last case locks the keyring).
#include "Vandrel/data/store/TokenStore.h"
#include "platform/LibSecret.h"
#include "platform/SecretServiceStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

#include <vector>

using platform::SecretRead;
using platform::SecretServiceStore;
using Kind = vandrel::GoogleToken::KeychainRead::Kind;

namespace {

// Matches items by their service and account attributes only, ignoring the schema name, so items
// written under any schema are seen; the trailing null-named attribute ends the list and the
// remaining fields stay zero.
const SecretSchema rawSchema = {
    "org.freedesktop.Secret.Generic", SECRET_SCHEMA_DONT_MATCH_NAME,
    {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Returns the default collection with a reference the caller must release, as the locking test
// does once it has seen the collection locked.
SecretCollection *defaultCollection()
{
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr);
    // SECRET_COLLECTION_NONE asks for the collection without loading its items, since only its
    // lock state is needed.
    SecretCollection *collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
    g_object_unref(service);
    return collection;
}

// Set by with_keyring.sh: the session bus and the keyring are the test's own.
constexpr char ownKeyring[] = "VANDREL_TEST_OWN_KEYRING";

// What with_keyring.sh needs that is not installed, if anything.
QString missingTool()
{
    // Checked in this order, so the first tool not on PATH is the one named in the skip message.
    for (const char *tool : {"dbus-run-session", "dbus-send", "gnome-keyring-daemon"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    }
    // An empty result means every tool is present; main then runs the test again through the
    // script.
    return {};
}

} // namespace

class TestKeychainReal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set only inside the script's own session, so the cases below run against a keyring that
        // may be filled, emptied and locked.
        if (qEnvironmentVariableIsSet(ownKeyring))
            return;
        const QString missing = missingTool();
        // Reaching here with no tool missing means execvp in main returned, so starting the script
        // failed; skipping here skips every case.
        QSKIP(qPrintable(missing.isEmpty() ? QStringLiteral("could not start sh " WITH_KEYRING)
                                           : missing + QStringLiteral(" is not installed: no keyring of its own")));
    }

    // Through the token store and its default store, as both programs use it.
    void storeReadDeleteReadBack()
    {
        using namespace vandrel::GoogleToken;
        // Starts empty, which holds only because the keyring is the test's own.
        QCOMPARE(readKeychain().kind, Kind::Missing);
        QCOMPARE(saveKeychain(QStringLiteral("1//first-token")), platform::SecretStore::Ok);
        // The second save replaces the first under the same account, and the non-ASCII character
        // must survive the round trip.
        QCOMPARE(saveKeychain(QStringLiteral("1//second-token/é")), platform::SecretStore::Ok);
        const KeychainRead found = readKeychain();
        QCOMPARE(found.kind, Kind::Found);
        QCOMPARE(found.token, QStringLiteral("1//second-token/é"));
        // Items are told apart by account, so another account finds nothing.
        QCOMPARE(readKeychain(QStringLiteral("another account")).kind, Kind::Missing);
        QCOMPARE(deleteKeychain(), platform::SecretStore::Ok);
        QCOMPARE(readKeychain().kind, Kind::Missing);
        // Deleting an item that is already gone still reports Ok.
        QCOMPARE(deleteKeychain(), platform::SecretStore::Ok);
    }

    // Items are found by service and account alone, whoever wrote them.
    void itemOfAnotherProgramIsFound()
    {
        // Written with libsecret directly, under a label and password the store never sets.
        QVERIFY(secret_password_store_sync(&rawSchema, SECRET_COLLECTION_DEFAULT, "written by hand", "by hand",
                                           nullptr, nullptr, "service", "app.test", "account", "hand", nullptr));
        SecretServiceStore store;
        const SecretRead read = store.read(QStringLiteral("app.test"), QStringLiteral("hand"));
        QCOMPARE(read.kind, SecretRead::Kind::Found);
        QCOMPARE(read.value, QStringLiteral("by hand"));
        // Removed so the item does not stay in the keyring for later cases.
        QCOMPARE(store.remove(QStringLiteral("app.test"), QStringLiteral("hand")), platform::SecretStore::Ok);
    }

    void bytesThatAreNotTextFail()
    {
        // A 0xff byte never appears in UTF-8, so these bytes cannot be read back as text.
        const char bytes[] = {char(0xff), char(0xfe), 'x'};
        SecretValue *value = secret_value_new(bytes, sizeof bytes, "application/octet-stream");
        const gboolean stored = secret_password_store_binary_sync(&rawSchema, SECRET_COLLECTION_DEFAULT, "binary", value,
                                                                  nullptr, nullptr, "service", "app.test", "account",
                                                                  "binary", nullptr);
        // Released before the result is checked, because a failing QVERIFY returns at once and
        // would leave the value unreleased.
        secret_value_unref(value);
        QVERIFY(stored);
        SecretServiceStore store;
        const SecretRead read = store.read(QStringLiteral("app.test"), QStringLiteral("binary"));
        QCOMPARE(read.kind, SecretRead::Kind::Failed);
        QCOMPARE(read.status, qint32(SecretServiceStore::NotText));
        QCOMPARE(store.remove(QStringLiteral("app.test"), QStringLiteral("binary")), platform::SecretStore::Ok);
    }

    // Last: the collection stays locked, since unlocking it again would prompt.
    void lockedCollectionFailsWithoutPrompting()
    {
        SecretServiceStore store;
        // The item is written while the collection is still unlocked, so the failures below come
        // from the lock and not from a missing item.
        QCOMPARE(store.write(QStringLiteral("app.test"), QStringLiteral("locked"), QStringLiteral("t")),
                 platform::SecretStore::Ok);
        SecretCollection *collection = defaultCollection();
        QVERIFY(collection);
        GList *objects = g_list_append(nullptr, collection);
        // A null service means the default one; the call returns the number of objects locked, or
        // -1 on error.
        QVERIFY(secret_service_lock_sync(nullptr, objects, nullptr, nullptr, nullptr) >= 0);
        // Frees only the list nodes; the collection reference is released after the lock is seen.
        g_list_free(objects);
        // Polled, since the locked state may reach the collection's proxy only after the call
        // returns.
        QTRY_VERIFY(secret_collection_get_locked(collection));
        g_object_unref(collection);

        const SecretRead read = store.read(QStringLiteral("app.test"), QStringLiteral("locked"));
        QCOMPARE(read.kind, SecretRead::Kind::Failed);
        QCOMPARE(read.status, qint32(SecretServiceStore::Locked));
        QCOMPARE(store.write(QStringLiteral("app.test"), QStringLiteral("locked"), QStringLiteral("u")),
                 qint32(SecretServiceStore::Locked));
        QCOMPARE(store.remove(QStringLiteral("app.test"), QStringLiteral("locked")), qint32(SecretServiceStore::Locked));
        // An item that is not there is known to be missing, locked or not.
        QCOMPARE(store.read(QStringLiteral("app.test"), QStringLiteral("missing")).kind, SecretRead::Kind::Missing);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Runs the script only when it can work; otherwise the cases are skipped in initTestCase.
    if (!qEnvironmentVariableIsSet(ownKeyring) && missingTool().isEmpty()) {
        // Kept in a local so the pointer placed in command stays valid until execvp.
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        std::vector<const char *> command{"sh", WITH_KEYRING, self.constData()};
        // The caller's own arguments, such as the names of cases to run, are passed on to the
        // rerun.
        command.insert(command.end(), argv + 1, argv + argc);
        command.push_back(nullptr);
        // Replaces this process on success; it returns only on failure, and the tests then run and
        // skip.
        execvp("sh", const_cast<char *const *>(command.data()));
    }
    TestKeychainReal test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_keychain_real.moc"
