/*
 * Registers order, which reads events from a JSON file, sorts them in the standard order and
 * prints one id per line.
 */
#include "Command.h"

namespace {

int order(const QStringList &args)
{
    if (args.size() != 1)
        return vdata::badInput(QStringLiteral("order takes one FILE"));
    auto items = vdata::readItemsFile(args.first());
    if (!items)
        return vdata::BadInput;
    vandrel::sortStandard(*items);
    for (const auto &item : std::as_const(*items))
        vdata::printLine(item.id);
    return vdata::Ok;
}

const vdata::Registration registration({"order", "FILE", order});

} // namespace
