/*
 * Implements the model behind one main window, which keeps the shown items, chips, status and
 * dialogs in step with the shared cache, Google and the calendars on this computer. The
 * constructor fills the state at once from the cache, then adds the local items once an
 * asynchronous read ends. Fetches, cache changes, notifications, activation and the debounced
 * local changes all end in showItems, which prepares the merged result in the background. Sequence
 * numbers for local reads and for shows, together with a sign-out epoch, make sure a result that
 * finishes late never replaces a newer one or revives items after a sign-out.
 */
#include "Vandrel/main/MainWindowModel.h"

#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/GoogleRead.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/local/PreparationThread.h"
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/data/store/CacheWatch.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/TimelineReload.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/main/MainWindowTexts.h"
#include "Vandrel/main/ShownItems.h"
#include "platform/LocalCalendarWatcher.h"

#include <QCoroFuture>
#include <QPointer>

#include <algorithm>

namespace vandrel {

namespace {

// Adapts the background read of local items to the task-returning callable that
// Services::readLocalItems expects, always over mainwindow::fetchDays days.
QCoro::Task<QList<CalendarEvent>> readLocalItemsInBackground()
{
    co_return co_await AppleCalendarService::eventsInBackground(mainwindow::fetchDays);
}

} // namespace

MainWindowModel::Services MainWindowModel::Services::standard()
{
    // Only now, reloadTimelines and readLocalItems are set here; the flags, calendars and
    // loadCache keep their member defaults.
    Services services;
    services.now = [] { return QDateTime::currentDateTimeUtc(); };
    services.reloadTimelines = [] { reloadAllTimelines(); };
    services.readLocalItems = readLocalItemsInBackground;
    return services;
}

MainWindowModel::MainWindowModel(QObject *parent) : MainWindowModel(Services::standard(), parent) {}

MainWindowModel::MainWindowModel(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_auth(new GoogleAuth(this))
{
    // Read once here; later changes come through the isSignedInChanged connection below.
    m_signedIn = m_auth->isSignedIn();
    // Signed in, a keyring answered: no second read.
    m_keyringMissing = !m_signedIn && GoogleToken::signInState() == GoogleToken::SignInState::NoKeyring;
    connect(m_auth, &GoogleAuth::isSignedInChanged, this, &MainWindowModel::setSignedIn);

    // Decoded already at the program's start; the calendars on this
    // computer and their chips come with the first showing of their items.
    const QList<CalendarEvent> cached = m_services.loadCache();
    // The first fill is synchronous and has no local items yet; the ticked local calendars stay
    // empty until the first showItems is applied.
    m_googleItems = cached;
    m_googleCalendars = vandrel::googleCalendars(cached);
    m_hiddenCalendars = AppleCalendarService::hiddenInWindowIDs();
    m_events = AppleCalendarService::mergeItems(cached, {}, m_hiddenCalendars);
    // Seeding the named fetch with the stored one keeps takeCache from announcing that same fetch
    // again in the status line.
    if (const std::optional<EventStore::StoredFetch> fetch = EventStore::storedFetch())
        m_namedFetch = fetch->began;

    // Both timers are single-shot, and each start() restarts them. Changes at 0, 100 and 250 ms
    // therefore lead to a single settle at 550 ms.
    for (QTimer *timer : {&m_localChangeQuiet, &m_selectionChangeQuiet}) {
        timer->setSingleShot(true);
        timer->setInterval(localChangeQuietMs);
    }
    // The returned task is kept in a local and not awaited, so the settle runs on its own after
    // the timeout.
    connect(&m_localChangeQuiet, &QTimer::timeout, this, [this] { QCoro::Task<> t = localCalendarsSettled(); });
    connect(&m_selectionChangeQuiet, &QTimer::timeout, this,
            [this] { QCoro::Task<> t = calendarSelectionSettled(); });

    NotificationHub &hub = NotificationHub::instance();
    connect(&hub, &NotificationHub::signedOut, this, &MainWindowModel::handleSignedOut);
    connect(&hub, &NotificationHub::eventsChanged, this, &MainWindowModel::startRefresh);
    // Whoever wrote the cache (another window, the tray, the widget, the
    // answers), every window shows it.
    if (m_services.followCache) {
        // Parented to the model, so the watch and its connection end with it.
        auto *cache = new EventStore::CacheWatch(this);
        connect(cache, &EventStore::CacheWatch::changed, this, [this] { QCoro::Task<> t = takeCache(); });
    }
    connect(&hub, &NotificationHub::appleCalendarSelectionChanged, this,
            &MainWindowModel::noteCalendarSelectionChanged);

    connect(&ViewModeNotifier::instance(), &ViewModeNotifier::changed, this, &MainWindowModel::viewModeChanged);
    if (m_services.watchLocalCalendars)
        watchLocalCalendars();

    // The local items join as soon as they are read; they are also the first
    // reference for telling a change of their folders.
    [](QPointer<MainWindowModel> self) -> QCoro::Task<> {
        const QList<CalendarEvent> local = co_await self->readLocalItems();
        // Checked after the await, because the window may have closed while the local calendars
        // were read.
        if (!self)
            co_return;
        // Set before the showing starts, so the first settle after a folder change compares
        // against these items.
        self->m_lastApple = local;
        QCoro::Task<> showing = self->showItems(std::nullopt, local);
        co_await showing;
    }(this);
}

MainWindowModel::~MainWindowModel() = default;

QList<CalendarEvent> MainWindowModel::upcomingEvents() const
{
    const QDateTime at = now();
    const QTimeZone zone = systemZone();
    const QDate today = at.toTimeZone(zone).date();
    // Every view asks after each change, and sorting is the costly part. The
    // kept copy of the items holds their storage, so any change to them
    // moves them elsewhere and is seen here.
    Upcoming &kept = m_upcoming;
    // The cache is keyed on the storage pointer and size of m_events and on the day and zone.
    // Passing midnight or changing the system zone therefore re-sorts even when the items are
    // unchanged.
    if (kept.source.constData() != m_events.constData() || kept.source.size() != m_events.size()
        || kept.today != today || kept.zone != zone)
        kept = {m_events, today, zone, vandrel::upcomingEvents(m_events, at)};
    return kept.items;
}

// --- what the views ask for ---

void MainWindowModel::setStatus(const QString &status)
{
    // Equal text emits nothing, so views are not redrawn for a repeated status.
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged(status);
}

void MainWindowModel::setSelectedID(const std::optional<QString> &id)
{
    // Unlike the status setters, this emits even when the id is unchanged.
    m_selectedID = id;
    Q_EMIT selectionChanged();
}

void MainWindowModel::setDetailEvent(const std::optional<CalendarEvent> &event)
{
    m_detailEvent = event;
    Q_EMIT presentationChanged();
}

void MainWindowModel::setShowAbout(bool shown)
{
    m_showAbout = shown;
    Q_EMIT presentationChanged();
}

void MainWindowModel::setNewItem(const std::optional<NewItemRequest> &request)
{
    m_newItem = request;
    Q_EMIT presentationChanged();
}

void MainWindowModel::requestNewItem()
{
    // Each request gets a new UUID and the current instant, even when one is already open.
    setNewItem(NewItemRequest{QUuid::createUuid(), now()});
}

void MainWindowModel::setEditingEvent(const std::optional<CalendarEvent> &event)
{
    m_editingEvent = event;
    Q_EMIT presentationChanged();
}

void MainWindowModel::setDeletingEvent(const std::optional<CalendarEvent> &event)
{
    m_deletingEvent = event;
    Q_EMIT presentationChanged();
}

void MainWindowModel::setViewMode(TimetableViewMode mode)
{
    // Nothing is emitted here; viewModeChanged reaches this model through the ViewModeNotifier
    // connection made in the constructor.
    saveViewMode(mode); // every window hears of it
}

void MainWindowModel::setSignedIn(bool signedIn)
{
    if (m_signedIn == signedIn)
        return;
    m_signedIn = signedIn;
    Q_EMIT signedInChanged(signedIn);
}

void MainWindowModel::setKeyringMissing(bool missing)
{
    if (m_keyringMissing == missing)
        return;
    m_keyringMissing = missing;
    Q_EMIT signedOutMessageChanged();
}

void MainWindowModel::readSignIn()
{
    // One keychain read feeds both flags, and keyringMissing is updated before the signed-in
    // state.
    const GoogleToken::SignInState state = GoogleToken::signInState();
    setKeyringMissing(state == GoogleToken::SignInState::NoKeyring);
    setSignedIn(state == GoogleToken::SignInState::SignedIn);
}

void MainWindowModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged(busy);
}

void MainWindowModel::setSigningIn(bool signingIn)
{
    if (m_signingIn == signingIn)
        return;
    m_signingIn = signingIn;
    Q_EMIT signingInChanged(signingIn);
}

// --- the cycle ---

QCoro::Task<QList<CalendarEvent>> MainWindowModel::readLocalItems()
{
    const QPointer<MainWindowModel> self(this);
    // Reads are numbered in start order. If read 1 starts, then read 2 starts and ends first
    // (applied = 2), read 1 ends later with 1 < 2 and returns read 2's items instead of its own.
    const quint64 read = ++m_localReadsStarted;
    QList<CalendarEvent> items = co_await m_services.readLocalItems();
    if (!self)
        co_return items;
    // A read that began before one already taken is older than it.
    if (read < m_localReadApplied)
        co_return m_localItems;
    m_localReadApplied = read;
    m_localItems = items;
    co_return items;
}

QCoro::Task<> MainWindowModel::takeCache()
{
    const QPointer<MainWindowModel> self(this);
    // The record first: a fetch stored after it is told again, so the items
    // read next are never older than the fetch named.
    const std::optional<EventStore::StoredFetch> fetch = EventStore::storedFetch();
    QCoro::Task<> showing = showItems(std::nullopt, m_localItems, true);
    co_await showing;
    // When the cache's fetch is the one already named, the status line is left as it is.
    if (!self || !fetch || fetch->began == m_namedFetch)
        co_return;
    m_namedFetch = fetch->began;
    // Uses the fetch's write time and the count of the Google items now shown.
    setStatus(mainwindow::updatedStatus(fetch->written, m_googleItems.size()));
}

QCoro::Task<> MainWindowModel::showItems(std::optional<QList<CalendarEvent>> googleItems,
                                         QList<CalendarEvent> localItems, bool onlyNew)
{
    const QPointer<MainWindowModel> self(this);
    // Everything the background lambda needs is copied here on the GUI thread, so the lambda never
    // touches members while it runs elsewhere.
    const quint64 number = ++m_showsStarted;
    const quint64 epoch = m_signOutEpoch;
    const AppleCalendarService::ImportSettings settings = AppleCalendarService::ImportSettings::read();
    const LocalItemsRecall calendars = m_services.calendars->recall(settings);
    const std::function<QList<CalendarEvent>()> loadCache = m_services.loadCache;
    // Snapshot of the Google items shown at the start, used by onlyNew to skip a cache that
    // matches them.
    const QList<CalendarEvent> shownGoogle = m_googleItems;
    const QDateTime now = m_services.now();
    QFuture<std::optional<ShownItems>> preparing = prepareInBackground(
        [googleItems, localItems, onlyNew, settings, calendars, loadCache, shownGoogle, now]() -> std::optional<ShownItems> {
            const QList<CalendarEvent> google = googleItems ? *googleItems : loadCache();
            if (onlyNew && google == shownGoogle)
                return std::nullopt;
            return prepareShownItems(google, localItems, settings, calendars, now);
        });
    // Incremented only after preparing has started and decremented only while the model still
    // exists; isPreparing reads this count.
    ++m_showsPreparing;
    const std::optional<ShownItems> shown = co_await preparing;
    if (!self)
        co_return;
    --m_showsPreparing;
    // Older than what is shown: a later one, or a sign-out.
    if (!shown || epoch != m_signOutEpoch || number < m_showApplied)
        co_return;
    m_showApplied = number;
    m_googleItems = shown->googleItems;
    m_googleCalendars = shown->googleCalendars;
    m_tickedCalendars = shown->tickedCalendars;
    m_hiddenCalendars = shown->hiddenCalendars;
    m_events = shown->events;
    // The prepared upcoming list is stored against m_events' own storage, so the next
    // upcomingEvents call reuses it without sorting.
    m_upcoming = {m_events, shown->today, shown->zone, shown->upcoming};
    Q_EMIT chipsChanged();
    Q_EMIT eventsChanged();
}

QCoro::Task<> MainWindowModel::reloadFromCache()
{
    const QPointer<MainWindowModel> self(this);
    const QList<CalendarEvent> local = co_await readLocalItems();
    if (!self)
        co_return;
    // The cache is read after the wait, so that what is shown last is the newest.
    QCoro::Task<> showing = showItems(std::nullopt, local);
    co_await showing;
}

void MainWindowModel::startRefresh()
{
    QCoro::Task<> detached = refresh();
}

QCoro::Task<> MainWindowModel::refresh()
{
    const QPointer<MainWindowModel> self(this);
    const quint64 epoch = m_signOutEpoch;
    setBusy(true);
    Q_EMIT refreshStarted();

    CalendarService::WindowFetch fetched;
    std::exception_ptr failure;
    // The failure is kept and handled only after the self and epoch checks, so a window closed or
    // signed out during the fetch never reports it.
    try {
        fetched = co_await CalendarService::fetchWindow(mainwindow::fetchDays);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Every await below is followed by this same pair of checks. After a sign-out, only the busy
    // flag is cleared and the result is dropped.
    if (epoch != m_signOutEpoch) {
        setBusy(false);
        co_return;
    }
    if (failure) {
        handleRefreshFailure(failure);
        setBusy(false);
        co_return;
    }

    // The local items are read after the fetch, so they are at least as new as the Google items.
    const QList<CalendarEvent> local = co_await readLocalItems();
    if (!self)
        co_return;
    if (epoch != m_signOutEpoch) {
        setBusy(false);
        co_return;
    }
    // Copied before fetched is moved into storeFetch.
    const QDateTime began = fetched.began;
    const EventStore::FetchSave saved = co_await CalendarSync::storeFetch(std::move(fetched));
    if (!self)
        co_return;
    if (epoch != m_signOutEpoch) {
        setBusy(false);
        co_return;
    }
    // A later fetch or a change has been stored since this one began: what
    // it read is older than the cache, which the window shows instead.
    if (saved.outcome == EventStore::FetchSaveOutcome::Superseded) {
        QCoro::Task<> taking = takeCache();
        co_await taking;
        // Busy is cleared only if the model outlived the takeCache.
        if (self)
            setBusy(false);
        co_return;
    }
    // The stored items are shown directly instead of reloading the cache file.
    QCoro::Task<> showing = showItems(saved.items, local);
    co_await showing;
    if (!self)
        co_return;
    if (epoch != m_signOutEpoch) {
        setBusy(false);
        co_return;
    }
    // Items shown but not stored are never reported as done.
    const bool stored = saved.outcome == EventStore::FetchSaveOutcome::Saved;
    if (stored)
        m_namedFetch = began;
    setStatus(stored ? mainwindow::updatedStatus(now(), saved.items.size()) : mainwindow::cacheNotSavedStatus);
    setBusy(false);
}

void MainWindowModel::handleRefreshFailure(const std::exception_ptr &failure)
{
    try {
        // Rethrowing lets the handlers choose by exception type.
        std::rethrow_exception(failure);
    } catch (const AuthError &error) {
        if (error.kind() == AuthError::Kind::KeychainLocked) {
            // No keyring answers any more: the signed-out page says so.
            if (error.isNoKeyring()) {
                // Updates keyringMissing and the signed-in flag; the status is cleared because the
                // signed-out page shows the cause.
                readSignIn();
                setStatus(QString());
                return;
            }
            setStatus(mainwindow::keychainLockedStatus);
            return;
        }
        if (error.kind() == AuthError::Kind::NotSignedIn) {
            // Signed out on this computer only; the cache stays for now.
            ++m_signOutEpoch;
            try {
                m_auth->signOut(false);
            } catch (const std::exception &signOutFailure) {
                // A failed sign-out is only logged; the sign-in state is still re-read and the
                // expiry is reported.
                qWarning().noquote() << QStringLiteral("Sign-out failed: ") + describe(signOutFailure);
            }
            readSignIn();
            setStatus(mainwindow::signInExpiredStatus);
            return;
        }
        // Other auth errors are logged and fall through to the generic user message.
        qWarning().noquote() << QStringLiteral("Refresh failed: ") + error.describe();
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("Refresh failed: ") + describe(error);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("Refresh failed: unknown error");
    }
    // Reached by every branch that did not return, including the unknown exception.
    setStatus(userMessage(failure));
}

void MainWindowModel::firstAppearance()
{
    if (m_signedIn)
        startRefresh();
}

QCoro::Task<> MainWindowModel::activated()
{
    // The sign-in is re-read first, so the decision to refresh uses the current keychain state.
    readSignIn();
    if (m_signedIn && EventStore::isCacheStale(EventStore::modificationDate(), now()))
        startRefresh();
    co_await reloadFromCache();
}

void MainWindowModel::handleSignedOut(bool everywhere)
{
    // The epoch bump makes any refresh or showing still running drop its result.
    ++m_signOutEpoch;
    readSignIn();
    m_signedOutEverywhere = everywhere;
    // The cache is emptied by the application, once however many windows are open.
    m_googleItems.clear();
    // The ticked and hidden calendar sets and the latest local items are kept; the shown items are
    // emptied until the next showing.
    m_events.clear();
    m_googleCalendars.clear();
    Q_EMIT eventsChanged();
    Q_EMIT chipsChanged();
    m_detailEvent.reset();
    Q_EMIT presentationChanged();
    m_selectedID.reset();
    Q_EMIT selectionChanged();
    setStatus(QString());
    // Stays true until signInAndRefresh succeeds.
    m_justSignedOut = true;
    Q_EMIT signedOutMessageChanged();
}

QCoro::Task<> MainWindowModel::openDeepLink(QUrl link)
{
    const QPointer<MainWindowModel> self(this);
    co_await reloadFromCache();
    if (!self)
        co_return;
    // A link without an item id clears the selection.
    const std::optional<QString> id = eventIDFromDeepLink(link.toString(QUrl::FullyEncoded));
    setSelectedID(id);
    // In the list view only the selection changes. Elsewhere the detail is set to the matching
    // shown item, or cleared when none has that id.
    if (viewMode() != TimetableViewMode::List && id) {
        const auto found = std::find_if(m_events.cbegin(), m_events.cend(),
                                        [&](const CalendarEvent &item) { return item.id == *id; });
        setDetailEvent(found == m_events.cend() ? std::nullopt : std::optional<CalendarEvent>(*found));
    }
    // Emitted whether or not the link named an item.
    Q_EMIT focusRequested();
}

QCoro::Task<> MainWindowModel::signInAndRefresh()
{
    const QPointer<MainWindowModel> self(this);
    // Both flags are set before the browser flow and cleared on either outcome.
    setBusy(true);
    setSigningIn(true);
    std::exception_ptr failure;
    try {
        co_await m_auth->signIn();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setSigningIn(false);
    if (failure) {
        readSignIn(); // a keyring that stopped answering shows on the page
        setBusy(false);
        // Silent failures are not logged, but their status is still set.
        if (!mainwindow::isSilentSignInFailure(failure)) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception &error) {
                qWarning().noquote() << QStringLiteral("Sign-in failed: ") + describe(error);
            } catch (...) {
                qWarning().noquote() << QStringLiteral("Sign-in failed: unknown error");
            }
        }
        setStatus(mainwindow::signInFailureStatus(failure));
        co_return;
    }
    m_justSignedOut = false;
    // Set directly instead of through setKeyringMissing; the single signal below covers both
    // flags.
    m_keyringMissing = false; // it has just kept the token
    Q_EMIT signedOutMessageChanged();
    // Busy is cleared here and set again by refresh, which clears it at its end.
    setBusy(false);
    co_await refresh();
    if (!self)
        co_return;
    // Reached only when the model outlived the refresh.
    m_services.reloadTimelines();
}

void MainWindowModel::cancelSignIn()
{
    m_auth->cancelSignIn();
}

QCoro::Task<> MainWindowModel::toggleCalendar(Chip chip, bool wasShown)
{
    // Applied to the stored set, so that another window's choice survives.
    AppleCalendarService::saveHiddenInWindowIDs(
        mainwindow::toggledHiddenSet(AppleCalendarService::hiddenInWindowIDs(), chip.id, wasShown));
    m_hiddenCalendars = mainwindow::toggledHiddenSet(m_hiddenCalendars, chip.id, wasShown);
    Q_EMIT chipsChanged();
    co_await reloadFromCache();
}

// --- calendars on this computer ---

void MainWindowModel::watchLocalCalendars()
{
    const QString root = AppleCalendarService::calendarRoot();
    // The same root with a live watcher needs nothing.
    if (m_watcher && root == m_watchedRoot)
        return;
    if (m_watcher)
        disconnect(m_watcher.get(), nullptr, this, nullptr);
    m_watchedRoot = root;
    m_watcher = platform::LocalCalendarWatcher::shared(root);
    connect(m_watcher.get(), &platform::LocalCalendarWatcher::changed, this,
            &MainWindowModel::noteLocalCalendarsChanged);
}

void MainWindowModel::noteLocalCalendarsChanged()
{
    m_localChangeQuiet.start();
}

void MainWindowModel::noteCalendarSelectionChanged()
{
    m_selectionChangeQuiet.start();
}

QCoro::Task<> MainWindowModel::localCalendarsSettled()
{
    const QPointer<MainWindowModel> self(this);
    co_await reloadFromCache();
    if (!self)
        co_return;
    // The widget is asked to reload only when the local items really changed and widgets show
    // local calendars.
    if (m_localItems == m_lastApple)
        co_return;
    m_lastApple = m_localItems;
    if (AppleCalendarService::showInWidgets())
        m_services.reloadTimelines();
}

QCoro::Task<> MainWindowModel::calendarSelectionSettled()
{
    const QPointer<MainWindowModel> self(this);
    // Re-watched first, so a folder changed in Settings is followed before the reload.
    if (m_services.watchLocalCalendars)
        watchLocalCalendars(); // the folder may have been changed in Settings
    co_await reloadFromCache();
    if (!self)
        co_return;
    // Becomes the new baseline without a widget reload, so a change of selection alone never
    // triggers reloadTimelines here.
    m_lastApple = m_localItems;
}

} // namespace vandrel
