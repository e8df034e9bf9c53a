// The account block: the sign-in test, the sign-out question and what a
// sign-out does, against an in-memory keychain and the Google stand-in; the
// application's clean-up after it; and quitting right after it.
#include "SettingsTestSupport.h"

#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/menubar/settings/AccountSection.h"
#include "Vandrel/menubar/settings/SignOutCleanup.h"
#include "common/SampleItems.h"
#include "common/StandIn.h"
#include "platform/MemorySecretStore.h"
#include "Vandrel/data/google/WorkInFlight.h"
#include "common/Keychain.h"

#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace vandrel;
using namespace vandrel::settings;
using Kind = GoogleToken::KeychainRead::Kind;
using State = GoogleToken::SignInState;

// Registers the sign-in state enum so it can serve as a QTest data column in signedInTest_data.
Q_DECLARE_METATYPE(State)

namespace {

// A keyring that reads and writes but refuses to delete.
class UndeletableStore : public platform::MemorySecretStore
{
public:
    // Every delete answers 7 and leaves the entry in place. A sign-out therefore still finds the
    // token afterwards, which is the case survivingTokenShowsRedLine covers.
    qint32 remove(const QString &, const QString &) override { return 7; }
};

// Matches the exact button text. It returns null when no button matches, or when the match is not
// a QPushButton.
QPushButton *buttonNamed(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return qobject_cast<QPushButton *>(button);
    }
    return nullptr;
}

} // namespace

class TestAccount : public QObject
{
    Q_OBJECT

    std::unique_ptr<settingstest::TempHome> m_home;
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    std::unique_ptr<platform::MemorySecretStore> m_store;
    // A new token is minted in each init, so tokens never carry over between rows.
    QString token; // a refresh token the stand-in knows

    void storeToken()
    {
        keychaintest::storeRefreshToken(*m_store, token);
    }

    void setShared(QLatin1String key, const QJsonValue &value)
    {
        auto defaults = sharedDefaults();
        QVERIFY(defaults);
        QVERIFY(defaults->setValue(key, value));
    }

    // True whenever the key exists, whatever its value, so signOut can show that sign-out removes
    // the keys and does not just blank them.
    bool sharedHas(QLatin1String key) const { return sharedDefaults()->contains(key); }

    // The click returns before any choice is made, so the question box can then be found by its
    // object name, inspected and answered. The result is null if no box was created, and callers
    // check it with QVERIFY.
    QMessageBox *openQuestion(AccountSection &section)
    {
        section.findChild<QPushButton *>(QStringLiteral("signOut"))->click();
        return section.findChild<QMessageBox *>(QStringLiteral("signOutQuestion"));
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<settingstest::TempHome>();
        QString error;
        m_fake = standin::start(QJsonObject{{QStringLiteral("clientId"), QString::fromUtf8(build::googleClientId)}}, &error);
        QVERIFY2(m_fake, qPrintable(error));
        token = m_fake->mintRefreshToken();
        m_store = std::make_unique<platform::MemorySecretStore>();
        GoogleToken::setSecretStore(m_store.get());
        // Marking the home as launched before keeps each test off the fresh-install path unless a
        // row changes it, as blockFace does.
        setShared(SharedKey::hasLaunchedBefore, true);
    }

    void cleanup()
    {
        GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        m_fake.reset();
        m_home.reset();
    }

