/*
 * Parses the arguments into a Command and answers each action except Run at once with its exit
 * status. For Run, it ensures a headless QCoreApplication exists and blocks until a stale cache
 * has been synced or the deadline passes. It then reads the cache and writes the answer's dialog
 * and snippet lines to stdout, and any cache note to stderr. When asked, it also speaks the
 * dialog.
 */
#include "Vandrel/intents/IntentCommand.h"

#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/texts/TerminalText.h"
#include "Vandrel/intents/AnswerText.h"
#include "Vandrel/intents/CommandLine.h"
#include "Vandrel/intents/IntentData.h"
#include "platform/Speaker.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTextStream>

#include <memory>

namespace vandrel::intents {

namespace {

void print(QTextStream &stream, const QString &line)
{
    stream << terminalText(line) << '\n';
}

QString cacheNote(EventStore::LoadProblem problem)
{
    switch (problem) {
    case EventStore::LoadProblem::None: break;
    case EventStore::LoadProblem::Missing:
        return QStringLiteral("No timetable is cached yet: open Vandrel and sign in.");
    case EventStore::LoadProblem::Unreadable:
        return QStringLiteral("The cached timetable could not be read; open Vandrel to refresh it.");
    }
    return {};
}

int answer(const Command &command, std::chrono::milliseconds deadline)
{
    // With --now the clock always returns that fixed instant; otherwise it returns the current UTC
    // time on each call.
    const Clock clock = [fixed = command.now] { return fixed ? *fixed : QDateTime::currentDateTimeUtc(); };
    // Whether the cache wants a sync is a question for the real clock: --now
    // moves only the moment the answer is about.
    QCoro::waitFor(refreshCacheIfStale([] { return QDateTime::currentDateTimeUtc(); },
                                       [deadline] { return CalendarSync::syncCacheWithin(deadline); }));
    const QDateTime now = clock(); // once: every test and sentence of the answer uses it
    // The cache is read after the refresh step, so a sync that finished in time is reflected in
    // the items.
    const CachedItems cached = readCachedItems();
    const AnswerText text = answerText(cached.items, now, command.invocation, command.includeTasks);

    QTextStream out(stdout);
    print(out, text.dialog);
    for (const QString &line : text.snippet)
        print(out, line);
    out.flush();
    QTextStream err(stderr);
    // The note goes to stderr after the answer, so stdout holds only the answer. LoadProblem::None
    // yields an empty note and no line is printed.
    if (const QString note = cacheNote(cached.problem); !note.isEmpty())
        print(err, note);
    err.flush();

    if (command.speak) {
        // A speech failure is reported on stderr but does not change the exit status.
        if (const std::optional<QString> failure = platform::Speaker().speak(terminalText(text.dialog)))
            print(err, QStringLiteral("vandrel: could not speak the answer: ") + *failure);
    }
    // Once an answer has been printed, the status is 0 even with a missing or unreadable cache.
    return 0;
}

} // namespace

int runCommand(const QStringList &arguments, std::chrono::milliseconds deadline)
{
    const Command command = parseCommand(arguments, applicationName());
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Exit statuses are 0 for help and the phrase list, 2 for a usage error, and 1 for a question
    // no phrase matches.
    switch (command.action) {
    case Command::Action::Help:
    case Command::Action::ListPhrases:
        // The message is written as it is, with no terminalText conversion and no added newline.
        out << command.message;
        return 0;
    case Command::Action::Usage:
        print(err, command.message);
        return 2;
    case Command::Action::NoMatch:
        print(err, QStringLiteral("vandrel: no question matches \"%1\"; see vandrel ask --list").arg(command.message));
        return 1;
    case Command::Action::Run:
        break;
    }

    // Headless: a core application for the sync's event loop, never a window
    // or the running application.
    static int argc = 1;
    // Qt requires argc and argv to outlive the QCoreApplication, so they have static storage.
    static char name[] = "vandrel";
    static char *argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    // An existing instance is reused. One created here is destroyed when runCommand returns, after
    // the answer.
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    return answer(command, deadline);
}

} // namespace vandrel::intents
