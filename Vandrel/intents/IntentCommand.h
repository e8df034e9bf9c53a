#pragma once

#include <QStringList>

namespace vandrel::intents {

// Runs `vandrel intent …` or `vandrel ask …` headless: `arguments` start with
// the sub-command. Returns the process's exit status.
int runCommand(const QStringList &arguments);

} // namespace vandrel::intents
