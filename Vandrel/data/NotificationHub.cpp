/*
 * Hands out one process-wide NotificationHub, a function-local static built on the first call.
 */
#include "Vandrel/data/NotificationHub.h"

namespace vandrel {

NotificationHub &NotificationHub::instance()
{
    static NotificationHub hub;
    return hub;
}

} // namespace vandrel
