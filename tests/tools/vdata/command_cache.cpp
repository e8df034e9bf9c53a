#include "Command.h"

#include "Vandrel/data/Error.h"
#include "Vandrel/data/EventCache.h"

#include <QFile>
#include <QJsonDocument>

namespace {

int cacheSave(const QStringList &args)
{
    if (args.size() != 1)
        return vdata::badInput(QStringLiteral("cache-save takes one FILE"));
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly))
        return vdata::badInput(QStringLiteral("cannot read %1").arg(args.first()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return vdata::badInput(QStringLiteral("%1: %2").arg(args.first(), parseError.errorString()));
    QList<vandrel::CalendarEvent> items;
    try {
        items = vandrel::eventsFromJson(document.isArray() ? QJsonValue(document.array()) : QJsonValue());
    } catch (const vandrel::Error &error) {
        return vdata::badInput(error.describe());
    }
    return vandrel::EventStore::save(items) ? vdata::Ok : vdata::Failed;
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
