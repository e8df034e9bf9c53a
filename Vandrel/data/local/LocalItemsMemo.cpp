#include "Vandrel/data/local/LocalItemsMemo.h"

#include "Vandrel/data/model/LocalTime.h"
#include "platform/LocalCalendarWatcher.h"

#include <QMutexLocker>
#include <QThread>

namespace vandrel {

LocalItemsMemo::LocalItemsMemo(Reader reader, QObject *parent)
    : QObject(parent)
    , m_reader(reader ? std::move(reader)
                      : Reader([](int daysAhead, const Settings &settings, const QDateTime &now) {
                            return AppleCalendarService::events(daysAhead, settings, now);
                        }))
{
}

LocalItemsMemo::~LocalItemsMemo() = default;

QList<CalendarEvent> LocalItemsMemo::events(int daysAhead, const Settings &settings, const QDateTime &now)
{
    if (settings.tickedIDs.isEmpty() || !settings.hasFullAccess)
        return {};
    if (QThread::currentThread() == thread())
        watch(settings.root);
    else
        QMetaObject::invokeMethod(this, [this, root = settings.root] { watch(root); });

    const Key key{daysAhead, settings, startOfPreviousMonth(now), startOfLocalDay(now, daysAhead)};
    // Held through the read: a second asker waits and takes what it read.
    const QMutexLocker lock(&m_mutex);
    const bool watched = m_watchedRoot == settings.root;
    if (watched && m_key == key && m_readAtChanges == m_changes)
        return m_items;
    const quint64 changes = m_changes;
    m_items = m_reader(daysAhead, settings, now);
    m_key = key;
    // A change seen during the read makes the next ask read again.
    m_readAtChanges = watched ? changes : m_changes - 1;
    return m_items;
}

QList<CalendarEvent> LocalItemsMemo::merge(const QList<CalendarEvent> &items, const Settings &settings,
                                           const QDateTime &now)
{
    return AppleCalendarService::mergeItems(items, events(AppleCalendarService::mergeDaysAhead, settings, now), {});
}

void LocalItemsMemo::watch(const QString &root)
{
    {
        const QMutexLocker lock(&m_mutex);
        if (m_watcher && m_watchedRoot == root)
            return;
    }
    auto watcher = std::make_unique<platform::LocalCalendarWatcher>(root);
    connect(watcher.get(), &platform::LocalCalendarWatcher::changed, this, &LocalItemsMemo::noteChange);
    const QMutexLocker lock(&m_mutex);
    m_watcher = std::move(watcher);
    m_watchedRoot = root;
    // What was read before the watcher started may already be out of date.
    ++m_changes;
}

void LocalItemsMemo::noteChange()
{
    const QMutexLocker lock(&m_mutex);
    ++m_changes;
}

} // namespace vandrel
