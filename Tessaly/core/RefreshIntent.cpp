/*
 * Runs one background calendar sync and finishes when it does, ignoring the outcome.
 */
#include "Tessaly/core/RefreshIntent.h"

#include "Vandrel/data/google/BackgroundSync.h"

namespace tessaly {

QCoro::Task<> RefreshCalendarIntent::perform()
{
    co_await vandrel::CalendarSync::syncCache();
}

} // namespace tessaly
