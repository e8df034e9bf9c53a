#pragma once

#include <QStringList>

#include <chrono>

namespace vandrel::intents {

// How long an answer waits for the sync of a stale cache; then it answers
// from the cache as it is.
inline constexpr std::chrono::milliseconds syncDeadline{10'000};

// Runs `vandrel intent …` or `vandrel ask …` headless: `arguments` start with
// the sub-command. Returns the process's exit status.
int runCommand(const QStringList &arguments, std::chrono::milliseconds deadline = syncDeadline);

} // namespace vandrel::intents
