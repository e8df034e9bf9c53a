// The `vandrel` program: the headless sub-commands run here; everything else
// is the window application, loaded from its module only then, so that an
// answer never pays for loading QtGui, QtWidgets and the libraries under them.
#include "Vandrel/intents/IntentCommand.h"
#include "Vandrel/main/ApplicationMain.h"
#include "Vandrel/main/LaunchRequest.h"
#include "platform/ProgramPath.h"

#include <cstdio>

#include <dlfcn.h>

namespace {

// Beside the program, at the same relative place in the build tree as once
// installed. The folder's name stays in bytes: it need not be text.
int runApplication(int argc, char **argv)
{
    const QByteArray path = platform::besideProgram(platform::runningProgramFile(), VANDREL_APP_MODULE);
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
    if (vandrel::asksForHelp(arguments)) {
        std::fputs(vandrel::launchHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    return runApplication(argc, argv);
}
