/*
 * Turns the arguments of the intent and ask forms into a Command. The first argument picks the
 * form, and that choice decides which usage line is quoted in errors and which form-specific
 * options are accepted. Options are read in one pass that also collects the plain words. The words
 * are then matched as a question for ask, or as an intent name with an optional day for intent.
 * Any error returns at once as a Usage command carrying its message, and --help ends parsing as
 * soon as it is met.
 */
#include "Vandrel/intents/CommandLine.h"

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/model/LocalTime.h"

namespace vandrel::intents {

namespace {

const QString intentForms = QStringLiteral(
    "vandrel intent next-class [--no-tasks] | tasks-today | day-schedule [today|tomorrow|monday…sunday]"
    " [--now ISO-8601] [--speak]");
const QString askForms = QStringLiteral("vandrel ask \"<question>\" [--now ISO-8601] [--speak] | vandrel ask --list");

// A usage error leaves every field at its default except the message, so the action is Usage.
Command usage(const QString &message)
{
    Command command;
    command.action = Command::Action::Usage;
    command.message = QStringLiteral("vandrel: ") + message;
    return command;
}

QString dayValues()
{
    QStringList values;
    // Built from dayChoices, so the day list in help and errors follows the raw values that are
    // accepted.
    for (const DayChoiceInfo &info : dayChoices())
        values << QLatin1String(info.rawValue);
    return values.join(QLatin1Char('|'));
}

} // namespace

Command parseCommand(const QStringList &arguments, const QString &appName)
{
    // A missing verb reads as an empty string, so it is parsed as the intent form.
    const QString verb = arguments.value(0);
    const bool ask = verb == QLatin1String("ask");
    const QString forms = ask ? askForms : intentForms;
    Command command;
    bool list = false;
    bool noTasks = false;
    bool optionsEnded = false;
    QStringList words;
    // Index 0 is the verb, so options and words start at index 1.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // After "--", every argument becomes a word, even one starting with "--".
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            words << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help")) {
            // Help returns before later arguments are looked at, so a bad option after it does not
            // turn it into a usage error.
            command.action = Command::Action::Help;
            command.message = helpText();
            return command;
        } else if (argument == QLatin1String("--speak")) {
            command.speak = true;
        } else if (argument == QLatin1String("--now") || argument.startsWith(QLatin1String("--now="))) {
            QString value;
            // A size above five can only be the "--now=" form, whose value follows the sign; a
            // bare --now takes the next argument, and without one the value stays empty.
            if (argument.size() > 5)
                value = argument.mid(6);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            command.now = isoDateTime(value, systemZone());
            if (!command.now)
                return usage(QStringLiteral("--now takes an ISO 8601 date and time such as 2025-09-08T08:30:00Z; use: ")
                             + forms);
        } else if (ask && argument == QLatin1String("--list")) {
            list = true;
        } else if (!ask && argument == QLatin1String("--no-tasks")) {
            noTasks = true;
        } else {
            return usage(QStringLiteral("unknown option %1; use: ").arg(argument) + forms);
        }
    }

    if (ask) {
        if (list) {
            // --list must stand alone, so "ask --list when" is a usage error.
            if (!words.isEmpty())
                return usage(QStringLiteral("--list takes no question; use: ") + forms);
            command.action = Command::Action::ListPhrases;
            command.message = phraseListText(appName);
            return command;
        }
        // Words are joined with single spaces, so a quoted question and the same words given
        // unquoted are matched alike.
        const QString phrase = words.join(QLatin1Char(' '));
        if (phrase.trimmed().isEmpty())
            return usage(QStringLiteral("ask needs a question; use: ") + forms);
        const std::optional<Invocation> invocation = matchPhrase(phrase, appName);
        if (!invocation) {
            // No match is not a usage error: the phrase is kept as the message for the caller to
            // report.
            command.action = Command::Action::NoMatch;
            command.message = phrase;
            return command;
        }
        command.action = Command::Action::Run;
        command.invocation = *invocation;
        return command;
    }

    const QString name = words.value(0);
    // Each intent takes an exact word count: next-class takes nothing after its name, and
    // day-schedule takes at most one day.
    if (name == QLatin1String("next-class") && words.size() == 1) {
        command.invocation = {IntentKind::NextClass, DayChoice::Today};
        command.includeTasks = !noTasks;
    } else if (name == QLatin1String("tasks-today") && words.size() == 1 && !noTasks) {
        command.invocation = {IntentKind::TasksToday, DayChoice::Today};
    } else if (name == QLatin1String("day-schedule") && words.size() <= 2 && !noTasks) {
        // Without a day word the schedule is for today.
        const std::optional<DayChoice> day =
            words.size() == 2 ? dayChoiceFromRaw(words[1]) : std::optional(DayChoice::Today);
        if (!day)
            return usage(QStringLiteral("day-schedule takes one of ") + dayValues());
        command.invocation = {IntentKind::DaySchedule, *day};
    } else if (noTasks && (name == QLatin1String("tasks-today") || name == QLatin1String("day-schedule"))) {
        return usage(QStringLiteral("--no-tasks is for next-class only; use: ") + forms);
    } else if (name.isEmpty()) {
        return usage(QStringLiteral("intent needs a name; use: ") + forms);
    } else {
        // The whole word list is echoed, so "next-class now" is reported as the unknown intent
        // "next-class now".
        return usage(QStringLiteral("unknown intent %1; use: ").arg(words.join(QLatin1Char(' '))) + forms);
    }
    command.action = Command::Action::Run;
    return command;
}

QString helpText()
{
    return QStringLiteral(
               "Answers questions about the cached timetable without opening Vandrel.\n"
               "\n"
               "  vandrel intent next-class [--no-tasks]   what comes next (--no-tasks leaves tasks out)\n"
               "  vandrel intent tasks-today               the tasks due today\n"
               "  vandrel intent day-schedule [DAY]        a day's schedule; DAY is %1 (default today)\n"
               "  vandrel ask \"QUESTION\"                   answers a question such as \"What's next in Vandrel\"\n"
               "  vandrel ask --list                       the questions it understands\n"
               "\n"
               "Options:\n"
               "  --speak          also speak the answer (speech-dispatcher, else espeak-ng)\n"
               "  --now ISO-8601   answer as at this moment (a testing aid; local time without an offset)\n"
               "  --help           this text\n"
               "\n"
               "Exit status: 0 for an answer, 1 for a question that matches nothing, 2 for a usage error.\n")
        .arg(dayValues());
}

QString phraseListText(const QString &appName)
{
    QString text;
    for (const Shortcut &shortcut : shortcuts(appName)) {
        text += shortcut.shortTitle + QLatin1Char('\n');
        for (const Phrase &phrase : shortcut.phrases)
            text += QStringLiteral("  ") + phrase.text + QLatin1Char('\n');
    }
    return text;
}

} // namespace vandrel::intents
