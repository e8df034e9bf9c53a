// vdata: a probe that drives the data layer from the command line, for tests
// and for checking behaviour by hand. It never prints a token.
#include "Command.h"

#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/TokenStore.h"
#include "common/Keychain.h"
#include "platform/MemorySecretStore.h"

#include <QCoreApplication>

#include <cstdio>

static int usage()
{
    std::fputs("usage: vdata [--memory-keychain TOKEN] <command> [arguments]\ncommands:\n", stderr);
    for (const auto &command : vdata::commands())
        std::fprintf(stderr, "  %s %s\n", command.name, command.usage);
    return vdata::BadInput;
}

// Stands in for the keyring: a store holding TOKEN as the refresh token, or
// nothing when TOKEN is empty.
static void useMemoryKeychain(const QString &token)
{
    static platform::MemorySecretStore store;
    if (!token.isEmpty())
        keychaintest::storeRefreshToken(store, token);
    vandrel::GoogleToken::setSecretStore(&store);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("--memory-keychain")) {
        if (args.size() < 2)
            return vdata::badInput(QStringLiteral("--memory-keychain needs a token (it may be empty)"));
        args.removeFirst();
        useMemoryKeychain(args.takeFirst());
    }
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    for (const auto &command : vdata::commands()) {
        if (name == QLatin1String(command.name))
            return command.run(args);
    }
    return usage();
}
