// Signs out everywhere and quits at once, as a student might from the tray;
// the application waits for the revocation on its way out. Prints how many
// revocations were still in flight when it left.
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/menubar/settings/AccountModel.h"
#include "platform/MemorySecretStore.h"
#include "Vandrel/data/google/WorkInFlight.h"
#include "common/Keychain.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

using namespace vandrel;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    platform::MemorySecretStore store;
    keychaintest::signInProbe(store, QString::fromUtf8(argv[1]));

    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        WorkInFlight::waitUntilDone(std::chrono::seconds(15));
        std::printf("revocations in flight: %d\n", WorkInFlight::count());
        std::fflush(stdout);
    });
    QTimer::singleShot(0, &app, [] {
        settings::AccountModel account;
        account.signOut(true);
        QCoreApplication::quit();
    });
    return app.exec();
}
