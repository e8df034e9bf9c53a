/*
 * Checks GoogleToken's keychain and settings functions against an in-memory secret store that init
 * installs through setSecretStore and cleanup removes. Each test gets a fresh temporary
 * XDG_DATA_HOME and a fresh keychain, so the shared settings and the stored token start empty.
 * TestKeychain counts deletes and can be made to keep items it was asked to delete, which lets the
 * first-launch tests tell a delete that worked from one that only claimed to. The cases cover the
 * three-way token read, how the read status maps to a sign-in state, status codes passed through
 * from save and delete, the first-launch clean-up and its postponement, fresh-install detection,
 * the granted scopes and account email kept in settings, and behaviour when those settings cannot
 * be opened.
 */
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "platform/MemorySecretStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vandrel;
using Kind = GoogleToken::KeychainRead::Kind;

namespace {

// The service and account under which GoogleToken keeps the refresh token; tests use them to reach
// the keychain item directly.
const QString service = QString::fromLatin1(build::appId);
const QString account = QStringLiteral("refresh_token");

// A keychain whose delete can be made to leave the item in place, and which
// counts the deletes it was asked for.
class TestKeychain : public platform::MemorySecretStore
{
public:
    // Counts every delete. With keepItemsOnRemove set it reports Ok but leaves the item in place,
    // a store that claims success without removing anything; otherwise it defers to
    // MemorySecretStore.
    qint32 remove(const QString &service, const QString &account) override
    {
        ++removeCalls;
        return keepItemsOnRemove ? Ok : MemorySecretStore::remove(service, account);
    }
    int removeCalls = 0;
    bool keepItemsOnRemove = false;
};

} // namespace

// Needed so Kind and SignInState can be QTest data columns.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(vandrel::GoogleToken::SignInState)

class TestTokenStore : public QObject
{
    Q_OBJECT

private:
    // Both are replaced in every init, so each test gets an empty data home and an empty keychain.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<TestKeychain> m_keychain;

    // The shared settings in the current XDG_DATA_HOME; dereferenced, so only used where they can
    // be opened.
    static platform::JsonSettings defaults() { return *sharedDefaults(); }
    QString settingsPath() const
    {
        return QDir(m_home->path()).filePath(QStringLiteral("%1/settings.json").arg(QLatin1String(build::groupId)));
    }
    // sharedFolder makes sure the folder exists; the bytes written are not JSON, so later opens of
    // these settings fail.
    void damageSettings() const
    {
        QVERIFY(sharedFolder());
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        qputenv("XDG_DATA_HOME", m_home->path().toUtf8());
        m_keychain = std::make_unique<TestKeychain>();
        // GoogleToken keeps this pointer until cleanup clears it; the object itself is freed when
        // the next init replaces m_keychain.
        GoogleToken::setSecretStore(m_keychain.get());
    }

    void cleanup() { GoogleToken::setSecretStore(nullptr); }

    void readGivesThreeAnswers()
    {
        // Three outcomes: Missing on an empty store, Found with the token, and Failed carrying the
        // store's own status (7 here) with no token.
        QCOMPARE(GoogleToken::readKeychain().kind, Kind::Missing);

        QCOMPARE(m_keychain->write(service, account, QStringLiteral("1//token")), platform::SecretStore::Ok);
        const auto found = GoogleToken::readKeychain();
        QCOMPARE(found.kind, Kind::Found);
        QCOMPARE(found.token, QStringLiteral("1//token"));

        m_keychain->setFailure(7);
        const auto failed = GoogleToken::readKeychain();
        QCOMPARE(failed.kind, Kind::Failed);
        QCOMPARE(failed.status, 7);
        QVERIFY(failed.token.isEmpty());
    }

