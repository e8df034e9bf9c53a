// vdata editor-new | repeat-rule | local-time: the editor's opening values,
// its repetition rule and wall-clock times searched forward, in the system zone.
#include "Command.h"
#include "Options.h"

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/editing/EditorState.h"

namespace {

using vandrel::EditorState;

QString dayText(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Converts to the given zone before formatting, so the clock shows that zone's wall time rather
// than UTC.
QString clockText(const QDateTime &instant, const QTimeZone &zone)
{
    return instant.toTimeZone(zone).toString(QStringLiteral("HH:mm"));
}

// Prints the values a new-item editor opens with: the day, start, end and repeat-until date.
int editorNew(const QStringList &args)
{
    const vdata::Options options = vdata::parseOptions(args, {"--now", "--day"}, {});
    if (!options.error.isEmpty() || !options.positional.isEmpty())
        return vdata::badInput(options.error.isEmpty() ? QStringLiteral("unexpected ") + options.positional.first()
                                                       : options.error);
    const QTimeZone zone = vandrel::systemZone();
    // now stays in UTC unless --now gives a wall time. That wall time is read as a time in the
    // system zone, with seconds set to zero.
    QDateTime now = QDateTime::currentDateTimeUtc();
    if (options.has("--now")) {
        const QDateTime wall = QDateTime::fromString(options.value("--now"), QStringLiteral("yyyy-MM-ddTHH:mm"));
        if (!wall.isValid())
            return vdata::badInput(QStringLiteral("--now wants yyyy-MM-ddTHH:mm"));
        now = vandrel::atLocalTime(wall.date(), wall.time().hour(), wall.time().minute(), 0, zone);
    }
    // The day defaults to now's date in the system zone, not in UTC. Near midnight the two can
    // differ, e.g. 23:30 UTC is already the next day in a zone ahead of UTC.
    QDate day = now.toTimeZone(zone).date();
    if (options.has("--day")) {
        const auto given = vdata::parseDay(options.value("--day"));
        if (!given)
            return vdata::badInput(QStringLiteral("--day wants yyyy-MM-dd"));
        day = *given;
    }
    const auto state = EditorState::forCreate(day, now, zone, vandrel::EventStore::load());
    vdata::printLine(QStringLiteral("day %1 start %2 end %3 until %4")
                         .arg(dayText(state->day()), clockText(state->startTime(), zone),
                              clockText(state->endTime(), zone), dayText(state->repeatUntil())));
    return vdata::Ok;
}

int repeatRule(const QStringList &args)
{
    const vdata::Options options = vdata::parseOptions(args, {"--day", "--days", "--until", "--every"}, {"--all-day"});
    if (!options.error.isEmpty())
        return vdata::badInput(options.error);
    if (!options.positional.isEmpty())
        return vdata::badInput(QStringLiteral("unexpected ") + options.positional.first());
    // An absent option's value is an empty string, which parseDay rejects. So a missing --day or
    // --until ends in the same error as a malformed one.
    const auto day = vdata::parseDay(options.value("--day"));
    const auto until = vdata::parseDay(options.value("--until"));
    // An absent --days parses to the empty set, which the isEmpty check below rejects together
    // with an unknown code.
    const auto days = vdata::parseWeekdays(options.value("--days"));
    if (!day || !until)
        return vdata::badInput(QStringLiteral("give --day and --until as yyyy-MM-dd"));
    if (!days || days->isEmpty())
        return vdata::badInput(QStringLiteral("--days wants weekday codes such as MO,WE"));
    const QString every = options.has("--every") ? options.value("--every") : QStringLiteral("1");
    // Only the texts 1 and 2 are accepted; they select the weekly and biweekly rules.
    if (every != u"1" && every != u"2")
        return vdata::badInput(QStringLiteral("--every is 1 or 2"));

    const QTimeZone zone = vandrel::systemZone();
    // Opened at noon of the day itself, so that the day stays as given.
    const auto state = EditorState::forCreate(*day, vandrel::atLocalTime(*day, 12, 0, 0, zone), zone, {});
    // The rule, days, until date and all-day switch go through the editor's setters before the
    // first occurrence and the rule text are read back. No cached events were passed in, so only
    // these options shape the result.
    state->setRepeatRule(every == u"2" ? vandrel::RepeatRule::biweekly : vandrel::RepeatRule::weekly);
    state->setRepeatDays(*days);
    state->setRepeatUntil(*until);
    state->setAllDay(options.flags.contains("--all-day"));
    vdata::printLine(QStringLiteral("first ") + dayText(state->firstOccurrenceDay()));
    vdata::printLine(state->recurrenceRule());
    return vdata::Ok;
}

// Reads a wall-clock day and time as a time in the system zone and prints the resulting instant.
int localTime(const QStringList &args)
{
    if (args.size() != 2)
        return vdata::badInput(QStringLiteral("local-time takes a day and a time"));
    const auto day = vdata::parseDay(args[0]);
    const auto time = vdata::parseClock(args[1]);
    if (!day || !time)
        return vdata::badInput(QStringLiteral("local-time wants yyyy-MM-dd HH:mm"));
    const QTimeZone zone = vandrel::systemZone();
    const QDateTime instant = vandrel::atLocalTime(*day, time->hour(), time->minute(), 0, zone);
    // The instant is printed with the zone's offset at that moment, so the ISO text carries the
    // local offset in force on that day rather than a fixed one.
    vdata::printLine(instant.toOffsetFromUtc(zone.offsetFromUtc(instant)).toString(Qt::ISODate));
    return vdata::Ok;
}

const vdata::Registration editorNewCommand({"editor-new", "[--now yyyy-MM-ddTHH:mm] [--day D]", editorNew});
const vdata::Registration repeatRuleCommand(
    {"repeat-rule", "--day D --days MO,WE --until D [--every 2] [--all-day]", repeatRule});
const vdata::Registration localTimeCommand({"local-time", "D HH:mm", localTime});

} // namespace
