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
    using Lister = std::function<QList<platform::LocalCalendar>(const QString &root)>;

    // As AppleCalendarService::events, read again only when the settings,
    // the window or a watched folder changed.
    QList<CalendarEvent> events(int daysAhead, const Settings &settings, const QDateTime &now) const;
    // The items as last read for the same ask while no folder changed; none
    // when they would have to be read. Reads nothing.
    std::optional<QList<CalendarEvent>> remembered(int daysAhead, const Settings &settings, const QDateTime &now) const;
    // The calendars under `root` as platform::LocalCalendarFolder lists
    // them, listed again only when a watched folder changed or for another
    // root. A second asker meanwhile waits and takes what the first listed.
    QList<platform::LocalCalendar> calendars(const QString &root) const;

private:
    friend class LocalItemsMemo;
    struct Memory;
    explicit LocalItemsRecall(std::shared_ptr<Memory> memory) : m_memory(std::move(memory)) {}

    std::shared_ptr<Memory> m_memory;
};

// The items of the ticked calendars and the calendars under the root as last
// read, given again while no calendar folder changed: a watcher on the root
// says when one did. Other settings or another window read again. Lives on
// one thread; what it gives (recall()) may be read on any.
class LocalItemsMemo : public QObject
{
    Q_OBJECT

public:
    using Settings = LocalItemsRecall::Settings;
    using Reader = LocalItemsRecall::Reader;
    using Lister = LocalItemsRecall::Lister;

    // `reader` and `lister` default to reading the folders.
    explicit LocalItemsMemo(Reader reader = {}, Lister lister = {}, QObject *parent = nullptr);
    ~LocalItemsMemo() override;

    // The memo of this thread that the windows share, made at the first ask
    // and kept while anyone holds it, so that a change is listed once for
    // all of them.
    static std::shared_ptr<LocalItemsMemo> shared();

    // As LocalItemsRecall::events, after watching the root of `settings`.
    QList<CalendarEvent> events(int daysAhead, const Settings &settings, const QDateTime &now);
    // As AppleCalendarService::merge for the tray and the widget: no calendar hidden.
    QList<CalendarEvent> merge(const QList<CalendarEvent> &items, const Settings &settings, const QDateTime &now);
    // Watches the root of `settings` (when anything is ticked) and gives
    // what is remembered, for a read here or on another thread.
    LocalItemsRecall recall(const Settings &settings);
    // Watches `root` and gives what is remembered, for listing its calendars.
    LocalItemsRecall recallCalendars(const QString &root);

Q_SIGNALS:
    // A watched folder changed: what was remembered is out of date. Told
    // after the memo took note, so that a listing asked now lists again.
    void changed();

private:
    void watch(const QString &root);

    std::shared_ptr<LocalItemsRecall::Memory> m_memory;
    std::shared_ptr<platform::LocalCalendarWatcher> m_watcher;
};

} // namespace vandrel
