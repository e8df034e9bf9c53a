#pragma once

#include "Vandrel/data/google/HttpExchange.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace vandrel::CalendarSync {

// Days after the start of today that a sync reads.
inline constexpr int windowDays = 124;

// Fetches the whole window from Google and saves it as the cache file, with
// no window involved. True only when the items were fetched and saved. Never
// throws: a failure is printed as one "CalendarSync failed: " line (the save
// prints its own) and the cache stays as it was. A fresh install sends
// nothing and prints nothing.
//
// With a scope, the sync can be given up by cancelling it: the pending
// request is aborted, the failure printed, and nothing is saved. A sync
// already past its last request still saves. Other requests of the process
// (another sync beside it) are not touched.
QCoro::Task<bool> syncCache(std::shared_ptr<RequestScope> scope = nullptr);

// A sync raced against `limit`: one still waiting then is cancelled (its
// failure printed, nothing saved) and has ended when this returns. True only
// when the items were fetched and saved.
QCoro::Task<bool> syncCacheWithin(std::chrono::milliseconds limit);

} // namespace vandrel::CalendarSync
