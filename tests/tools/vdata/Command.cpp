#include "Command.h"

#include <cstdio>

namespace vdata {

static QList<Command> &registry()
{
    static QList<Command> list;
    return list;
}

Registration::Registration(Command command)
{
    registry().append(std::move(command));
}

const QList<Command> &commands()
{
    return registry();
}

int badInput(const QString &message)
{
    std::fprintf(stderr, "vdata: %s\n", qUtf8Printable(message));
    return BadInput;
}

void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

} // namespace vdata
