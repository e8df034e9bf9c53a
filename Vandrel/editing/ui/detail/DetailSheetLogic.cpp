/*
 * Computes the detail sheet's texts, link and button states from an item and the granted Google
 * scopes, with no widgets involved. whenText formats the item's time, and googleLink checks the
 * item's web link and adds the account to it. detailActions combines canToggleDone, canConvert and
 * the scope answers into a DetailActions value that the dialog paints.
 */
#include "Vandrel/editing/ui/detail/DetailSheetLogic.h"

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/texts/DisplayHelpers.h"

#include <QDate>
#include <QTimeZone>
#include <QUrlQuery>

namespace vandrel::detail {

namespace {

QDate localDay(const QDateTime &instant)
{
    return instant.toTimeZone(systemZone()).date();
}

bool refused(const std::optional<bool> &granted)
{
    // Only an explicit false counts as refused; an absent answer is treated as granted.
    return granted.has_value() && !*granted;
}

bool hostInGoogleDomain(const QString &host)
{
    const QString domain = QString::fromLatin1(googleWebDomain);
    const QString lower = host.toLower();
    // Matches the domain itself, or a host ending in a dot followed by the domain. A subdomain
    // passes, but a host that only ends in the same letters without the dot does not.
    return lower == domain || lower.endsWith(QLatin1Char('.') + domain);
}

DetailButton button(bool shown, bool enabled, const char *label, const char *symbol)
{
    // A hidden button is never enabled.
    return {shown, shown && enabled, QString::fromUtf8(label), QString::fromLatin1(symbol)};
}

} // namespace

QString whenText(const CalendarEvent &item)
{
    const QString day = weekdayMonthDay(localDay(item.start));
    // Google Tasks show only a due time, never an end time.
    if (item.isGoogleTask())
        return item.isAllDay ? QStringLiteral("Due ") + day
                             : QStringLiteral("Due ") + day + QStringLiteral(" at ") + shortTime(item.start);
    if (item.isAllDay)
        return day + QStringLiteral(" · All day");
    return day + QStringLiteral(" · ") + shortTime(item.start) + QStringLiteral(" – ") + shortTime(item.end);
}

std::optional<QUrl> googleLink(const CalendarEvent &item, const std::optional<QString> &accountEmail)
{
    if (!item.htmlLink)
        return std::nullopt;
    QUrl url(*item.htmlLink, QUrl::StrictMode);
    // A link that fails strict parsing, or has no scheme, gives no link at all.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    const QString email = accountEmail.value_or(QString());
    // The account is added only to https links on the Google web domain, only when an email is
    // known, and never over an authuser the link already names.
    if (!email.isEmpty() && url.scheme() == QLatin1String("https") && hostInGoogleDomain(url.host())) {
        QUrlQuery query(url);
        if (!query.hasQueryItem(QStringLiteral("authuser"))) {
            // The email is percent-encoded except for '@' and then added as the query value.
            query.addQueryItem(QStringLiteral("authuser"), QString::fromUtf8(QUrl::toPercentEncoding(email, "@")));
            url.setQuery(query);
        }
    }
    return url;
}

bool canToggleDone(const CalendarEvent &item)
{
    // A Google Task must be actionable; any other item must be a task.
    return item.isGoogleTask() ? item.isActionableGoogleTask() : item.isTask();
}

bool canConvert(const CalendarEvent &item, const DetailScopes &scopes)
{
    return item.isActionableGoogleTask() && !refused(scopes.calendarEvents)
        && !refused(scopes.tasks);
}

DetailActions detailActions(const CalendarEvent &item, const std::optional<QUrl> &link, const DetailScopes &scopes,
                            bool working)
{
    DetailActions actions;
    const bool own = item.isOwn();
    const bool toggle = canToggleDone(item);
    const bool convert = canConvert(item, scopes);
    // With no link and nothing to toggle, edit or convert, the returned value has every button
    // hidden and no hints.
    actions.present = link.has_value() || toggle || own || convert;
    if (!actions.present)
        return actions;

    const char *openLabel = item.isFromLocalCalendar() ? "Open in Calendar"
        : item.isGoogleTask()                          ? "Open in Google Tasks"
                                                       : "Open in Google Calendar";
    actions.open = button(link.has_value(), true, openLabel, "arrow.up.forward.app");
    const bool eventsRefused = refused(scopes.calendarEvents);
    // Edit and Delete show for the student's own items, and are enabled only while no change runs
    // and the calendar scope isn't refused.
    actions.edit = button(own, !working && !eventsRefused, "Edit", "pencil");
    actions.remove = button(own, !working && !eventsRefused, "Delete", "trash");
    actions.convert = button(convert, !working, "Convert to Coursework", "calendar.badge.plus");

    const bool task = item.isGoogleTask();
    // Toggling a Google Task depends on the tasks scope; toggling anything else depends on the
    // calendar scope.
    const bool toggleRefused = task ? refused(scopes.tasks) : eventsRefused;
    const bool closed = item.isCompleted();
    actions.toggleDone = button(toggle, !working && !toggleRefused, closed ? "Reopen Task" : "Close Task",
                                closed ? "arrow.uturn.backward.circle" : "checkmark.circle");
    // While a change runs, the toggle's place shows progress instead of the button.
    actions.toggleShowsProgress = toggle && working;

    if (convert)
        actions.convertHint = QStringLiteral(
            "This is a Google Task, so it can't be edited here. Convert it to coursework to edit it.");
    if (own && eventsRefused)
        actions.changeHint = QStringLiteral("To change or delete items from here, sign out of Google in the app and "
                                            "sign in again, allowing changes to your calendar.");
    if (toggle && toggleRefused)
        actions.toggleHint = QStringLiteral("To close or reopen tasks from here, sign out of Google in the app and "
                                            "sign in again, allowing changes to your ")
            + (task ? QStringLiteral("tasks") : QStringLiteral("calendar")) + QStringLiteral(".");
    return actions;
}

} // namespace vandrel::detail
