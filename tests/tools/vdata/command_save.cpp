// vdata new-item | edit-item | convert-task: the editor's save and the
// conversion of a cached Google Task, with the stored refresh token. Form
// fields go through the editor's setters, so its reactions apply.
#include "Command.h"
#include "Options.h"

#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/editing/EditorSave.h"
#include "Vandrel/editing/EditorState.h"
#include "Vandrel/editing/TaskMover.h"

#include <QCoroTask>

namespace {

using vandrel::EditorState;

// Value options and switches shared by new-item and edit-item, so both commands accept the same
// form fields.
const QStringList formValues{"--title", "--course", "--kind", "--day", "--start", "--end", "--location",
                             "--notes", "--colour", "--repeat", "--days", "--until"};
const QStringList formFlags{"--coursework", "--event", "--all-day", "--timed"};

// Applies the options in the order of the form; an error text for bad input.
QString applyForm(EditorState &state, const vdata::Options &options)
{
    // Setters run in the form's order, so later fields meet the editor already changed by earlier
    // ones. When both switches are given, --event wins because its setter runs second, and --timed
    // likewise wins over --all-day. The first bad value returns its error text, leaving the
    // setters that ran before it applied.
    if (options.flags.contains("--coursework"))
        state.setIsCoursework(true);
    if (options.flags.contains("--event"))
        state.setIsCoursework(false);
    if (options.has("--course"))
        state.setCourse(options.value("--course"));
    if (options.has("--kind")) {
        const auto kind = vandrel::courseworkKindFromRaw(options.value("--kind"));
        if (!kind)
            return QStringLiteral("unknown kind ") + options.value("--kind");
        state.setKind(*kind);
    }
    // When editing, the text becomes the whole title. For a new item it goes to the detail
    // instead.
    if (options.has("--title")) {
        if (state.isEditing())
            state.setTitle(options.value("--title"));
        else
            state.setDetail(options.value("--title"));
    }
    // The day is set before the times, so timeOnDay below places start and end on the new day.
    if (options.has("--day")) {
        const auto day = vdata::parseDay(options.value("--day"));
        if (!day)
            return QStringLiteral("--day wants yyyy-MM-dd");
        state.setDay(*day);
    }
    if (options.flags.contains("--all-day"))
        state.setAllDay(true);
    if (options.flags.contains("--timed"))
        state.setAllDay(false);
    for (const char *name : {"--start", "--end"}) {
        if (!options.has(name))
            continue;
        const auto time = vdata::parseClock(options.value(name));
        if (!time)
            return QString::fromLatin1(name) + QStringLiteral(" wants HH:mm");
        // Both times are built on the state's current day. --end is set after --start.
        const QDateTime at = state.timeOnDay(time->hour(), time->minute());
        QLatin1String(name) == QLatin1String("--start") ? state.setStartTime(at) : state.setEndTime(at);
    }
    if (options.has("--location"))
        state.setLocation(options.value("--location"));
    if (options.has("--notes"))
        state.setNotes(options.value("--notes"));
    if (options.has("--colour")) {
        const QString colour = options.value("--colour");
        // The word "calendar" clears the colour choice; any other text is stored as given.
        state.setColourChoice(colour == u"calendar" ? std::optional<QString>() : std::optional<QString>(colour));
    }
    if (options.has("--repeat")) {
        const auto rule = vandrel::repeatRuleFromRaw(options.value("--repeat"));
        if (!rule)
            return QStringLiteral("--repeat is never, weekly or biweekly");
        state.setRepeatRule(*rule);
    }
    if (options.has("--days")) {
        const auto days = vdata::parseWeekdays(options.value("--days"));
        if (!days)
            return QStringLiteral("--days wants weekday codes such as MO,TH");
        state.setRepeatDays(*days);
    }
    if (options.has("--until")) {
        const auto until = vdata::parseDay(options.value("--until"));
        if (!until)
            return QStringLiteral("--until wants yyyy-MM-dd");
        state.setRepeatUntil(*until);
    }
    return QString();
}

// A refresh step that finishes at once. The save callback returns it in place of any real refresh.
QCoro::Task<> noRefresh(QString)
{
    co_return;
}

// Applies the form, then refuses a state that cannot be saved, then blocks on saveEditor. An error
// left on the editor is printed and gives Failed. Otherwise the id handed to the callback is
// printed after "saved ".
int saveWith(EditorState &state, const vdata::Options &options)
{
    if (const QString error = applyForm(state, options); !error.isEmpty())
        return vdata::badInput(error);
    if (!state.canSave())
        return vdata::badInput(QStringLiteral("the form cannot be saved as it is"));
    QString saved;
    // Captures the saved id by reference; saved stays empty if the callback never runs.
    vandrel::OnSaved onSaved = [&saved](QString id) {
        saved = id;
        return noRefresh(id);
    };
    // The state lives on the caller's stack, and waitFor blocks until saveEditor finishes, so the
    // pointer stays valid throughout.
    QCoro::waitFor(vandrel::saveEditor(QPointer<EditorState>(&state), onSaved));
    if (state.error()) {
        vdata::printLine(*state.error());
        return vdata::Failed;
    }
    vdata::printLine(QStringLiteral("saved ") + saved);
    return vdata::Ok;
}

int newItem(const QStringList &args)
{
    const vdata::Options options = vdata::parseOptions(args, formValues, formFlags);
    if (!options.error.isEmpty())
        return vdata::badInput(options.error);
    if (!options.positional.isEmpty())
        return vdata::badInput(QStringLiteral("unexpected ") + options.positional.first());
    const QTimeZone zone = vandrel::systemZone();
    // now is always the real current time; only the day can be chosen. applyForm also applies
    // --day again through setDay.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDate day = now.toTimeZone(zone).date();
    if (options.has("--day")) {
        const auto given = vdata::parseDay(options.value("--day"));
        if (!given)
            return vdata::badInput(QStringLiteral("--day wants yyyy-MM-dd"));
        day = *given;
    }
    const auto state = EditorState::forCreate(day, now, zone, vandrel::EventStore::load());
    return saveWith(*state, options);
}

int editItem(const QStringList &args)
{
    const vdata::Options options = vdata::parseOptions(args, formValues, formFlags);
    if (!options.error.isEmpty())
        return vdata::badInput(options.error);
    if (options.positional.size() != 1)
        return vdata::badInput(QStringLiteral("give one cached item's identifier"));
    // The first cached item with a matching id is edited. The full cached list is passed to
    // forEdit as well.
    const QList<vandrel::CalendarEvent> items = vandrel::EventStore::load();
    for (const auto &item : items) {
        if (item.id == options.positional.first()) {
            const auto state = EditorState::forEdit(item, vandrel::systemZone(), items);
            return saveWith(*state, options);
        }
    }
    return vdata::badInput(QStringLiteral("no cached item ") + options.positional.first());
}

struct Converted {
    QString line;
    bool ok = false;
};

// Turns each way the move can end into one printed line and an ok flag. A taskNotDeleted error is
// reported with the new id. Every other failure, of any kind, goes through userMessage.
QCoro::Task<Converted> convert(vandrel::CalendarEvent task)
{
    std::exception_ptr failure;
    try {
        const QString id = co_await vandrel::TaskMover::move(task);
        co_return Converted{QStringLiteral("converted ") + id, true};
    } catch (const vandrel::TaskMover::MoveError &error) {
        if (error.kind() == vandrel::TaskMover::MoveError::Kind::taskNotDeleted)
            co_return Converted{QStringLiteral("task not deleted ") + error.newId(), false};
        // Other MoveError kinds are kept and reach the generic message after the catch blocks.
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Converted{QStringLiteral("Couldn't convert it to coursework. ") + vandrel::userMessage(failure), false};
}

int convertTask(const QStringList &args)
{
    const vdata::Options options = vdata::parseOptions(args, {"--list", "--task"}, {});
    if (!options.error.isEmpty())
        return vdata::badInput(options.error);
    if (!options.has("--list") || !options.has("--task") || !options.positional.isEmpty())
        return vdata::badInput(QStringLiteral("give --list and --task"));
    for (const auto &item : vandrel::EventStore::load()) {
        // A task is found by both its list id and its task id. Only the first match is converted.
        if (item.taskListID == options.value("--list") && item.apiTaskID == options.value("--task")) {
            const Converted converted = QCoro::waitFor(convert(item));
            vdata::printLine(converted.line);
            return converted.ok ? vdata::Ok : vdata::Failed;
        }
    }
    return vdata::badInput(QStringLiteral("no cached task with that list and identifier"));
}

const vdata::Registration newItemCommand(
    {"new-item",
     "[--day D] [--title T] [--coursework|--event] [--course C] [--kind K] [--all-day|--timed] [--start HH:mm] "
     "[--end HH:mm] [--location L] [--notes N] [--colour ID|calendar] [--repeat weekly|biweekly --days MO,TH "
     "--until D]",
     newItem});
const vdata::Registration editItemCommand({"edit-item", "ID [the fields of new-item]", editItem});
const vdata::Registration convertTaskCommand({"convert-task", "--list L --task T", convertTask});

} // namespace
