#pragma once

#include <QString>

// The channel through which the application asks every running widget to
// build its timelines again: a local socket in the user's runtime folder.
namespace platform {

// `$XDG_RUNTIME_DIR/<name>.timelines`, or `<fallbackFolder>/<name>.timelines`
// when there is no runtime folder.
QString timelineChannelPath(const QString &name, const QString &fallbackFolder);

// Writes "reload\n" to the channel and closes it, within about 100 ms.
// Silent and false when no widget listens.
bool sendTimelineReload(const QString &channelPath);

} // namespace platform