    // A keyring that holds a token it cannot give now is signed in; one that
    // does not answer at all keeps nothing, so nobody is signed in.
    void signInStateFollowsTheRead_data()
    {
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<qint32>("failure");
        QTest::addColumn<GoogleToken::SignInState>("state");
        using State = GoogleToken::SignInState;
        using Store = platform::SecretStore;
        // Only ServiceUnavailable gives NoKeyring; Locked, AccessDenied and NotText count as
        // signed in even with nothing stored, and Ok with nothing stored is SignedOut.
        QTest::newRow("found") << true << Store::Ok << State::SignedIn;
        QTest::newRow("missing") << false << Store::Ok << State::SignedOut;
        QTest::newRow("locked") << false << Store::Locked << State::SignedIn;
        QTest::newRow("access denied") << false << Store::AccessDenied << State::SignedIn;
        QTest::newRow("not text") << false << Store::NotText << State::SignedIn;
        QTest::newRow("no Secret Service") << false << Store::ServiceUnavailable << State::NoKeyring;
    }

    void signInStateFollowsTheRead()
    {
        QFETCH(bool, tokenStored);
        QFETCH(qint32, failure);
        QFETCH(GoogleToken::SignInState, state);
        if (tokenStored)
            QCOMPARE(GoogleToken::saveKeychain(QStringLiteral("1//token")), platform::SecretStore::Ok);
        m_keychain->setFailure(failure);
        QCOMPARE(GoogleToken::signInState(), state);
    }

    void itemIsKeptUnderTheApplicationAndAccount()
    {
        QCOMPARE(GoogleToken::saveKeychain(QStringLiteral("first")), platform::SecretStore::Ok);
        QCOMPARE(GoogleToken::saveKeychain(QStringLiteral("second")), platform::SecretStore::Ok);
        const platform::SecretRead read = m_keychain->read(service, account);
        QCOMPARE(read.kind, platform::SecretRead::Kind::Found);
        QCOMPARE(read.value, QStringLiteral("second"));
        // Both saves reach the same item, so the second replaces the first; another account name
        // finds nothing.
        QCOMPARE(GoogleToken::readKeychain(QStringLiteral("other")).kind, Kind::Missing);
    }

    void saveReportsAFailedStore()
    {
        m_keychain->setFailure(3);
        // The failing store's status comes back unchanged, and nothing was stored, as the later
        // read finds no item.
        QCOMPARE(GoogleToken::saveKeychain(QStringLiteral("token")), 3);
        m_keychain->setFailure(platform::SecretStore::Ok);
        QCOMPARE(GoogleToken::readKeychain().kind, Kind::Missing);
    }

    void deleteRemovesAndCountsAbsentAsRemoved()
    {
        GoogleToken::saveKeychain(QStringLiteral("token"));
        QCOMPARE(GoogleToken::deleteKeychain(), platform::SecretStore::Ok);
        QCOMPARE(GoogleToken::readKeychain().kind, Kind::Missing);
        // A second delete of an item already gone still returns Ok; only a store failure (4 here)
        // is passed on.
        QCOMPARE(GoogleToken::deleteKeychain(), platform::SecretStore::Ok);
        m_keychain->setFailure(4);
        QCOMPARE(GoogleToken::deleteKeychain(), 4);
    }

    void firstLaunch_data()
    {
        QTest::addColumn<bool>("cacheExists");
        QTest::addColumn<bool>("launchedBefore");
        QTest::addColumn<qint32>("keychainFailure");
        QTest::addColumn<bool>("tokenSurvivesDelete");
        QTest::addColumn<bool>("deleteTried");
        QTest::addColumn<Kind>("tokenAfter");
        QTest::addColumn<bool>("keysKept");
        QTest::addColumn<bool>("launchedAfter");

        // Rows trace the clean-up: with no cache and no earlier launch it deletes the token, drops
        // the scopes and email and sets hasLaunchedBefore. A cache or an earlier launch skips it.
        // If the read after the delete fails (9) or the token is still there, the keys stay and
        // hasLaunchedBefore is left unset, so the clean-up is tried again.
        QTest::newRow("left-over token, no cache") << false << false << 0 << false << true << Kind::Missing << false << true;
        QTest::newRow("cache present") << true << false << 0 << false << false << Kind::Found << true << true;
        QTest::newRow("read-back fails") << false << false << 9 << false << true << Kind::Failed << true << false;
        QTest::newRow("token survives the delete") << false << false << 0 << true << true << Kind::Found << true << false;
        QTest::newRow("launched before") << false << true << 0 << false << false << Kind::Found << true << true;
    }

