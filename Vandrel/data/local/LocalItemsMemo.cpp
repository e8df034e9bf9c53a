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

    // Whether the calendars listed under `root` still hold; under the mutex.
    bool listingHolds(const QString &root) const
    {
        return watchedRoot == root && listedRoot == root && listedAtChanges == changes;
    }

    const Reader reader;
    const Lister lister;
    // Held through a read: a second asker waits and takes what it read.
    QMutex reading;
    // The same for a listing.
    QMutex listing;
    // Guards what follows, never through a read, so that the memo's thread
    // is not held up by a read on another.
    QMutex mutex;
    QString watchedRoot;
    quint64 changes = 0;
    std::optional<Key> key;
    quint64 readAtChanges = 0;
    QList<CalendarEvent> items;
    std::optional<QString> listedRoot;
    quint64 listedAtChanges = 0;
    QList<platform::LocalCalendar> calendars;
};

QList<CalendarEvent> LocalItemsRecall::events(int daysAhead, const Settings &settings, const QDateTime &now) const
{
    if (settings.readsNothing())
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
    if (settings.readsNothing())
        return QList<CalendarEvent>();
    const Memory::Key key = Memory::keyOf(daysAhead, settings, now);
    const QMutexLocker lock(&m_memory->mutex);
    if (!m_memory->holds(key))
        return std::nullopt;
    return m_memory->items;
}

QList<platform::LocalCalendar> LocalItemsRecall::calendars(const QString &root) const
{
    Memory &memory = *m_memory;
    const QMutexLocker listing(&memory.listing);
    QMutexLocker lock(&memory.mutex);
    if (memory.listingHolds(root))
        return memory.calendars;
    const bool watched = memory.watchedRoot == root;
    const quint64 changes = memory.changes;
    lock.unlock();
    QList<platform::LocalCalendar> calendars = memory.lister(root);
    lock.relock();
    memory.calendars = calendars;
    memory.listedRoot = root;
    // As for a read: a change seen meanwhile, or an unwatched root, lists again.
    memory.listedAtChanges = watched ? changes : memory.changes - 1;
    return calendars;
}

LocalItemsMemo::LocalItemsMemo(Reader reader, Lister lister, QObject *parent)
    : QObject(parent)
    , m_memory(std::make_shared<LocalItemsRecall::Memory>(
          reader ? std::move(reader) : Reader([](int daysAhead, const Settings &settings, const QDateTime &now) {
              return AppleCalendarService::events(daysAhead, settings, now);
          }),
          lister ? std::move(lister)
                 : Lister([](const QString &root) { return platform::LocalCalendarFolder(root).calendars(); })))
{
}

std::shared_ptr<LocalItemsMemo> LocalItemsMemo::shared()
{
    // Per thread, as the watcher it holds.
    thread_local std::weak_ptr<LocalItemsMemo> kept;
    if (std::shared_ptr<LocalItemsMemo> held = kept.lock())
        return held;
    // Let go later: the last holder may be reacting to its signal.
    std::shared_ptr<LocalItemsMemo> made(new LocalItemsMemo, [](LocalItemsMemo *memo) { memo->deleteLater(); });
    kept = made;
    return made;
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
    if (!settings.readsNothing())
        watch(settings.root);
    return LocalItemsRecall(m_memory);
}

LocalItemsRecall LocalItemsMemo::recallCalendars(const QString &root)
{
    watch(root);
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
    connect(m_watcher.get(), &platform::LocalCalendarWatcher::changed, this, [this, memory = m_memory] {
        {
            const QMutexLocker lock(&memory->mutex);
            ++memory->changes;
        }
        Q_EMIT changed();
    });
    const QMutexLocker lock(&m_memory->mutex);
    m_memory->watchedRoot = root;
    // What was read before the watcher started may already be out of date.
    ++m_memory->changes;
}

} // namespace vandrel
