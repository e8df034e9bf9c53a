/*
 * Tracks access to the local calendar folder and lists its calendars, grouped by account. reload()
 * reads the stored access answer and the folder root. When access is granted and no listing is
 * running, it starts one that builds the groups on a background thread. take() keeps the result
 * only if no later listing or reset has bumped m_listings. Folder changes during a listing set
 * m_listAgain, so one more listing follows it. announce() emits changed() only when what is shown
 * differs from what was last announced.
 */
#include "Vandrel/menubar/settings/AppleCalendarAccess.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/local/CalendarColour.h"
#include "Vandrel/data/local/PreparationThread.h"
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TimelineReload.h"
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/menubar/settings/SettingsFlags.h"

#include <QCoroFuture>

#include <algorithm>

namespace vandrel::settings {

namespace {

// The group id and name for calendars that have no account.
const QString otherId = QStringLiteral("other");
const QString otherName = QStringLiteral("Other");

} // namespace

// Holds the lowercased names of cached calendars that are not local, plus the signed-in e-mail.
// isFromGoogle compares against these case-insensitively.
QSet<QString> googleNames(const QList<CalendarEvent> &cached, const std::optional<QString> &email)
{
    QSet<QString> names;
    for (const CalendarEvent &item : cached) {
        if (!item.isFromLocalCalendar() && item.calendarName)
            names.insert(item.calendarName->toLower());
    }
    if (email)
        names.insert(email->toLower());
    return names;
}

// A group counts as Google-backed when its name contains "google" or "gmail", matches a known
// name, or any of its calendar titles does. Example: account "Work" holding a calendar titled with
// the signed-in e-mail is from Google.
bool isFromGoogle(const QString &name, const QStringList &titles, const QSet<QString> &names)
{
    const QString lower = name.toLower();
    if (lower.contains(QLatin1String("google")) || lower.contains(QLatin1String("gmail")) || names.contains(lower))
        return true;
    return std::any_of(titles.begin(), titles.end(),
                       [&names](const QString &title) { return names.contains(title.toLower()); });
}

QList<AppleCalendarAccess::SourceGroup> buildGroups(const QList<platform::LocalCalendar> &calendars,
                                                    const QSet<QString> &names)
{
    QList<AppleCalendarAccess::SourceGroup> groups;
    QList<QList<platform::LocalCalendar>> members;
    for (const platform::LocalCalendar &calendar : calendars) {
        // Groups are kept in first-seen order, and members is a parallel list whose entries share
        // their group's index.
        const QString id = calendar.account.isEmpty() ? otherId : calendar.account;
        const auto found = std::find_if(groups.begin(), groups.end(),
                                        [&id](const AppleCalendarAccess::SourceGroup &g) { return g.id == id; });
        if (found == groups.end()) {
            groups.append({id, calendar.account.isEmpty() ? otherName : calendar.account, {}});
            members.append({calendar});
        } else {
            // The iterator distance is the index into the parallel members list.
            members[found - groups.begin()].append(calendar);
        }
    }

    const QCollator collator = AppleCalendarService::calendarNameCollator();
    for (qsizetype i = 0; i < groups.size(); ++i) {
        QStringList titles;
        for (const platform::LocalCalendar &calendar : members[i])
            titles.append(calendar.title);
        // The Google test runs once per group, and its result is copied to every item of that
        // group.
        const bool fromGoogle = isFromGoogle(groups[i].name, titles, names);
        for (const platform::LocalCalendar &calendar : members[i]) {
            const std::optional<QColor> colour = colourFromHex(calendarColourHex(calendar.colour));
            // A colour that fails to parse becomes an invalid QColor.
            groups[i].items.append({calendar.id, calendar.title, colour.value_or(QColor()), fromGoogle});
        }
        // A stable sort, so titles that collate equal keep their listing order.
        std::stable_sort(groups[i].items.begin(), groups[i].items.end(),
                         [&collator](const AppleCalendarAccess::Item &a, const AppleCalendarAccess::Item &b) {
                             return collator.compare(a.title, b.title) < 0;
                         });
    }

    const auto fromGoogle = [](const AppleCalendarAccess::SourceGroup &g) {
        // Each group is created holding a calendar, so first() exists; its flag stands for the
        // whole group.
        return !g.items.isEmpty() && g.items.first().fromGoogle;
    };
    // Groups not from Google come first, then Google ones, each set ordered by collated name.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const AppleCalendarAccess::SourceGroup &a, const AppleCalendarAccess::SourceGroup &b) {
                         if (fromGoogle(a) != fromGoogle(b))
                             return !fromGoogle(a);
                         return collator.compare(a.name, b.name) < 0;
                     });
    return groups;
}

AppleCalendarAccess::AppleCalendarAccess(Sources sources, QObject *parent)
    : QObject(parent), m_sources(std::move(sources)), m_selected(AppleCalendarService::selectedIDs())
{
    connect(m_sources.calendars.get(), &LocalItemsMemo::changed, this, &AppleCalendarAccess::folderChanged);
    reload();
}

