#pragma once

namespace vandrel {

// Asks every running widget to build its timelines again; silent when none runs.
void reloadAllTimelines();

} // namespace vandrel
