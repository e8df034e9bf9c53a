#pragma once

#include "Vandrel/data/local/LocalItemsMemo.h"
#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/signin/GoogleAuth.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/main/GoogleCalendars.h"
#include "Vandrel/main/NewItemRequest.h"
#include "Vandrel/main/TimetableViewMode.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class LocalCalendarWatcher;
}

namespace vandrel {

// The state of one main window and the cycle that keeps it filled: the
// refresh from Google, the reload from the shared cache, and the reactions to
// activation, notifications, deep links, sign-in and the chips. No widget:
// the window's views read it and send their intents back. Main thread only.
class MainWindowModel : public QObject
{
    Q_OBJECT
public:
    // What the model asks of the world; tests replace parts of it.
    struct Services {
        std::function<QDateTime()> now;               // the current instant
        // Asks the widget to reload for what the cache does not hold (the
        // sign-in, the calendars on this computer); the cache's writes ask
        // for themselves.
        std::function<void()> reloadTimelines;
        // The items of the ticked calendars on this computer, read off the
        // GUI thread.
        std::function<QCoro::Task<QList<CalendarEvent>>()> readLocalItems;
        bool watchLocalCalendars = true;              // follow changes of their folders
        bool followCache = true;                      // show the cache whenever anyone replaces it
        // The calendars on this computer as listed, once per change for
        // every window and Settings; read off the GUI thread.
        std::shared_ptr<LocalItemsMemo> calendars = LocalItemsMemo::shared();
        // The cached items, read off the GUI thread.
        std::function<QList<CalendarEvent>()> loadCache = &EventStore::load;

        static Services standard();
    };

    // Debounce of changes of the calendars on this computer and of their selection.
    static constexpr int localChangeQuietMs = 300;

    explicit MainWindowModel(QObject *parent = nullptr);
    MainWindowModel(Services services, QObject *parent = nullptr);
    ~MainWindowModel() override;

    // --- state ---
    GoogleAuth &auth() { return *m_auth; }
    bool isSignedIn() const { return m_signedIn; }
    // The items the views show: the cached or fetched Google items merged with
    // the local ones, hidden calendars dropped.
    const QList<CalendarEvent> &events() const { return m_events; }
    // The items that end after the start of today, in the standard order.
    QList<CalendarEvent> upcomingEvents() const;
    const QList<Chip> &googleCalendars() const { return m_googleCalendars; }
    const QList<Chip> &tickedCalendars() const { return m_tickedCalendars; }
    // The chip bar: the Google chips, then the ticked local calendars.
    QList<Chip> chips() const { return m_googleCalendars + m_tickedCalendars; }
    const QSet<QString> &hiddenCalendars() const { return m_hiddenCalendars; }
    // The local items as last seen, against which a change of their folders is judged.
    const QList<CalendarEvent> &lastApple() const { return m_lastApple; }
    QString status() const { return m_status; }
    bool isBusy() const { return m_busy; }
    // True while items to show are being prepared off the GUI thread.
    bool isPreparing() const { return m_showsPreparing > 0; }
    // True while a browser sign-in waits; the sign-in button then cancels it.
    bool isSigningIn() const { return m_signingIn; }
    bool justSignedOut() const { return m_justSignedOut; }
    bool signedOutEverywhere() const { return m_signedOutEverywhere; }
    // No Secret Service answered the last read: nowhere to keep a sign-in.
    bool keyringMissing() const { return m_keyringMissing; }
    std::optional<QString> selectedID() const { return m_selectedID; }
    std::optional<CalendarEvent> detailEvent() const { return m_detailEvent; }
    bool showAbout() const { return m_showAbout; }
    std::optional<NewItemRequest> newItem() const { return m_newItem; }
    std::optional<CalendarEvent> editingEvent() const { return m_editingEvent; }
    std::optional<CalendarEvent> deletingEvent() const { return m_deletingEvent; }
    // Read afresh: every main window shows the same view.
    TimetableViewMode viewMode() const { return storedViewMode(); }
    QDateTime now() const { return m_services.now(); }

    // --- what the views ask for ---
    void setStatus(const QString &status);
    void setSelectedID(const std::optional<QString> &id);
    void setDetailEvent(const std::optional<CalendarEvent> &event);
    void setShowAbout(bool shown);
    void setNewItem(const std::optional<NewItemRequest> &request);
    // A new item on the current day and time (the "New" button, Ctrl+N).
    void requestNewItem();
    void setEditingEvent(const std::optional<CalendarEvent> &event);
    void setDeletingEvent(const std::optional<CalendarEvent> &event);
    // Stored for every main window; each one's viewModeChanged follows.
    void setViewMode(TimetableViewMode mode);

