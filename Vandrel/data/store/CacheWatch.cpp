#include "Vandrel/data/store/CacheWatch.h"

#include "Vandrel/data/store/EventCache.h"

#include <QFileInfo>

namespace vandrel::EventStore {

namespace {

// A save writes the cache, then its order record: one notice for both.
constexpr int settleMs = 30;

} // namespace

CacheWatch::CacheWatch(QObject *parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &CacheWatch::check);
    const std::optional<QString> path = fileURL();
    if (!path)
        return;
    m_path = *path;
    m_seen = stampOf(m_path);
    m_folder.addPath(QFileInfo(m_path).path());
    connect(&m_folder, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
}

CacheWatch::Stamp CacheWatch::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified()};
}

void CacheWatch::check()
{
    const Stamp now = stampOf(m_path);
    if (now == m_seen)
        return;
    m_seen = now;
    Q_EMIT changed();
}

} // namespace vandrel::EventStore
