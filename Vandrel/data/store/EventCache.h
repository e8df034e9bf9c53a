#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The cache file events.json in the shared folder: the last Google items
// fetched, written whole by whoever synced last and read afresh by everyone.
namespace vandrel::EventStore {

// The file's path; absent when there is no shared folder.
std::optional<QString> fileURL();
bool exists();
// The time of the last save; absent when there is no file or no date for it.
std::optional<QDateTime> modificationDate();

// The cache counts as stale when it is missing or was saved more than 900
// seconds before `now`; exactly 900 seconds, and a date in the future, are fresh.
bool isCacheStale(const std::optional<QDateTime> &modified, const QDateTime &now);
inline constexpr qint64 staleAfterSeconds = 900;

// Replaces the file atomically: a reader in another process sees the old
// content or the new, never a part. Failures are printed, never thrown;
// the result says whether the items were stored (the background sync needs it).
bool save(const QList<CalendarEvent> &items);
// The saved items in file order; empty when nothing readable is there.
QList<CalendarEvent> load();

// The most a cache file may hold, far above any real window of days; a
// larger file reads as a damaged one, with one line naming it.
inline constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

// The same, saying why the list is empty: no file (or no shared folder), or
// a file that could not be read or decoded. Nothing else is printed.
enum class LoadProblem { None, Missing, Unreadable };
struct LoadResult {
    QList<CalendarEvent> items;
    LoadProblem problem = LoadProblem::None;
};
LoadResult loadWithProblem();

// The bytes `save` writes: compact JSON with "/" escaped as "\/". An item
// whose start or end has no internet date-time form (no instant, or a year
// outside 1-9999) is left out, and one warning names every such item.
QByteArray encode(const QList<CalendarEvent> &items);

} // namespace vandrel::EventStore
