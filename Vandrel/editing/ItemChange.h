#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace vandrel {

// The changes the student can make to one item, from its menu in the window
// and from its detail sheet alike.
enum class ItemChangeKind { remove, toggleDone, convert };

// How a change ended, in the words the student reads.
struct ItemChangeOutcome {
    // Why it failed, or what is left to do; none when it is done as asked.
    std::optional<QString> sentence;
    // The event a conversion made, also when the task itself was left.
    std::optional<QString> newId;
};

// Refreshes what the student sees once Google holds something new.
using AfterChange = std::function<QCoro::Task<>()>;

// One change to one item: sends it (the requests note it beside the cache,
// and take what it removed out of the cache), then awaits `refresh` when
// Google changed or the item turned out to be gone, prints a failure once and
// words the outcome. A quit waits for all of it, the refresh included.
QCoro::Task<ItemChangeOutcome> changeItem(ItemChangeKind kind, CalendarEvent item, AfterChange refresh);

} // namespace vandrel
