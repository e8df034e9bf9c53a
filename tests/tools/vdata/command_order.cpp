#include "Command.h"

#include "Vandrel/data/Error.h"
#include "Vandrel/data/EventModel.h"

#include <QFile>
#include <QJsonDocument>

namespace {

int order(const QStringList &args)
{
    if (args.size() != 1)
        return vdata::badInput(QStringLiteral("order takes one FILE"));
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly))
        return vdata::badInput(QStringLiteral("cannot read %1").arg(args.first()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return vdata::badInput(QStringLiteral("%1: %2").arg(args.first(), parseError.errorString()));
    try {
        if (!document.isArray())
            throw vandrel::DecodeError(QStringLiteral("events"), QStringLiteral("not an array"));
        QList<vandrel::CalendarEvent> items = vandrel::eventsFromJson(document.array());
        vandrel::sortStandard(items);
        for (const auto &item : items)
            vdata::printLine(item.id);
    } catch (const vandrel::Error &error) {
        return vdata::badInput(error.describe());
    }
    return vdata::Ok;
}

const vdata::Registration registration({"order", "FILE", order});

} // namespace