    // --- the cycle ---
    // Fetches the whole window from Google and refills the state; reports in
    // the status line, never throws. A refresh overtaken by a later fetch (of
    // any program) or by a change shows the cache, and the status line names
    // the fetch that stored it.
    QCoro::Task<> refresh();
    // The same, awaited by nobody ("Refresh now", activation, notifications).
    void startRefresh();
    // Refills the state from the cache file, without a request.
    QCoro::Task<> reloadFromCache();
    // The window's first showing: a refresh when signed in.
    void firstAppearance();
    // The window became active again (not its first activation): re-reads the
    // sign-in, reloads from the cache and refreshes a stale cache.
    QCoro::Task<> activated();
    // A sign-out made elsewhere (Settings).
    void handleSignedOut(bool everywhere);
    // An item link: reload, select, show its details outside the list, come forward.
    QCoro::Task<> openDeepLink(QUrl link);
    // The browser sign-in, then a refresh and a widget reload.
    QCoro::Task<> signInAndRefresh();
    void cancelSignIn();
    // A click on a chip that was shown (hide it) or hidden (show it).
    QCoro::Task<> toggleCalendar(Chip chip, bool wasShown);

public Q_SLOTS:
    // The folders of the calendars on this computer changed (debounced).
    void noteLocalCalendarsChanged();
    // The ticked local calendars changed (debounced).
    void noteCalendarSelectionChanged();

Q_SIGNALS:
    void eventsChanged();
    void chipsChanged(); // Google chips, local chips or the hidden set
    void statusChanged(const QString &status);
    void busyChanged(bool busy);
    void signingInChanged(bool signingIn);
    void signedInChanged(bool signedIn);
    void signedOutMessageChanged(); // justSignedOut, signedOutEverywhere or keyringMissing
    void selectionChanged();
    void presentationChanged(); // detail, About, editor or delete confirmation
    void viewModeChanged();
    void refreshStarted();
    // The window should come to the front.
    void focusRequested();

private:
    QCoro::Task<QList<CalendarEvent>> readLocalItems();
    // Shows `googleItems` (the cache when none) with `localItems`, prepared
    // on the preparation thread; with `onlyNew`, only a cache that differs
    // from the Google items shown. Left out when a later one was shown
    // first or a sign-out came meanwhile.
    QCoro::Task<> showItems(std::optional<QList<CalendarEvent>> googleItems, QList<CalendarEvent> localItems,
                            bool onlyNew = false);
    // Shows the cache with the latest local items, unless it is what is
    // shown; a fetch stored by anyone else is named in the status line.
    QCoro::Task<> takeCache();
    void handleRefreshFailure(const std::exception_ptr &failure);
    QCoro::Task<> localCalendarsSettled();
    QCoro::Task<> calendarSelectionSettled();
    void setSignedIn(bool signedIn);
    void setKeyringMissing(bool missing);
    // Signed in and keyringMissing afresh from the keychain.
    void readSignIn();
    void setBusy(bool busy);
    void setSigningIn(bool signingIn);
    void watchLocalCalendars();

    Services m_services;
    GoogleAuth *m_auth = nullptr;
    bool m_signedIn = false;
    bool m_keyringMissing = false;
    QList<CalendarEvent> m_events;
    QList<CalendarEvent> m_googleItems; // the Google part of m_events
    struct Upcoming {
        QList<CalendarEvent> source;
        QDate today;
        QTimeZone zone;
        QList<CalendarEvent> items;
    };
    mutable Upcoming m_upcoming;
    QList<Chip> m_googleCalendars;
    QList<Chip> m_tickedCalendars;
    QSet<QString> m_hiddenCalendars;
    QList<CalendarEvent> m_localItems; // the latest read, merged into every load
    quint64 m_localReadsStarted = 0;
    quint64 m_localReadApplied = 0;
    quint64 m_showsStarted = 0;
    quint64 m_showApplied = 0;
    int m_showsPreparing = 0;
    QList<CalendarEvent> m_lastApple;
    QString m_status;
    // When the fetch the status line names began: its own, or one taken from the cache.
    QDateTime m_namedFetch;
    bool m_busy = false;
    bool m_signingIn = false;
    std::optional<QString> m_selectedID;
    std::optional<CalendarEvent> m_detailEvent;
    bool m_showAbout = false;
    bool m_justSignedOut = false;
    bool m_signedOutEverywhere = false;
    std::optional<NewItemRequest> m_newItem;
    std::optional<CalendarEvent> m_editingEvent;
    std::optional<CalendarEvent> m_deletingEvent;
    // Bumped by every sign-out: a refresh that began before one drops its result.
    quint64 m_signOutEpoch = 0;
    QTimer m_localChangeQuiet;
    QTimer m_selectionChangeQuiet;
    std::shared_ptr<platform::LocalCalendarWatcher> m_watcher;
    QString m_watchedRoot;
};

} // namespace vandrel
