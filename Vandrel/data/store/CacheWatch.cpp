/*
 * Turns the file notices for the cache and for its order record into one changed signal. Each
 * notice restarts a 30 ms single-shot timer, so a burst of writes such as a save emits once, 30 ms
 * after the last notice.
 */
#include "Vandrel/data/store/CacheWatch.h"

#include "Vandrel/data/store/CacheOrder.h"
#include "Vandrel/data/store/EventCache.h"
#include "platform/FileWatch.h"

namespace vandrel::EventStore {

namespace {

// A save writes the cache, then its order record: one notice for both.
constexpr int settleMs = 30;

} // namespace

CacheWatch::CacheWatch(QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &CacheWatch::changed);
    const std::optional<QString> path = fileURL();
    // Without a shared folder nothing is watched, and changed is never emitted.
    if (!path)
        return;
    m_cache = platform::FileWatch::shared(*path);
    m_order = platform::FileWatch::shared(orderPath(*path));
    // Both watches restart the same timer, so notices from either file fold into one signal.
    for (const auto &watch : {m_cache, m_order})
        connect(watch.get(), &platform::FileWatch::changed, &m_settle, qOverload<>(&QTimer::start));
}

CacheWatch::~CacheWatch() = default;

} // namespace vandrel::EventStore
