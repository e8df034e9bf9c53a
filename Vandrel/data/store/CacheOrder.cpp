/*
 * Keeps the two times beside the cache and decides with them. ordering counts a time beyond the
 * clock slack as zero. mayReplace compares a fetch's start with both times. The with… functions
 * produce the next record, after first replacing stale times by now. The record is a compact JSON
 * object of two numbers, read and written through the platform regular-file calls.
 */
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

// A kept time as it orders the writers now.
qint64 ordering(qint64 at, qint64 now)
{
    // With now 1,000,000 and a slack of 300,000, a kept 1,400,000 orders as 0, while 1,250,000
    // orders as itself.
    return isAheadOfClock(at, now) ? 0 : at;
}

} // namespace

bool isAheadOfClock(qint64 at, qint64 now)
{
    // A time of exactly now plus the slack still counts as not ahead.
    return at > now + clockSlackMs;
}

bool mayReplace(const CacheOrder &order, qint64 began, qint64 now)
{
    // With no record, both times are zero, so any began of zero or later may replace.
    return began >= ordering(order.fetchBegan, now) && began >= ordering(order.changeCompleted, now);
}

namespace {

CacheOrder withStaleTimesReplaced(CacheOrder order, qint64 now)
{
    // Pointers into the copy, so the loop edits the record that is returned.
    for (qint64 *at : {&order.fetchBegan, &order.changeCompleted}) {
        if (isAheadOfClock(*at, now))
            *at = now;
    }
    return order;
}

} // namespace

CacheOrder withChangeCompleted(CacheOrder order, qint64 now)
{
    order = withStaleTimesReplaced(order, now);
    // max keeps a later completion already recorded within the slack, rather than moving it back
    // to now.
    order.changeCompleted = std::max(order.changeCompleted, now);
    return order;
}

CacheOrder withFetchStored(CacheOrder order, qint64 began, qint64 now)
{
    order = withStaleTimesReplaced(order, now);
    // Set without max; saveFetchedUnderLock checks mayReplace before storing.
    order.fetchBegan = began;
    return order;
}

QString orderPath(const QString &cachePath)
{
    return cachePath + QStringLiteral(".order");
}

CacheOrder readOrder(const QString &path)
{
    const platform::FileContent content = platform::readRegularFile(path, maxRecordBytes);
    // Any status but Read, such as a missing or unreadable file, gives zeros.
    if (content.status != platform::FileContent::Status::Read)
        return {};
    const QJsonObject record = QJsonDocument::fromJson(content.bytes).object();
    // Invalid JSON gives an empty object, and absent keys read as 0. Doubles hold millisecond
    // times exactly up to 2^53.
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
