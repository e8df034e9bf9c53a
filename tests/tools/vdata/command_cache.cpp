/*
 * Registers two commands. cache-save writes the events read from a JSON file to the event store,
 * and cache-load prints the id of each stored event, one per line.
 */
#include "Command.h"

#include "Vandrel/data/store/EventCache.h"


namespace {

int cacheSave(const QStringList &args)
{
    if (args.size() != 1)
        return vdata::badInput(QStringLiteral("cache-save takes one FILE"));
    const auto items = vdata::readItemsFile(args.first());
    if (!items)
        return vdata::BadInput;
    // The exit status is Failed when the store reports that saving did not succeed.
    return vandrel::EventStore::save(*items) ? vdata::Ok : vdata::Failed;
}

int cacheLoad(const QStringList &args)
{
    if (!args.isEmpty())
        return vdata::badInput(QStringLiteral("cache-load takes no arguments"));
    for (const auto &item : vandrel::EventStore::load())
        vdata::printLine(item.id);
    return vdata::Ok;
}

const vdata::Registration saveRegistration({"cache-save", "FILE", cacheSave});
const vdata::Registration loadRegistration({"cache-load", "", cacheLoad});

} // namespace
