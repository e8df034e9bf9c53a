#pragma once

#include "Vandrel/intents/Phrases.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The arguments of `vandrel intent …` and `vandrel ask …`.
namespace vandrel::intents {

struct Command {
    enum class Action { Run, Help, ListPhrases, Usage, NoMatch };
    Action action = Action::Usage;
    Invocation invocation;
    bool includeTasks = true;
    bool speak = false;
    std::optional<QDateTime> now; // the clock of the answer, for tests
    QString message;              // the help or usage text, or the unmatched phrase
};

// `arguments` start with "intent" or "ask".
Command parseCommand(const QStringList &arguments, const QString &appName);

QString helpText();
// The text `ask --list` prints: each short title with its phrases under it.
QString phraseListText(const QString &appName);

} // namespace vandrel::intents
