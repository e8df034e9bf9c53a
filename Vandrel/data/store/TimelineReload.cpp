/*
 * Sends a reload over the widget's channel, and does nothing when no socket path can be made.
 */
#include "Vandrel/data/store/TimelineReload.h"

#include "Vandrel/data/store/SessionSockets.h"
#include "platform/TimelineReload.h"

namespace vandrel {

void reloadAllTimelines()
{
    if (const std::optional<QString> channel = timelineChannelPath())
        platform::sendTimelineReload(*channel);
}

} // namespace vandrel
