#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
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
// seconds before `now`; exactly 900 seconds are fresh. A date more than five
// minutes after `now` was left before the clock was set back, and is stale.
bool isCacheStale(const std::optional<QDateTime> &modified, const QDateTime &now);
inline constexpr qint64 staleAfterSeconds = 900;

// Replaces the file atomically: a reader in another process sees the old
// content or the new, never a part. Failures are printed, never thrown;
// the result says whether the items were stored. A fetch saves through
// saveFetched instead.
bool save(const QList<CalendarEvent> &items);

// Who hears of this process's writes of the cache: told once for each write
// that leaves other items stored than the file held, and at each sign-out's
// clear (which also changes who is signed in). Unless set otherwise, every
// running widget is asked to reload. Told on the thread that wrote, once the
// cache's lock is let go. The widget itself sets none: it takes its own
// writes.
using StoredItemsListener = std::function<void()>;
void setStoredItemsListener(StoredItemsListener listener);

// How the save of a fetch ended. Superseded is no failure: the cache holds
// something newer than the fetch (a later fetch's items, or items read after
// a change), and stays as it is.
enum class FetchSaveOutcome { Saved, Superseded, Failed };
struct FetchSave {
    FetchSaveOutcome outcome = FetchSaveOutcome::Failed;
    QList<CalendarEvent> items; // what was saved, or would have been when the save failed
    bool changed = false;       // whether the file held anything else before
};

// Saves the items of a fetch that began at `began`, unless the cache was
// written by a fetch that began later or a change request completed after
// `began`. The items are stored with their order record or not at all: when
// the record cannot be written (something other than a file in its place),
// the save fails with one line naming it. `compose` makes the items from those the cache holds; it runs,
// like the whole save, under a lock that every writer of the cache takes.
// Waits for that lock while another program holds it: callers on the GUI
// thread use saveFetchedInBackground.
using Compose = std::function<QList<CalendarEvent>(const QList<CalendarEvent> &cached)>;
FetchSave saveFetched(const QDateTime &began, const Compose &compose);

// The same on the thread that does every locked write of this process, one
// after another in the order they were asked for.
QFuture<FetchSave> saveFetchedInBackground(const QDateTime &began, const Compose &compose);

// A change request to the Google items completed now: a fetch that began
// before it may no longer replace the cache. Never waits: while another
// program holds the lock, the time is left beside the cache where every
// fetch's save reads it before writing.
void noteChangeCompleted();

// A change request removed items at Google (a delete, a task converted):
// the change is noted at once, and the items leave the cache on the thread of
// the locked writes, before any fetch saved after it, so that no later read
// that fails brings them back from the cache. When another program holds
// the lock past the wait, the next locked write of this process (a fetch's
// save) takes them out first.
using ItemFilter = std::function<bool(const CalendarEvent &item)>;
QFuture<void> noteRemoval(const ItemFilter &removed);

// Empties the cache at a sign-out made at `signedOut`, writing the empty
// cache and the change record under one hold of the lock, so that no fetch
// that began before it writes the student's items back. Runs on the thread
// of the locked writes; false when the file could not be written.
QFuture<bool> clearAfterSignOut(const QDateTime &signedOut = QDateTime::currentDateTimeUtc());

// The fetch whose items the cache holds: when it began, as the order record
// keeps it, and when the file was written (when it began, while there is no
// file). Absent when no fetch is recorded.
struct StoredFetch {
    QDateTime began;
    QDateTime written;
};
std::optional<StoredFetch> storedFetch();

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
