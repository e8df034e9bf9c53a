// `vandrel intent|ask …` without the rest of the application, for the tests.
#include "Vandrel/intents/IntentCommand.h"

#include <QStringList>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return vandrel::intents::runCommand(arguments);
}
