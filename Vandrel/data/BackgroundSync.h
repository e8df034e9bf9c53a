#pragma once

#include <QCoroTask>

namespace vandrel::CalendarSync {

// Days after the start of today that a sync reads.
inline constexpr int windowDays = 124;

// Fetches the whole window from Google and saves it as the cache file, with
// no window involved. True only when the items were fetched and saved. Never
// throws: a failure is printed as one "CalendarSync failed: " line (the save
// prints its own) and the cache stays as it was. A fresh install sends
// nothing and prints nothing.
QCoro::Task<bool> syncCache();

} // namespace vandrel::CalendarSync
