#pragma once

#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/model/EventModel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace vandrel::menubar {

// The state behind the menu-bar item: the cached items with this
// computer's calendars merged in, re-read every minute on a clock that
// counts through suspend and at once when the cache is replaced, and a
// background sync of its own whenever the cache is missing or older than
// 900 s. The application keeps exactly one, tray shown or not.
//
// The cache and the calendars are read on a worker, never on the thread the
// model lives on, and merged again only when either gave other items.
class MenuBarModel : public QObject
{
    Q_OBJECT

public:
    // What one read gives, before the merge.
    struct Read {
        QList<CalendarEvent> cached;
        QList<CalendarEvent> local;
        friend bool operator==(const Read &, const Read &) = default;
    };
    // A read as the model's thread prepares it (what it looks up there);
    // it runs on a worker.
    using Reader = std::function<Read()>;

    // What the model reads and calls; tests replace them and tick by hand.
    struct Seams {
        std::function<QDateTime()> now;
        std::function<Reader()> prepareRead;
        std::function<QList<CalendarEvent>(const Read &)> merge; // on the worker
        std::function<std::optional<QDateTime>()> modificationDate; // the cache file's
        std::function<QCoro::Task<CalendarSync::Outcome>()> sync;
        bool ticker = true; // a 60 s ticker calls reload()
        // Re-read at once when anyone replaces the cache or the calendars
        // ticked on this computer change.
        bool followChanges = true;
    };
    static Seams systemSeams();

    explicit MenuBarModel(QObject *parent = nullptr);
    explicit MenuBarModel(Seams seams, QObject *parent = nullptr);

    const QList<CalendarEvent> &events() const { return m_events; }
    bool busy() const { return m_busy; }
    // Whether a read of the cache is under way on a worker.
    bool reading() const { return m_readTaken < m_readsStarted; }

    // Re-reads the cache (announced even when nothing changed, so that the
    // views' "now" moves on) and starts a sync, unawaited, when it is stale.
    void reload();
    // One background sync, then a re-read whatever its outcome; returns at
    // once while another runs.
    QCoro::Task<> refresh();

signals:
    // At every re-read and whenever busy changes.
    void changed();

private:
    struct Merged;
    void setBusy(bool busy);
    void readCache();
    void take(quint64 number, const Merged &merged);
    void followChanges();

    Seams m_seams;
    QList<CalendarEvent> m_events;
    Read m_merged; // what m_events were merged from
    quint64 m_merges = 0;
    quint64 m_readsStarted = 0;
    quint64 m_readTaken = 0;
    bool m_busy = false;
};

} // namespace vandrel::menubar
