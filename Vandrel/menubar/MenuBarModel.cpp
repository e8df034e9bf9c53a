#include "Vandrel/menubar/MenuBarModel.h"

#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/local/LocalItemsMemo.h"
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/CacheWatch.h"
#include "Vandrel/data/store/EventCache.h"
#include "platform/BootClockTicker.h"
#include "platform/CalendarReads.h"

#include <QFutureWatcher>
#include <QPointer>

namespace vandrel::menubar {

namespace {

constexpr std::chrono::seconds tickPeriod(60);

} // namespace

MenuBarModel::Seams MenuBarModel::systemSeams()
{
    // The minute's tick reads the calendars on this computer again only
    // after one of their folders changed. The memo watches from this
    // thread; what it recalls is read on the worker.
    auto local = std::make_shared<LocalItemsMemo>();
    const auto prepareRead = [local]() -> Reader {
        const LocalItemsRecall::Settings settings = AppleCalendarService::ImportSettings::read();
        const LocalItemsRecall recall = local->recall(settings);
        return [recall, settings] {
            return Read{EventStore::load(),
                        recall.events(AppleCalendarService::mergeDaysAhead, settings, QDateTime::currentDateTime())};
        };
    };
    const auto merge = [](const Read &read) { return AppleCalendarService::mergeItems(read.cached, read.local, {}); };
    return {&QDateTime::currentDateTimeUtc, prepareRead, merge, &EventStore::modificationDate,
            [] { return CalendarSync::syncCache(); }, true};
}

MenuBarModel::MenuBarModel(QObject *parent) : MenuBarModel(systemSeams(), parent) {}

MenuBarModel::MenuBarModel(Seams seams, QObject *parent) : QObject(parent), m_seams(std::move(seams))
{
    // No staleness test here: the first comes with the first tick.
    readCache();
    if (m_seams.ticker) {
        auto *ticker = new platform::BootClockTicker(tickPeriod, this);
        connect(ticker, &platform::BootClockTicker::ticked, this, &MenuBarModel::reload);
    }
    if (m_seams.followChanges)
        followChanges();
}

void MenuBarModel::followChanges()
{
    auto *cache = new EventStore::CacheWatch(this);
    connect(cache, &EventStore::CacheWatch::changed, this, &MenuBarModel::readCache);
    connect(&NotificationHub::instance(), &NotificationHub::appleCalendarSelectionChanged, this,
            &MenuBarModel::readCache);
}

// A read's items, or none when they equal those the model had merged when
// the read began (its merge number).
struct MenuBarModel::Merged {
    Read read;
    quint64 against = 0;
    std::optional<QList<CalendarEvent>> events;
};

void MenuBarModel::readCache()
{
    const quint64 number = ++m_readsStarted;
    const Reader reader = m_seams.prepareRead();
    const auto merge = m_seams.merge;
    // Unchanged lists share their items with the last ones: comparing them costs nothing.
    const Read before = m_merged;
    const quint64 against = m_merges;
    // The watcher, not a continuation on this object: the model may be gone
    // before the read ends, and then nothing is taken.
    auto *watcher = new QFutureWatcher<Merged>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, number] {
        watcher->deleteLater();
        take(number, watcher->result());
    });
    watcher->setFuture(platform::CalendarReads::run([reader, merge, before, against] {
        Merged merged{reader(), against, std::nullopt};
        if (!(merged.read == before))
            merged.events = merge(merged.read);
        return merged;
    }));
}

void MenuBarModel::take(quint64 number, const Merged &merged)
{
    // A read that began before the one shown is older news.
    if (number < m_readTaken)
        return;
    m_readTaken = number;
    if (merged.events) {
        m_merged = merged.read;
        m_events = *merged.events;
        ++m_merges;
    } else if (merged.against != m_merges) {
        // An older read changed the items meanwhile; this one's are not merged.
        readCache();
        return;
    }
    emit changed();
}

void MenuBarModel::reload()
{
    readCache();
    if (EventStore::isCacheStale(m_seams.modificationDate(), m_seams.now()))
        [[maybe_unused]] QCoro::Task<> running = refresh();
}

QCoro::Task<> MenuBarModel::refresh()
{
    // Tested and set before the first suspension: syncs never overlap.
    if (m_busy)
        co_return;
    setBusy(true);
    const QPointer<MenuBarModel> self(this);
    const std::function<QCoro::Task<CalendarSync::Outcome>()> sync = m_seams.sync;
    co_await sync();
    if (!self)
        co_return;
    readCache();
    setBusy(false);
}

void MenuBarModel::setBusy(bool busy)
{
    m_busy = busy;
    emit changed();
}

} // namespace vandrel::menubar
