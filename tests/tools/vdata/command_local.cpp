/*
 * Registers two commands that read the calendars on this computer through AppleCalendarService.
 * local-events lists the items imported for the current time, sorted in the standard order.
 * local-calendars lists every calendar folder under the calendar root with its name and colour.
 * The access answer and the ticked calendars can be overridden on the command line for one run.
 */
#include "Command.h"

#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/local/CalendarColour.h"

#include <QDateTime>

namespace {

namespace Service = vandrel::AppleCalendarService;

// The items of the calendars on this computer for the merge window, in the
// standard order: "id start end title", or "0 items". --grant and --tick
// stand in for the stored answer and ticks for this run only.
int localEvents(const QStringList &args)
{
    bool grant = false;
    QSet<QString> ticked;
    bool tickGiven = false;
    // The words are parsed by hand rather than through parseOptions, because --tick takes every
    // following word up to the next "--" word, e.g. "--tick a b --grant" ticks a and b.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--grant")) {
            grant = true;
        } else if (args[i] == QLatin1String("--tick")) {
            tickGiven = true;
            // --tick needs at least one id. A bare --tick at the end, or one directly before
            // another option, is bad input.
            if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
                return vdata::badInput(QStringLiteral("--tick needs a calendar id"));
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                ticked.insert(args[++i]);
        } else {
            return vdata::badInput(QStringLiteral("unknown argument: ") + args[i]);
        }
    }
    Service::ImportSettings settings;
    // --grant can only add access; without it, the stored answer decides.
    settings.hasFullAccess = grant || Service::access() == Service::Access::Granted;
    // Any --tick replaces the stored selection entirely. Ids from repeated --tick words all go
    // into one set.
    settings.tickedIDs = tickGiven ? ticked : Service::selectedIDs();
    settings.root = Service::calendarRoot();

    QList<vandrel::CalendarEvent> items = Service::events(124, settings, QDateTime::currentDateTime());
    // An empty result prints "0 items", so the output is never blank.
    if (items.isEmpty()) {
        vdata::printLine(QStringLiteral("0 items"));
        return vdata::Ok;
    }
    vandrel::sortStandard(items);
    for (const vandrel::CalendarEvent &item : std::as_const(items)) {
        vdata::printLine(QStringList{item.id, vandrel::formatInternetDateTime(item.start),
                                     vandrel::formatInternetDateTime(item.end), item.title}
                             .join(QLatin1Char(' ')));
    }
    return vdata::Ok;
}

// Every calendar under the root, ticked or not: "id | name | colour".
int localCalendars(const QStringList &args)
{
    if (!args.isEmpty())
        return vdata::badInput(QStringLiteral("local-calendars takes no arguments"));
    const QList<platform::LocalCalendar> calendars =
        platform::LocalCalendarFolder(Service::calendarRoot()).calendars();
    for (const platform::LocalCalendar &calendar : calendars) {
        // A calendar colour with no hex form prints as "-".
        const QString colour = vandrel::calendarColourHex(calendar.colour).value_or(QStringLiteral("-"));
        vdata::printLine(QStringList{calendar.id, Service::calendarName(calendar), colour}.join(
            QStringLiteral(" | ")));
    }
    return vdata::Ok;
}

const vdata::Registration eventsCommand({"local-events", "[--grant] [--tick ID ...]", localEvents});
const vdata::Registration calendarsCommand({"local-calendars", "", localCalendars});

} // namespace
