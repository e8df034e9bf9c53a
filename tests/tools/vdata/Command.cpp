/*
 * Holds the shared plumbing of the vdata tool. Each static Registration appends a Command to one
 * process-wide list, which commands() exposes. badInput and printLine write to stderr and stdout
 * and turn outcomes into exit statuses. runTask blocks on a coroutine and reports how it ended,
 * and readItemsFile turns a JSON file into calendar events or reports why it cannot. The command
 * files use these helpers rather than printing or parsing on their own.
 */
#include "Command.h"

#include "Vandrel/data/model/Error.h"

#include <QFile>
#include <QJsonDocument>

#include <cstdio>
#include <exception>

namespace vdata {

// A function-local static is built on first use, so the list already exists when a static
// Registration in any other file appends to it, whatever order the files are initialised in.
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

namespace {

// A task's result may not be an exception_ptr itself in QCoro, hence the box.
struct Outcome {
    std::exception_ptr failure;
};

// Wraps a possibly throwing task in one that always completes normally, so waitFor can return. Any
// exception travels out inside the Outcome.
QCoro::Task<Outcome> outcomeOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Outcome{std::current_exception()};
    }
    co_return Outcome{};
}

} // namespace

int runTask(QCoro::Task<> task)
{
    const std::exception_ptr failure = QCoro::waitFor(outcomeOf(std::move(task))).failure;
    if (!failure)
        return Ok;
    // Failures are printed on stdout through printLine, unlike badInput, which writes to stderr.
    // Only vandrel::Error and std::exception are caught here.
    try {
        std::rethrow_exception(failure);
    } catch (const vandrel::Error &error) {
        printLine(error.describe());
    } catch (const std::exception &error) {
        printLine(QString::fromUtf8(error.what()));
    }
    return Failed;
}

std::optional<QList<vandrel::CalendarEvent>> readItemsFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        badInput(QStringLiteral("cannot read %1").arg(path));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        badInput(QStringLiteral("%1: %2").arg(path, parseError.errorString()));
        return std::nullopt;
    }
    try {
        // A document whose top level is an object is handed on as an undefined value, so only a
        // top-level array reaches eventsFromJson as a list of items.
        return vandrel::eventsFromJson(document.isArray() ? QJsonValue(document.array()) : QJsonValue());
    } catch (const vandrel::Error &error) {
        badInput(error.describe());
        return std::nullopt;
    }
}

} // namespace vdata