    void firstLaunch()
    {
        QFETCH(bool, cacheExists);
        QFETCH(bool, launchedBefore);
        QFETCH(qint32, keychainFailure);
        QFETCH(bool, tokenSurvivesDelete);
        QFETCH(bool, deleteTried);
        QFETCH(Kind, tokenAfter);
        QFETCH(bool, keysKept);
        QFETCH(bool, launchedAfter);

        QCOMPARE(GoogleToken::saveKeychain(QStringLiteral("left over")), platform::SecretStore::Ok);
        // Cleared after the save so only the clean-up's deletes are counted.
        m_keychain->removeCalls = 0;
        GoogleToken::saveGrantedScopes(QStringLiteral("scope-a scope-b"));
        GoogleToken::saveAccountEmail(QStringLiteral("old@example.com"));
        if (launchedBefore)
            defaults().setValue(SharedKey::hasLaunchedBefore, true);
        // An empty event cache is enough to count as one being present.
        if (cacheExists)
            QVERIFY(EventStore::save({}));
        m_keychain->setFailure(keychainFailure);
        m_keychain->keepItemsOnRemove = tokenSurvivesDelete;

        GoogleToken::firstLaunchCleanup();

        QCOMPARE(m_keychain->removeCalls > 0, deleteTried);
        QCOMPARE(GoogleToken::readKeychain().kind, tokenAfter);
        QCOMPARE(defaults().contains(SharedKey::grantedScopes), keysKept);
        QCOMPARE(GoogleToken::accountEmail().has_value(), keysKept);
        QCOMPARE(defaults().boolValue(SharedKey::hasLaunchedBefore).value_or(false), launchedAfter);
        // Fresh means neither the flag nor a cache, so rows where the clean-up was postponed still
        // count as fresh.
        QCOMPARE(GoogleToken::isFreshInstall(), !launchedAfter && !cacheExists);

        // A postponed clean-up runs whole at the next launch.
        m_keychain->setFailure(platform::SecretStore::Ok);
        m_keychain->keepItemsOnRemove = false;
        // With the keychain working again, hasLaunchedBefore ends up set in every row.
        GoogleToken::firstLaunchCleanup();
        QCOMPARE(defaults().boolValue(SharedKey::hasLaunchedBefore), true);
        if (!launchedAfter) {
            QCOMPARE(GoogleToken::readKeychain().kind, Kind::Missing);
            QVERIFY(!defaults().contains(SharedKey::grantedScopes));
            QVERIFY(!GoogleToken::accountEmail());
        }
    }

    void firstLaunchChangesNothingWhenSettingsCannotBeOpened()
    {
        GoogleToken::saveKeychain(QStringLiteral("left over"));
        damageSettings();
        m_keychain->removeCalls = 0;
        // With the settings unreadable the clean-up makes no delete and the token stays;
        // isFreshInstall also answers false.
        GoogleToken::firstLaunchCleanup();
        QCOMPARE(m_keychain->removeCalls, 0);
        QCOMPARE(GoogleToken::readKeychain().kind, Kind::Found);
        QVERIFY(!GoogleToken::isFreshInstall());
    }

    void freshInstall()
    {
        // Fresh with neither a cache nor the flag; saving an empty event cache alone ends that.
        QVERIFY(GoogleToken::isFreshInstall());
        QVERIFY(EventStore::save({}));
        QVERIFY(!GoogleToken::isFreshInstall());
    }

    void grantedScopes_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<std::optional<bool>>("expected");

