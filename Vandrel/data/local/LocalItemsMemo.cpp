#include "Vandrel/data/local/LocalItemsMemo.h"

#include "Vandrel/data/model/LocalTime.h"
#include "platform/LocalCalendarWatcher.h"

#include <QMutex>
#include <QMutexLocker>

namespace vandrel {

struct LocalItemsRecall::Memory {
    struct Key {
        int daysAhead = 0;
        Settings settings;
        QDateTime from;
        QDateTime to;
        friend bool operator==(const Key &, const Key &) = default;
    };

    static Key keyOf(int daysAhead, const Settings &settings, const QDateTime &now)
    {
        return {daysAhead, settings, startOfPreviousMonth(now), startOfLocalDay(now, daysAhead)};
    }

    // Whether what was read for `key` still holds; under the mutex.
    bool holds(const Key &key) const
    {
        return watchedRoot == key.settings.root && this->key == key && readAtChanges == changes;
    }

    const Reader reader;
    // Held through a read: a second asker waits and takes what it read.
    QMutex reading;
    // Guards what follows, never through a read, so that the memo's thread
    // is not held up by a read on another.
    QMutex mutex;
    QString watchedRoot;
    quint64 changes = 0;
    std::optional<Key> key;
    quint64 readAtChanges = 0;
    QList<CalendarEvent> items;
};

namespace {

bool readsNothing(const LocalItemsRecall::Settings &settings)
{
    return settings.tickedIDs.isEmpty() || !settings.hasFullAccess;
}

} // namespace

QList<CalendarEvent> LocalItemsRecall::events(int daysAhead, const Settings &settings, const QDateTime &now) const
{
    if (readsNothing(settings))
        return {};
    Memory &memory = *m_memory;
    const Memory::Key key = Memory::keyOf(daysAhead, settings, now);
    const QMutexLocker reading(&memory.reading);
    QMutexLocker lock(&memory.mutex);
    if (memory.holds(key))
        return memory.items;
    const bool watched = memory.watchedRoot == settings.root;
    const quint64 changes = memory.changes;
    lock.unlock();
    QList<CalendarEvent> items = memory.reader(daysAhead, settings, now);
    lock.relock();
    memory.items = items;
    memory.key = key;
    // A change seen during the read, or an unwatched root, makes the next ask read again.
    memory.readAtChanges = watched ? changes : memory.changes - 1;
    return items;
}

std::optional<QList<CalendarEvent>> LocalItemsRecall::remembered(int daysAhead, const Settings &settings,
                                                                 const QDateTime &now) const
{
    if (readsNothing(settings))
        return QList<CalendarEvent>();
    const Memory::Key key = Memory::keyOf(daysAhead, settings, now);
    const QMutexLocker lock(&m_memory->mutex);
    if (!m_memory->holds(key))
        return std::nullopt;
    return m_memory->items;
}

LocalItemsMemo::LocalItemsMemo(Reader reader, QObject *parent)
    : QObject(parent)
    , m_memory(std::make_shared<LocalItemsRecall::Memory>(
          reader ? std::move(reader) : Reader([](int daysAhead, const Settings &settings, const QDateTime &now) {
              return AppleCalendarService::events(daysAhead, settings, now);
          })))
{
}

LocalItemsMemo::~LocalItemsMemo() = default;

QList<CalendarEvent> LocalItemsMemo::events(int daysAhead, const Settings &settings, const QDateTime &now)
{
    return recall(settings).events(daysAhead, settings, now);
}

QList<CalendarEvent> LocalItemsMemo::merge(const QList<CalendarEvent> &items, const Settings &settings,
                                           const QDateTime &now)
{
    return AppleCalendarService::mergeItems(items, events(AppleCalendarService::mergeDaysAhead, settings, now), {});
}

LocalItemsRecall LocalItemsMemo::recall(const Settings &settings)
{
    if (!readsNothing(settings))
        watch(settings.root);
    return LocalItemsRecall(m_memory);
}

void LocalItemsMemo::watch(const QString &root)
{
    if (m_watcher && m_memory->watchedRoot == root)
        return;
    if (m_watcher)
        disconnect(m_watcher.get(), nullptr, this, nullptr);
    m_watcher = platform::LocalCalendarWatcher::shared(root);
    // The memory, not the memo: a read on another thread may outlive the memo.
    connect(m_watcher.get(), &platform::LocalCalendarWatcher::changed, this, [memory = m_memory] {
        const QMutexLocker lock(&memory->mutex);
        ++memory->changes;
    });
    const QMutexLocker lock(&m_memory->mutex);
    m_memory->watchedRoot = root;
    // What was read before the watcher started may already be out of date.
    ++m_memory->changes;
}

} // namespace vandrel
