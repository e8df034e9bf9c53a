#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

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

// Runs `task` to its end: Ok, or Failed after printing the failure's textual
// form. (QCoro's waitFor never returns when the task throws, so the failure
// is caught inside a coroutine of its own.)
int runTask(QCoro::Task<> task);

// The items of a JSON file; absent, after the reason went to stderr, when the
// file cannot be read or does not decode.
std::optional<QList<vandrel::CalendarEvent>> readItemsFile(const QString &path);

} // namespace vdata
