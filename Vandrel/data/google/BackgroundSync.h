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

// How a sync ended. Superseded is no failure: the cache holds something
// newer than what the sync fetched (a later fetch, or items read after a
// change or a sign-out), and the sync left it as it was.
using Outcome = EventStore::FetchSaveOutcome;

// Stores a whole-window read as the cache: what it fetched, and what the
// cache held of each source it could not read. Refused as superseded when
// a later fetch, a change or a sign-out has reached the cache since the read
// began. The save, and its wait for the cache's lock, run on the thread of
// the locked writes. The account's e-mail is written back only when the
// fetch was stored and the account is still signed in.
QCoro::Task<EventStore::FetchSave> storeFetch(CalendarService::WindowFetch fetch);

// Fetches the whole window from Google and saves it as the cache file, with
// no window involved. Never throws: a failure is printed as one
// "CalendarSync failed: " line (the save prints its own) and the cache stays
// as it was. A fresh install sends nothing, prints nothing and fails.
//
// With a scope, the sync can be given up by cancelling it: the pending
// request is aborted, the failure printed, and nothing is saved. A sync
// already past its last request still saves. Other requests of the process
// (another sync beside it) are not touched.
QCoro::Task<Outcome> syncCache(std::shared_ptr<RequestScope> scope = nullptr);

// A sync raced against `limit`: one still waiting then is cancelled (its
// failure printed, nothing saved, Failed) and has ended when this returns.
QCoro::Task<Outcome> syncCacheWithin(std::chrono::milliseconds limit);

} // namespace vandrel::CalendarSync