AppleCalendarAccess::~AppleCalendarAccess() = default;

void AppleCalendarAccess::reload()
{
    m_status = AppleCalendarService::access();
    const QString root = AppleCalendarService::calendarRoot();
    if (root != m_root) {
        // Another folder's calendars are not this one's.
        m_groups.clear();
        // Clearing m_listing lets a listing start for the new root even while the old one runs;
        // that start bumps m_listings, so the old result is discarded in take.
        m_listing = false;
    }
    m_root = root;
    if (m_status == Access::Granted) {
        if (!m_listing)
            startListing();
    } else {
        m_groups.clear();
        m_listing = false;
        ++m_listings; // what is under way is no longer wanted
    }
    announce();
}

void AppleCalendarAccess::folderChanged()
{
    // However many changes arrive during a listing, at most one more listing follows it.
    if (m_listing)
        m_listAgain = true;
    else
        reload();
}

void AppleCalendarAccess::startListing()
{
    m_listing = true;
    m_listAgain = false;
    // This number identifies the listing; take accepts only the newest one.
    const quint64 listing = ++m_listings;
    // The memo watches the root; its changes reach this model through it.
    const LocalItemsRecall recall = m_sources.calendars->recallCalendars(m_root);
    const QString root = m_root;
    // Values are copied into locals so that the background lambda captures copies and never
    // touches this object.
    const std::function<QList<CalendarEvent>()> cachedItems = m_sources.cachedItems;
    const std::optional<QString> email = GoogleToken::accountEmail();
    QFuture<QList<SourceGroup>> listed = prepareInBackground([recall, root, cachedItems, email] {
        return buildGroups(recall.calendars(root), googleNames(cachedItems(), email));
    });
    // The coroutine holds a QPointer, so a result that arrives after the model is destroyed is
    // dropped.
    [[maybe_unused]] const QCoro::Task<> taking = takeWhenListed(this, listing, std::move(listed));
}

QCoro::Task<> AppleCalendarAccess::takeWhenListed(QPointer<AppleCalendarAccess> self, quint64 listing,
                                                  QFuture<QList<SourceGroup>> listed)
{
    const QList<SourceGroup> groups = co_await listed;
    if (self)
        self->take(listing, groups);
}

void AppleCalendarAccess::take(quint64 listing, const QList<SourceGroup> &groups)
{
    // The answer or the folder changed since it began.
    if (listing != m_listings)
        return;
    m_listing = false;
    // Unchanged groups keep the ones shown, so that nothing is built again.
    if (groups != m_groups)
        m_groups = groups;
    // When the folder changed during the listing, the next listing starts before announce runs.
    if (m_listAgain)
        startListing();
    announce();
}

void AppleCalendarAccess::announce()
{
    // Against what was last announced: a listing may end within the step that began it.
    Shown now = shown();
    if (now == m_announced)
        return;
    m_announced = std::move(now);
    Q_EMIT changed();
}

void AppleCalendarAccess::requestAccess()
{
    // Without a prompt handler there is no way to ask, so nothing happens.
    if (!m_prompt)
        return;
    setAccessPromptShowing(true);
    const QPointer<AppleCalendarAccess> self(this);
    m_prompt(m_root, [self](std::optional<bool> allowed) {
        // The prompt flag is cleared even when the model has been destroyed in the meantime.
        setAccessPromptShowing(false);
        if (self)
            self->answered(allowed);
    });
}

void AppleCalendarAccess::answered(std::optional<bool> allowed)
{
    // nullopt means the prompt closed without an answer: nothing is saved and any earlier error
    // stays.
    if (!allowed)
        return;
    const Access answer = *allowed ? Access::Granted : Access::Denied;
    AppleCalendarService::saveAccess(answer);
    // Reading the answer back shows whether the save took; if it did not, the error line appears.
    if (AppleCalendarService::access() == answer)
        m_error.reset();
    else
        m_error = QStringLiteral("Vandrel could not keep your answer in its settings.");
    reload();
}

void AppleCalendarAccess::setSelected(const QSet<QString> &ids)
{
    AppleCalendarService::saveSelectedIDs(ids);
    // What is kept, which is not what was asked when it could not be saved.
    m_selected = AppleCalendarService::selectedIDs();
    Q_EMIT NotificationHub::instance().appleCalendarSelectionChanged();
    // Widget timelines reload only when widgets show local calendars.
    if (AppleCalendarService::showInWidgets())
        reloadAllTimelines();
    Q_EMIT selectedChanged();
}

void AppleCalendarAccess::setRoot(const QString &root)
{
    // The new root is stored in the shared settings first, so that reload reads it back and clears
    // the old folder's groups.
    setShared(SharedKey::localCalendarRoot, root);
    reload();
}

} // namespace vandrel::settings
