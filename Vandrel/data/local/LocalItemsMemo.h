#pragma once

#include "Vandrel/data/local/AppleCalendarService.h"

#include <QMutex>
#include <QObject>

#include <functional>
#include <memory>

namespace platform {
class LocalCalendarWatcher;
}

namespace vandrel {

// The items of the ticked calendars as last read, given again while no
// calendar folder changed: a watcher on the root says when one did. Other
// settings or another window read again. May be asked from any thread; the
// watcher lives on the thread that made the memo.
class LocalItemsMemo : public QObject
{
    Q_OBJECT

public:
    using Settings = AppleCalendarService::ImportSettings;
    using Reader = std::function<QList<CalendarEvent>(int daysAhead, const Settings &settings, const QDateTime &now)>;

    // `reader` defaults to reading the folders.
    explicit LocalItemsMemo(Reader reader = {}, QObject *parent = nullptr);
    ~LocalItemsMemo() override;

    // As AppleCalendarService::events.
    QList<CalendarEvent> events(int daysAhead, const Settings &settings, const QDateTime &now);
    // As AppleCalendarService::merge for the tray and the widget: no calendar hidden.
    QList<CalendarEvent> merge(const QList<CalendarEvent> &items, const Settings &settings, const QDateTime &now);

private:
    struct Key {
        int daysAhead = 0;
        Settings settings;
        QDateTime from;
        QDateTime to;
        friend bool operator==(const Key &, const Key &) = default;
    };

    void watch(const QString &root);
    void noteChange();

    Reader m_reader;
    std::unique_ptr<platform::LocalCalendarWatcher> m_watcher;
    QMutex m_mutex; // guards what follows
    QString m_watchedRoot;
    quint64 m_changes = 0;
    std::optional<Key> m_key;
    quint64 m_readAtChanges = 0;
    QList<CalendarEvent> m_items;
};

} // namespace vandrel
