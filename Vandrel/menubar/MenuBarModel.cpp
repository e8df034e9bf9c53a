#include "Vandrel/menubar/MenuBarModel.h"

#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/local/LocalItemsMemo.h"
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/CacheWatch.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/TimelineReload.h"
#include "platform/BootClockTicker.h"

#include <QPointer>

namespace vandrel::menubar {

namespace {

constexpr std::chrono::seconds tickPeriod(60);

} // namespace

MenuBarModel::Seams MenuBarModel::systemSeams()
{
    // The minute's tick reads the calendars on this computer again only
    // after one of their folders changed.
    auto local = std::make_shared<LocalItemsMemo>();
    const auto loadMerged = [local] {
        return local->merge(EventStore::load(), AppleCalendarService::ImportSettings::read(),
                            QDateTime::currentDateTime());
    };
    return {&QDateTime::currentDateTimeUtc, loadMerged, &EventStore::modificationDate, [] { return CalendarSync::syncCache(); },
            &reloadAllTimelines, true};
}

MenuBarModel::MenuBarModel(QObject *parent) : MenuBarModel(systemSeams(), parent) {}

MenuBarModel::MenuBarModel(Seams seams, QObject *parent) : QObject(parent), m_seams(std::move(seams))
{
    // No staleness test here: the first comes with the first tick.
    m_events = m_seams.load();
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

void MenuBarModel::readCache()
{
    m_events = m_seams.load();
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
    const std::function<void()> reloadTimelines = m_seams.reloadTimelines;
    co_await sync();
    if (self)
        self->readCache();
    reloadTimelines();
    if (self)
        self->setBusy(false);
}

void MenuBarModel::setBusy(bool busy)
{
    m_busy = busy;
    emit changed();
}

} // namespace vandrel::menubar