        // Scopes are matched as whole space-separated words, even with two spaces between them: a
        // prefix, a different case or an empty scope do not match.
        const QJsonValue two(QStringLiteral("https://a/calendar.events  https://a/tasks"));
        QTest::newRow("first of two") << two << QStringLiteral("https://a/calendar.events") << std::optional(true);
        QTest::newRow("second of two") << two << QStringLiteral("https://a/tasks") << std::optional(true);
        QTest::newRow("empty scope") << two << QString() << std::optional(false);
        QTest::newRow("a prefix only") << two << QStringLiteral("https://a/calendar") << std::optional(false);
        QTest::newRow("case differs") << two << QStringLiteral("https://a/Tasks") << std::optional(false);
        // An empty string means no scopes and answers false; no string at all, whether nothing or
        // a list is stored, gives no answer.
        QTest::newRow("empty string stored") << QJsonValue(QString()) << QStringLiteral("x") << std::optional(false);
        QTest::newRow("nothing stored") << QJsonValue(QJsonValue::Undefined) << QStringLiteral("x") << std::optional<bool>();
        QTest::newRow("a list stored") << QJsonValue(QJsonArray{QStringLiteral("x")}) << QStringLiteral("x")
                                       << std::optional<bool>();
    }

    void grantedScopes()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QString, scope);
        QFETCH(std::optional<bool>, expected);
        defaults().setValue(SharedKey::grantedScopes, stored);
        QCOMPARE(GoogleToken::hasGrantedScope(scope), expected);
    }

    void savedValuesOnlyReplaceWithSomething()
    {
        GoogleToken::saveGrantedScopes(QStringLiteral("a b"));
        // nullopt leaves the stored scopes in place; only a new string replaces them.
        GoogleToken::saveGrantedScopes(std::nullopt);
        QCOMPARE(defaults().stringValue(SharedKey::grantedScopes), QStringLiteral("a b"));
        GoogleToken::saveGrantedScopes(QStringLiteral("c"));
        QCOMPARE(defaults().stringValue(SharedKey::grantedScopes), QStringLiteral("c"));

        GoogleToken::saveAccountEmail(QStringLiteral("student@example.com"));
        // A value that is not an address and nullopt are both ignored, so the first address stays.
        GoogleToken::saveAccountEmail(QStringLiteral("not an address"));
        GoogleToken::saveAccountEmail(std::nullopt);
        QCOMPARE(GoogleToken::accountEmail(), QStringLiteral("student@example.com"));
    }

    void accountEmailMustBeAString()
    {
        // A bool under the email key is not taken as an email.
        defaults().setValue(SharedKey::googleAccountEmail, true);
        QVERIFY(!GoogleToken::accountEmail());
    }

    // Kept from the first call on: it does not follow the data folder.
    void appGroupDefaultsIsOpenedOnce()
    {
        // After XDG_DATA_HOME moves, appGroupDefaults hands back the same object, which still
        // reads the old file, while sharedDefaults follows the new folder and finds no key.
        platform::JsonSettings *kept = appGroupDefaults();
        QVERIFY(kept);
        QVERIFY(kept->setValue(SharedKey::showMenuBar, false));
        QCOMPARE(defaults().boolValue(SharedKey::showMenuBar), false);

        QTemporaryDir elsewhere;
        qputenv("XDG_DATA_HOME", elsewhere.path().toUtf8());
        QCOMPARE(appGroupDefaults(), kept);
        QCOMPARE(kept->boolValue(SharedKey::showMenuBar), false);
        QVERIFY(!defaults().contains(SharedKey::showMenuBar));
    }

    void standardDefaultsLiveInTheConfigFolder()
    {
        // standardDefaults lives at XDG_CONFIG_HOME/<appId>/settings.json, apart from the shared
        // settings, so a key written there is not seen through defaults().
        qputenv("XDG_CONFIG_HOME", QDir(m_home->path()).filePath(QStringLiteral("config")).toUtf8());
        auto standard = standardDefaults();
        QVERIFY(standard);
        QCOMPARE(standard->filePath(), QDir(m_home->path()).filePath(QStringLiteral("config/%1/settings.json")
                                                                         .arg(QLatin1String(build::appId))));
        QVERIFY(standard->setValue(SharedKey::showMenuBar, true));
        QVERIFY(!defaults().contains(SharedKey::showMenuBar));
    }

    void unopenableSettingsReadAbsentAndTakeNoWrites()
    {
        GoogleToken::saveAccountEmail(QStringLiteral("student@example.com"));
        GoogleToken::saveGrantedScopes(QStringLiteral("a"));
        damageSettings();
        // Once damaged, reads give nothing and a save leaves the damaged bytes exactly as they
        // were.
        QVERIFY(!GoogleToken::accountEmail());
        QVERIFY(!GoogleToken::hasGrantedScope(QStringLiteral("a")));
        GoogleToken::saveAccountEmail(QStringLiteral("new@example.com"));
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("{ not json"));
    }
};

QTEST_GUILESS_MAIN(TestTokenStore)
#include "test_tokenstore.moc"
