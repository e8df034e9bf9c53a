#pragma once

#include <QString>

namespace vandrel {

// The reload channel of the widget that shares this shared folder, so that a
// demo reloads only its own widget.
QString timelineChannelPath();

// Asks every running widget to build its timelines again; silent when none runs.
void reloadAllTimelines();

} // namespace vandrel
