// vdata close-event | reopen-event | delete-event | set-task | delete-task |
// future-events: the change requests, each with a fresh access token from the
// stored refresh token. Prints "ok" (future-events: one "id start title" line
// per event) or the error's textual form.
#include "Command.h"

#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/changes/FutureEvents.h"
#include "Vandrel/data/changes/TaskRequests.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/model/EventModel.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>

namespace {

namespace service = vandrel::CalendarService;

// What a command does once it has a token; it prints its own success lines.
using Operation = std::function<QCoro::Task<>(QString accessToken)>;

// The token grant comes first; if it throws, the co_await rethrows here and the operation is never
// started, so no change request goes out without a token.
QCoro::Task<> withToken(Operation operation)
{
    const QString token = co_await vandrel::GoogleToken::accessToken();
    co_await operation(token);
}

// Runs the token-then-operation task to its end and returns whatever exit status vdata::runTask
// makes of it.
int perform(Operation operation)
{
    return vdata::runTask(withToken(std::move(operation)));
}

// "ok" is printed only after the wrapped request has finished without throwing, so a failed change
// prints only the error's form.
QCoro::Task<> printOk(QCoro::Task<> task)
{
    co_await std::move(task);
    vdata::printLine(QStringLiteral("ok"));
}

// Shared by close-event and reopen-event, which differ only in `done`. The id is captured by value
// so that the operation holds its own copy while it waits for the token.
int runSetEventDone(bool done, const QStringList &args)
{
    if (args.size() != 1)
        return vdata::badInput(QStringLiteral("give one event identifier"));
    const QString id = args.first();
    return perform([done, id](QString token) { return printOk(service::setEventDone(done, id, token)); });
}

int runCloseEvent(const QStringList &args)
{
    return runSetEventDone(true, args);
}

int runReopenEvent(const QStringList &args)
{
    return runSetEventDone(false, args);
}

int runDeleteEvent(const QStringList &args)
{
    if (args.size() != 1)
        return vdata::badInput(QStringLiteral("give one event identifier"));
    const QString id = args.first();
    return perform([id](QString token) { return printOk(service::deleteEvent(id, token)); });
}

// "--list L --task T" and the flags named in `flags`, each at most once.
struct TaskArgs {
    QString list;
    QString task;
    QStringList flags;
    // Empty when parsing succeeded; otherwise it holds the message for badInput, and the other
    // fields are not to be used.
    QString error;
};

// Walks the arguments once. --list and --task take the next argument as their value, and a repeat
// overwrites the earlier value. A flag outside `allowedFlags`, a repeated flag, or --list/--task
// with nothing after it stops at once. For example, "--list L --task" reports "unexpected
// argument: --task", because no value is left after it.
TaskArgs parseTaskArgs(const QStringList &args, const QStringList &allowedFlags)
{
    TaskArgs parsed;
    bool haveList = false, haveTask = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if ((arg == u"--list" || arg == u"--task") && i + 1 < args.size()) {
            (arg == u"--list" ? parsed.list : parsed.task) = args[++i];
            (arg == u"--list" ? haveList : haveTask) = true;
        } else if (allowedFlags.contains(arg) && !parsed.flags.contains(arg)) {
            parsed.flags.append(arg);
        } else {
            parsed.error = QStringLiteral("unexpected argument: ") + arg;
            return parsed;
        }
    }
    // Reached only when every argument was accepted. Both values are still required here, though
    // either may be an empty string.
    if (!haveList || !haveTask)
        parsed.error = QStringLiteral("give --list and --task");
    return parsed;
}

int runSetTask(const QStringList &args)
{
    const TaskArgs parsed = parseTaskArgs(args, {QStringLiteral("--done"), QStringLiteral("--open")});
    if (!parsed.error.isEmpty())
        return vdata::badInput(parsed.error);
    // The parser accepts each flag at most once, so this refuses both --done and --open together
    // as well as neither.
    if (parsed.flags.size() != 1)
        return vdata::badInput(QStringLiteral("give one of --done and --open"));
    const bool done = parsed.flags.first() == u"--done";
    return perform([done, parsed](QString token) {
        return printOk(service::setTaskDone(done, parsed.list, parsed.task, token));
    });
}

int runDeleteTask(const QStringList &args)
{
    // With no flags allowed, any argument other than --list or --task and their values fails in
    // the parser.
    const TaskArgs parsed = parseTaskArgs(args, {});
    if (!parsed.error.isEmpty())
        return vdata::badInput(parsed.error);
    return perform(
        [parsed](QString token) { return printOk(service::deleteTask(parsed.list, parsed.task, token)); });
}

// Lists the events from the current UTC time on, one per line: the id, the start in Internet
// date-time form, then the title. The title comes last, so spaces in it do not shift the other
// fields.
QCoro::Task<> printFutureEvents(QString token)
{
    const QList<service::TitledEvent> events = co_await service::futureEvents(QDateTime::currentDateTimeUtc(), token);
    for (const service::TitledEvent &event : events)
        vdata::printLine(event.id + u' ' + vandrel::formatInternetDateTime(event.start) + u' ' + event.title);
}

int runFutureEvents(const QStringList &args)
{
    if (!args.isEmpty())
        return vdata::badInput(QStringLiteral("future-events takes no arguments"));
    // printFutureEvents already has the Operation signature, so it is passed directly, without
    // printOk, and this command prints no "ok".
    return perform(printFutureEvents);
}

// Name, usage text and handler: main matches the first argument against the name, and the usage
// listing prints the name followed by this usage string.
const vdata::Registration closeEvent({"close-event", "ID", runCloseEvent});
const vdata::Registration reopenEvent({"reopen-event", "ID", runReopenEvent});
const vdata::Registration deleteEvent({"delete-event", "ID", runDeleteEvent});
const vdata::Registration setTask({"set-task", "--list L --task T (--done|--open)", runSetTask});
const vdata::Registration deleteTask({"delete-task", "--list L --task T", runDeleteTask});
const vdata::Registration futureEvents({"future-events", "", runFutureEvents});

} // namespace
