// The `vandrel` program: the headless sub-commands run here; everything else
// is the window application, loaded from its module only then, so that an
// answer never pays for loading QtGui, QtWidgets and the libraries under them.
#include "Vandrel/intents/IntentCommand.h"
#include "Vandrel/main/ApplicationMain.h"
#include "Vandrel/main/LaunchRequest.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <dlfcn.h>

namespace {

// Beside the program, at the same relative place in the build tree as once installed.
QString applicationModulePath()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(program).absolutePath() + QStringLiteral("/" VANDREL_APP_MODULE);
}

int runApplication(int argc, char **argv)
{
    const QByteArray path = QFile::encodeName(applicationModulePath());
    void *module = dlopen(path.constData(), RTLD_LAZY | RTLD_LOCAL);
    const auto entry = module ? reinterpret_cast<decltype(&vandrelApplicationMain)>(dlsym(module, vandrelApplicationEntry))
                              : nullptr;
    if (!entry) {
        std::fprintf(stderr, "vandrel: cannot load the application: %s\n", dlerror());
        return 1;
    }
    return entry(argc, argv);
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList arguments = vandrel::programArguments(argc, argv);
    if (vandrel::isHeadlessCommand(arguments))
        return vandrel::intents::runCommand(arguments);
    return runApplication(argc, argv);
}
