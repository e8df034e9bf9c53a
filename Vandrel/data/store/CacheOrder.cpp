#include "Vandrel/data/store/CacheOrder.h"

#include "platform/RegularFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <algorithm>

namespace vandrel::EventStore {

namespace {

const QString fetchKey = QStringLiteral("fetchBegan");
const QString changeKey = QStringLiteral("changeCompleted");

// Two numbers; anything larger is no record of ours.
constexpr qint64 maxRecordBytes = 4096;

// How far ahead of the clock a kept time may be and still order the writers.
constexpr qint64 clockSlackMs = 5 * 60 * 1000;

} // namespace

bool mayReplace(const CacheOrder &order, qint64 began, qint64 now)
{
    const auto orders = [now](qint64 at) { return at <= now + clockSlackMs ? at : 0; };
    return began >= orders(order.fetchBegan) && began >= orders(order.changeCompleted);
}

CacheOrder readOrder(const QString &path)
{
    const platform::FileContent content = platform::readRegularFile(path, maxRecordBytes);
    if (content.status != platform::FileContent::Status::Read)
        return {};
    const QJsonObject record = QJsonDocument::fromJson(content.bytes).object();
    return {qint64(record.value(fetchKey).toDouble()), qint64(record.value(changeKey).toDouble())};
}

bool writeOrder(const QString &path, const CacheOrder &order)
{
    const QByteArray bytes = QJsonDocument(QJsonObject{{fetchKey, double(order.fetchBegan)},
                                                       {changeKey, double(order.changeCompleted)}})
                                 .toJson(QJsonDocument::Compact);
    const std::optional<QString> failure = platform::writeRegularFile(path, bytes);
    if (failure)
        qWarning().noquote() << "EventStore: the fetch order could not be kept: " + *failure;
    return !failure;
}

} // namespace vandrel::EventStore
