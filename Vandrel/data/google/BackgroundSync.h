#pragma once

#include "Vandrel/data/google/GoogleRead.h"
#include "Vandrel/data/google/HttpExchange.h"
#include "Vandrel/data/store/EventCache.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace vandrel::CalendarSync {

// Days after the start of today that a sync reads.
inline constexpr int windowDays = 124;

// Stores a whole-window read as the cache: what it fetched, and what the
// cache held of each source it could not read. Refused as superseded when
// a later fetch or a change has reached the cache since the read began.
EventStore::FetchSave storeFetch(const CalendarService::WindowFetch &fetch);

// Fetches the whole window from Google and saves it as the cache file, with
// no window involved. True only when the items were fetched and saved, or
// the cache was found to hold something newer than them. Never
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
