/*
 * Provides the single process-wide hub, built on first use.
 */
#include "Vandrel/data/messages/NotificationHub.h"

namespace vandrel {

NotificationHub &NotificationHub::instance()
{
    static NotificationHub hub;
    return hub;
}

} // namespace vandrel
