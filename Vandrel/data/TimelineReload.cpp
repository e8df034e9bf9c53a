/*
 * Asks running widgets to reload their timelines over the channel from timelineChannelPath, and
 * does nothing when that gives none.
 */
#include "Vandrel/data/TimelineReload.h"

#include "Vandrel/data/SessionSockets.h"
#include "platform/TimelineReload.h"

namespace vandrel {

void reloadAllTimelines()
{
    if (const std::optional<QString> channel = timelineChannelPath())
        platform::sendTimelineReload(*channel);
}

} // namespace vandrel
