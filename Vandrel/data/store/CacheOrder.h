#pragma once

#include <QString>

// Which writer of the cache is newest. Every program that fetches the Google
// items, and every change request, leaves its time beside the cache, so that
// a fetch that began earlier never replaces what a later one, or a change,
// has made. Times are milliseconds since the epoch on the wall clock.
namespace vandrel::EventStore {

struct CacheOrder {
    qint64 fetchBegan = 0;      // when the fetch that wrote the cache began
    qint64 changeCompleted = 0; // when the latest change request completed
};

// How far ahead of the clock a kept time may be and still count: another
// program's clock may run a little ahead. A time further ahead was kept
// before the clock was set back, and is stale.
inline constexpr qint64 clockSlackMs = 5 * 60 * 1000;
bool isAheadOfClock(qint64 at, qint64 now);

// Whether a fetch that began at `began` may replace the cache: not when the
// cache holds a fetch that began later, nor when a change completed after
// `began` (the fetch may have read the items before it). A tie goes to the
// fetch: its requests went out after the other's. A stale time orders
// nothing, so that the cache never stays frozen until the clock catches up.
bool mayReplace(const CacheOrder &order, qint64 began, qint64 now);

// The record once a change completed at `now`, and once a fetch that began
// at `began` was stored. A stale time kept is replaced by `now`, so that it
// hides no change made after the clock was set back.
CacheOrder withChangeCompleted(CacheOrder order, qint64 now);
CacheOrder withFetchStored(CacheOrder order, qint64 began, qint64 now);

// Where the record of the cache at `cachePath` is kept, beside it.
QString orderPath(const QString &cachePath);

// The record as kept in its file; zeros when there is none or it cannot be read.
CacheOrder readOrder(const QString &path);
// Replaces the record atomically, readable by the owner alone. False, with
// one line printed, when it could not be written.
bool writeOrder(const QString &path, const CacheOrder &order);

} // namespace vandrel::EventStore
