#pragma once

#include <QStringList>

#include <functional>

namespace vdata {

// Exit statuses: 0 success, 1 the operation failed, 2 bad input.
enum Status { Ok = 0, Failed = 1, BadInput = 2 };

struct Command {
    const char *name;
    const char *usage;
    std::function<int(const QStringList &args)> run;
};

// Each command file registers itself with a static Registration.
struct Registration {
    explicit Registration(Command command);
};

const QList<Command> &commands();

// Prints "vdata: <message>" on stderr and returns BadInput.
int badInput(const QString &message);
// Writes one line to stdout.
void printLine(const QString &line);

} // namespace vdata
