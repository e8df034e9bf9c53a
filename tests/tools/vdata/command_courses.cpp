// vdata courses | course-rename: the stored course list (or the one the cache
// suggests), and the rename of a course's coming events with the stored
// refresh token.
#include "Command.h"
#include "Options.h"

#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/model/TitleParsing.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/editing/CourseRenamer.h"
#include "Vandrel/editing/CourseStore.h"

#include <QCoroTask>

namespace {

namespace renamer = vandrel::CourseRenamer;

// Prints one label per course. The labels come from the course store or, with --derive, from
// courses worked out of the cached events.
int courses(const QStringList &args)
{
    const vdata::Options options = vdata::parseOptions(args, {}, {"--derive"});
    if (!options.error.isEmpty() || !options.positional.isEmpty())
        return vdata::badInput(QStringLiteral("courses takes only --derive"));
    const QList<vandrel::Course> list = options.flags.contains("--derive")
        ? vandrel::deriveCourses(vandrel::EventStore::load())
        : vandrel::CourseStore::shared().courses();
    for (const vandrel::Course &course : list)
        vdata::printLine(course.label());
    return vdata::Ok;
}

// Turns an exception pointer back into text. Anything not derived from std::exception becomes
// "unknown error".
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return vandrel::describe(failure);
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

// Prints every proposed change as "change ID START OLD → NEW". With apply, only the changes whose
// id is not in untick are sent. Without apply it stops after the listing and returns Ok.
QCoro::Task<int> rename(vandrel::Course old, vandrel::Course updated, QStringList untick, bool apply)
{
    QList<renamer::Change> all;
    // A failure while finding changes is printed and ends with Failed before any change line is
    // written.
    try {
        all = co_await renamer::findChanges(old, updated);
    } catch (const std::exception &error) {
        vdata::printLine(vandrel::describe(error));
        co_return vdata::Failed;
    }
    QList<renamer::Change> chosen;
    for (const renamer::Change &change : all) {
        vdata::printLine(QStringLiteral("change %1 %2 %3 \u2192 %4")
                             .arg(change.id, vandrel::formatInternetDateTime(change.start), change.oldTitle,
                                  change.newTitle));
        if (!untick.contains(change.id))
            chosen.append(change);
    }
    if (!apply)
        co_return vdata::Ok;
    // Both the chosen list and the full list go to apply. The report then carries an outcome with
    // a status for each change.
    const renamer::Report report = co_await renamer::apply(chosen, all, old, updated);
    const int renamed = report.count(renamer::Outcome::Status::renamed);
    if (report.succeeded()) {
        vdata::printLine(QStringLiteral("renamed %1").arg(renamed));
        co_return vdata::Ok;
    }
    // On a partial failure the renamed count is set against the chosen count, e.g. 3 chosen and 2
    // renamed prints "renamed 2 of 3".
    vdata::printLine(QStringLiteral("renamed %1 of %2").arg(renamed).arg(chosen.size()));
    // When no single change is marked failed, the report-wide failure is printed instead, since no
    // per-change line would otherwise explain why the report did not succeed.
    if (report.count(renamer::Outcome::Status::failed) == 0)
        vdata::printLine(QStringLiteral("failed: ") + describe(report.failure));
    for (const renamer::Outcome &outcome : report.outcomes) {
        if (outcome.status == renamer::Outcome::Status::failed)
            vdata::printLine(QStringLiteral("failed %1: %2").arg(outcome.change.id, describe(outcome.error)));
        else if (outcome.status == renamer::Outcome::Status::notSent)
            vdata::printLine(QStringLiteral("not sent ") + outcome.change.id);
    }
    co_return vdata::Failed;
}

int courseRename(const QStringList &args)
{
    const vdata::Options options =
        vdata::parseOptions(args, {"--old-name", "--new-name", "--untick"}, {"--apply"}, {"--untick"});
    if (!options.error.isEmpty())
        return vdata::badInput(options.error);
    if (options.positional.size() != 2)
        return vdata::badInput(QStringLiteral("give the old and the new course code"));
    // Both codes are normalized before use. A code that normalizes to empty is rejected as bad
    // input.
    const QString oldCode = vandrel::normalizeCourseCode(options.positional[0]);
    const QString newCode = vandrel::normalizeCourseCode(options.positional[1]);
    if (oldCode.isEmpty() || newCode.isEmpty())
        return vdata::badInput(QStringLiteral("a course code needs letters or digits"));
    const QString oldName = options.value("--old-name").trimmed();
    // Without --new-name the old name is kept. A missing --old-name gives an empty name, because
    // value() returns an empty string.
    const QString newName = options.has("--new-name") ? options.value("--new-name").trimmed() : oldName;
    // Both courses share one freshly made id, so they describe the same course before and after
    // the rename.
    const vandrel::Course old{QUuid::createUuid(), oldCode, oldName};
    const vandrel::Course updated{old.id, newCode, newName};
    // Blocks until the coroutine finishes; the int it yields is the exit status.
    return QCoro::waitFor(rename(old, updated, options.values.value("--untick"), options.flags.contains("--apply")));
}

const vdata::Registration coursesCommand({"courses", "[--derive]", courses});
const vdata::Registration renameCommand(
    {"course-rename", "OLD NEW [--old-name X] [--new-name Y] [--untick ID]... [--apply]", courseRename});

} // namespace
