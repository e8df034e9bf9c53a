#include "Vandrel/intents/IntentCommand.h"

#include <QTextStream>

namespace vandrel::intents {

int runCommand(const QStringList &arguments)
{
    QTextStream(stderr) << "vandrel: " << arguments.value(0) << " is not available in this build\n";
    return 2;
}

} // namespace vandrel::intents