    void signedInTest_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("freshInstall");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << State::SignedIn << false << true;
        QTest::newRow("signed out") << State::SignedOut << false << false;
        QTest::newRow("no keyring") << State::NoKeyring << false << false;
        // A token left in the keyring counts for nothing on a fresh install, so the state alone
        // does not decide "signed in".
        QTest::newRow("signed in, fresh install") << State::SignedIn << true << false;
    }

    void signedInTest()
    {
        QFETCH(State, state);
        QFETCH(bool, freshInstall);
        QFETCH(bool, signedIn);
        QCOMPARE(settingsSignedIn(state, freshInstall), signedIn);
    }

    // The same test against the keyring and the shared folder.
    void blockFace_data()
    {
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<qint32>("failure"); // of every keyring call
        QTest::addColumn<bool>("launchedBefore");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("line"); // empty: the signed-out text shows
        QTest::addColumn<QString>("signedOutText");
        const QString notSignedIn = QStringLiteral("Not signed in. Sign in with Google from the main window.");
        // In "locked keyring", nothing is stored and every keyring call fails as Locked, yet the
        // signed-in line still shows, without an e-mail. Only a missing Secret Service replaces
        // the generic signed-out text with an explanation.
        const qint32 ok = platform::SecretStore::Ok;
        QTest::newRow("with e-mail") << true << ok << true << "ada@school.example"
                                     << "Signed in to Google as ada@school.example" << notSignedIn;
        QTest::newRow("without e-mail") << true << ok << true << QString()
                                        << "Signed in to Google as your school account" << notSignedIn;
        QTest::newRow("locked keyring") << false << platform::SecretStore::Locked << true << QString()
                                        << "Signed in to Google as your school account" << notSignedIn;
        QTest::newRow("nothing stored") << false << ok << true << QString() << QString() << notSignedIn;
        QTest::newRow("fresh install") << true << ok << false << QString() << QString() << notSignedIn;
        QTest::newRow("no Secret Service") << false << platform::SecretStore::ServiceUnavailable << true
                                           << QString() << QString()
                                           << "No keyring is running, and Vandrel keeps your Google sign-in only in "
                                              "one. Start a keyring that offers the Secret Service, such as GNOME "
                                              "Keyring or KWallet, then sign in.";
    }

    void blockFace()
    {
        QFETCH(bool, tokenStored);
        QFETCH(qint32, failure);
        QFETCH(bool, launchedBefore);
        QFETCH(QString, email);
        QFETCH(QString, line);
        QFETCH(QString, signedOutText);
        if (tokenStored)
            storeToken();
        // The failure is set after any token is stored, so it affects only the reads the section
        // makes. Rows that store a token all use Ok anyway.
        m_store->setFailure(failure);
        setShared(SharedKey::hasLaunchedBefore, launchedBefore);
        if (!email.isEmpty())
            setShared(SharedKey::googleAccountEmail, email);

        AccountSection section;
        // The section is shown first because isVisible is false for any widget whose window is not
        // shown. Otherwise every visibility check would read false.
        section.show();
        auto *shownLine = section.findChild<QLabel *>(QStringLiteral("accountLine"));
        auto *signedOut = section.findChild<QLabel *>(QStringLiteral("signedOutText"));
        // Exactly one of the account line and the signed-out text shows, and the sign-out button
        // appears only together with the account line.
        QCOMPARE(shownLine->isVisible(), !line.isEmpty());
        QCOMPARE(signedOut->isVisible(), line.isEmpty());
        QCOMPARE(section.findChild<QPushButton *>(QStringLiteral("signOut"))->isVisible(), !line.isEmpty());
        if (!line.isEmpty()) {
            QCOMPARE(shownLine->text(), line);
            QVERIFY(shownLine->textInteractionFlags() & Qt::TextSelectableByMouse);
        } else {
            QCOMPARE(signedOut->text(), signedOutText);
        }
    }

    void question()
    {
        storeToken();
        AccountSection section;
        section.show();
        QMessageBox *box = openQuestion(section);
        QVERIFY(box);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), QStringLiteral("Sign out of Vandrel?"));
        QCOMPARE(box->informativeText(), QStringLiteral("“Sign Out Everywhere” signs out Vandrel on all your devices "
                                                        "and removes its access to your Google account."));
        QStringList texts;
        for (QAbstractButton *button : box->buttons())
            texts.append(button->text());
        QCOMPARE(texts.size(), 3);
        for (const char *text : {"Sign Out of This Device", "Sign Out Everywhere", "Cancel"})
            QVERIFY(texts.contains(QString::fromUtf8(text)));
        // Neither Return nor Escape signs out.
        QCOMPARE(box->defaultButton(), buttonNamed(box, QStringLiteral("Cancel")));
        QCOMPARE(box->escapeButton(), buttonNamed(box, QStringLiteral("Cancel")));
        box->reject();
    }

    void signOut_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("revocations");
        QTest::addColumn<bool>("signsOut");
        // Only "everywhere" sends one revocation. Cancel leaves the token, the shared keys and the
        // signed-in state untouched.
        QTest::newRow("this device") << "Sign Out of This Device" << 0 << true;
        QTest::newRow("everywhere") << "Sign Out Everywhere" << 1 << true;
        QTest::newRow("cancel") << "Cancel" << 0 << false;
    }

    void signOut()
    {
        QFETCH(QString, choice);
        QFETCH(int, revocations);
        QFETCH(bool, signsOut);
        storeToken();
        setShared(SharedKey::grantedScopes, QStringLiteral("scope-a scope-b"));
        setShared(SharedKey::googleAccountEmail, QStringLiteral("ada@school.example"));
        // The spy is attached before the section exists, so no signedOut emission can be missed.
        QSignalSpy posted(&NotificationHub::instance(), &NotificationHub::signedOut);

        AccountSection section;
        section.show();
        QMessageBox *box = openQuestion(section);
        QVERIFY(box);
        buttonNamed(box, choice)->click();

        QCOMPARE(posted.size(), signsOut ? 1 : 0);
        // The signal's only argument is true exactly when the sign-out was "everywhere", the one
        // row with a revocation.
        if (signsOut)
            QCOMPARE(posted[0][0].toBool(), revocations == 1);
        QCOMPARE(GoogleToken::readKeychain().kind, signsOut ? Kind::Missing : Kind::Found);
        QCOMPARE(sharedHas(SharedKey::grantedScopes), !signsOut);
        QCOMPARE(sharedHas(SharedKey::googleAccountEmail), !signsOut);
        QCOMPARE(section.model().signedIn(), !signsOut);
        QCOMPARE(section.findChild<QLabel *>(QStringLiteral("signedOutText"))->isVisible(), signsOut);

        QCOMPARE(WorkInFlight::waitUntilDone(std::chrono::seconds(15)), true);
        const QList<fakegoogle::LoggedRequest> revoked = m_fake->requestsTo("/revoke");
        QCOMPARE(revoked.size(), revocations);
        if (revocations)
            QCOMPARE(revoked[0].formValue(QStringLiteral("token")), token);
    }

    // The keyring kept the token: nothing is announced and the block says so.
    void survivingTokenShowsRedLine()
    {
        // The undeletable keyring is used for this test only. The last line puts the shared one
        // back so cleanup detaches the store it expects.
        UndeletableStore store;
        GoogleToken::setSecretStore(&store);
        keychaintest::storeRefreshToken(store, token);
        QSignalSpy posted(&NotificationHub::instance(), &NotificationHub::signedOut);

        AccountSection section;
        section.show();
        // signOut(false) signs out only here and revokes nothing, so the only failure left is the
        // keyring keeping the token.
        section.model().signOut(false);

        QCOMPARE(posted.size(), 0);
        QVERIFY(section.model().signedIn());
        auto *error = section.findChild<QLabel *>(QStringLiteral("accountError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Vandrel could not remove its sign-in from the keyring."));
        QVERIFY(error->textInteractionFlags() & Qt::TextSelectableByMouse);
        GoogleToken::setSecretStore(m_store.get());
    }

    // With no main window, the application itself empties the cache and
    // reloads the widget once.
    void applicationCleansUpAfterSignOut()
    {
        // The cache starts with three items, and the counter listens on the widget's reload
        // channel. The cleanup object exists before the sign-out so it can react to it.
        QVERIFY(EventStore::save(testing_support::sampleItems(3)));
        settingstest::ReloadCounter widget;
        QVERIFY(widget.isListening());
        SignOutCleanup cleanup;
        QSignalSpy cleared(&cleanup, &SignOutCleanup::cleared);

        storeToken();
        AccountModel account;
        account.signOut(false);

        // The widget is asked to reload once the cache is empty.
        QTRY_COMPARE(cleared.size(), 1);
        QFile cache(*EventStore::fileURL());
        QVERIFY(cache.open(QIODevice::ReadOnly));
        // The cache file must read literally "[]", an empty list rather than a deleted file.
        // count() waits 100 ms on every call while QTRY_COMPARE polls, so it keeps picking up
        // reads that arrive late.
        QCOMPARE(cache.readAll(), QByteArray("[]"));
        QTRY_COMPARE(widget.count(), 1);
    }

    // Quitting right after "Sign Out Everywhere" still lets the revocation
    // reach Google; a failed one is logged in one line without the token.
    void quitRightAfterSignOut_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("failureLines");
        QTest::newRow("answered late") << 200 << 0;
        QTest::newRow("refused") << 500 << 1;
    }

    void quitRightAfterSignOut()
    {
        QFETCH(int, status);
        QFETCH(int, failureLines);
        if (status == 200)
            m_fake->stallRoute("POST", QStringLiteral("/revoke"), 1, 800);
        else
            m_fake->failRoute("POST", QStringLiteral("/revoke"), status, "{\"error\":\"server_error\"}");

        QProcess probe;
        // The probe program sits beside this test executable and takes the token as its only
        // argument; it exits with 2 otherwise. It signs in with the token, signs out everywhere,
        // quits at once, and on aboutToQuit waits for pending work, then prints how many
        // revocations are still in flight.
        probe.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/settings_quit_probe"));
        probe.setArguments({token});
        probe.start();
        QSignalSpy finished(&probe, &QProcess::finished);
        QVERIFY(finished.wait(30000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        const QString err = QString::fromUtf8(probe.readAllStandardError());
        QCOMPARE(probe.exitCode(), 0);
        // Zero in flight shows the probe waited for the revocation before leaving. On failure,
        // both output streams are printed.
        QVERIFY2(out.contains(QLatin1String("revocations in flight: 0")), qPrintable(out + err));

        const QList<fakegoogle::LoggedRequest> revoked = m_fake->requestsTo("/revoke");
        QCOMPARE(revoked.size(), 1);
        QCOMPARE(revoked[0].formValue(QStringLiteral("token")), token);
        QCOMPARE(revoked[0].status, status);
        QCOMPARE(int(err.count(QLatin1String("Revoke failed"))), failureLines);
        QVERIFY(!err.contains(token));
        QVERIFY(!out.contains(token));
    }
};

// Because QtWidgets is included, QTEST_MAIN builds a QApplication, which the section, its message
// boxes and QTest's waits need.
QTEST_MAIN(TestAccount)
#include "test_account.moc"
