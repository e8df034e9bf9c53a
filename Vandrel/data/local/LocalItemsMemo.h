#pragma once

#include "Vandrel/data/local/AppleCalendarService.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class LocalCalendarWatcher;
}

namespace vandrel {

// What the memo remembers, for a read on any thread. A copy keeps what it
// remembers alive, so a read may outlive the memo that gave it.
class LocalItemsRecall
{
public:
    using Settings = AppleCalendarService::ImportSettings;
    using Reader = std::function<QList<CalendarEvent>(int daysAhead, const Settings &settings, const QDateTime &now)>;

    // As AppleCalendarService::events, read again only when the settings,
    // the window or a watched folder changed.
    QList<CalendarEvent> events(int daysAhead, const Settings &settings, const QDateTime &now) const;
    // The items as last read for the same ask while no folder changed; none
    // when they would have to be read. Reads nothing.
    std::optional<QList<CalendarEvent>> remembered(int daysAhead, const Settings &settings, const QDateTime &now) const;

private:
    friend class LocalItemsMemo;
    struct Memory;
    explicit LocalItemsRecall(std::shared_ptr<Memory> memory) : m_memory(std::move(memory)) {}

    std::shared_ptr<Memory> m_memory;
};

// The items of the ticked calendars as last read, given again while no
// calendar folder changed: a watcher on the root says when one did. Other
// settings or another window read again. Lives on one thread; what it gives
// (recall()) may be read on any.
class LocalItemsMemo : public QObject
{
    Q_OBJECT

public:
    using Settings = LocalItemsRecall::Settings;
    using Reader = LocalItemsRecall::Reader;

    // `reader` defaults to reading the folders.
    explicit LocalItemsMemo(Reader reader = {}, QObject *parent = nullptr);
    ~LocalItemsMemo() override;

    // As LocalItemsRecall::events, after watching the root of `settings`.
    QList<CalendarEvent> events(int daysAhead, const Settings &settings, const QDateTime &now);
    // As AppleCalendarService::merge for the tray and the widget: no calendar hidden.
    QList<CalendarEvent> merge(const QList<CalendarEvent> &items, const Settings &settings, const QDateTime &now);
    // Watches the root of `settings` (when anything is ticked) and gives
    // what is remembered, for a read here or on another thread.
    LocalItemsRecall recall(const Settings &settings);

private:
    void watch(const QString &root);

    std::shared_ptr<LocalItemsRecall::Memory> m_memory;
    std::shared_ptr<platform::LocalCalendarWatcher> m_watcher;
};

} // namespace vandrel
