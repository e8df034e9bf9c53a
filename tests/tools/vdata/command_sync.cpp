// vdata sync: one background sync of the cache. Prints "synced <n> items"
// with the number of items the cache then holds, or "sync failed".
#include "Command.h"

#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/store/EventCache.h"

#include <QCoroTask>

namespace {

int runSync(const QStringList &args)
{
    if (!args.isEmpty())
        return vdata::badInput(QStringLiteral("sync takes no arguments"));
    if (QCoro::waitFor(vandrel::CalendarSync::syncCache()) == vandrel::CalendarSync::Outcome::Failed) {
        vdata::printLine(QStringLiteral("sync failed"));
        return vdata::Failed;
    }
    vdata::printLine(QStringLiteral("synced %1 items").arg(vandrel::EventStore::load().size()));
    return vdata::Ok;
}

const vdata::Registration registration({"sync", "", runSync});

} // namespace
