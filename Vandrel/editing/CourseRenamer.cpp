/*
 * Finds and sends the title changes that rename a course in coming Google Calendar events.
 * findChanges fetches the coming events with an access token and keeps those whose titles retitle
 * alters. apply wraps each network call in a coroutine that turns its exception into a value, so
 * failures land in the report instead of escaping. It groups the chosen changes by series and
 * patches a series' master only when every coming occurrence was chosen and the master has not
 * started yet. All other changes are patched one event at a time, and sending stops at the first
 * failure.
 */
#include "Vandrel/editing/CourseRenamer.h"

#include "Vandrel/data/changes/CalendarServiceSend.h"
#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/changes/FutureEvents.h"
#include "Vandrel/data/google/CalendarService.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/google/WorkInFlight.h"
#include "Vandrel/data/model/TitleParsing.h"

#include <QHash>
#include <QRegularExpression>

namespace vandrel::CourseRenamer {

namespace {

using CalendarService::TitledEvent;

// A request's result or its failure. (Written out per type: GCC 12 fails on
// a coroutine template here.)
template<typename T>
struct Caught {
    // Set on success; left empty when error is set.
    std::optional<T> value;
    std::exception_ptr error;
};

QCoro::Task<Caught<QString>> caughtToken()
{
    try {
        QString token = co_await GoogleToken::accessToken();
        co_return Caught<QString>{std::move(token), nullptr};
    } catch (...) {
        co_return Caught<QString>{std::nullopt, std::current_exception()};
    }
}

// The service's answer may itself be none; that case is kept as a value, not as an error.
QCoro::Task<Caught<std::optional<TitledEvent>>> caughtMaster(QString eventId, QString token)
{
    try {
        std::optional<TitledEvent> event = co_await CalendarService::getTitledEvent(eventId, token);
        co_return Caught<std::optional<TitledEvent>>{std::move(event), nullptr};
    } catch (...) {
        co_return Caught<std::optional<TitledEvent>>{std::nullopt, std::current_exception()};
    }
}

// A task's result cannot be an exception_ptr itself, hence the box.
struct Failure {
    std::exception_ptr error;
};

// The failure of a title change; none when it was made.
QCoro::Task<Failure> patchSummary(QString eventId, QString summary, QString token)
{
    try {
        const QUrl url = CalendarService::eventURL(eventId);
        const QJsonObject body{{QStringLiteral("summary"), summary}};
        // The body carries only the summary, so this PATCH changes the title and leaves the
        // event's other fields as they are.
        co_await CalendarService::send(QByteArrayLiteral("PATCH"), url, body, token);
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    co_return Failure{};
}

// The changes of one series, in the order of their first appearance.
struct Group {
    QString recurringID;
    QList<qsizetype> members; // indexes into the report's outcomes
};

} // namespace

QString codePattern(const QString &code)
{
    // Counts the leading letters. For "MUSC141" letters is 4, giving the core "MUSC[ \-–]?141". A
    // code that is all letters, or that starts with a digit, is escaped whole, with no optional
    // separator.
    qsizetype letters = 0;
    while (letters < code.size() && code[letters].isLetter())
        ++letters;
    QString core;
    if (letters > 0 && letters < code.size())
        core = QRegularExpression::escape(code.left(letters)) + QStringLiteral("[ \\-\u2013]?")
            + QRegularExpression::escape(code.mid(letters));
    else
        core = QRegularExpression::escape(code);
    return QStringLiteral("(?<![A-Za-z0-9])") + core + QStringLiteral("(?![A-Za-z0-9])");
}

std::optional<QString> retitle(const QString &title, const Course &old, const Course &updated)
{
    // A title that carries only the old name, not the old code, is left alone.
    if (!allCourseCodes(title).contains(old.code))
        return std::nullopt;
    QString text = title;
    if (updated.code != old.code) {
        // Matching ignores case, so "musc 141" and "MUSC-141" are both replaced by the new code.
        const QRegularExpression pattern(codePattern(old.code), QRegularExpression::CaseInsensitiveOption);
        // Replaced piece by piece: the new code is literal text, never a template.
        QString replaced;
        qsizetype from = 0;
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            replaced += text.mid(from, match.capturedStart() - from) + updated.code;
            from = match.capturedEnd();
        }
        text = replaced + text.mid(from);
    }
    // The name is replaced only when both names are non-empty and differ. Every exact,
    // case-sensitive occurrence is replaced, wherever it stands in the title.
    if (!old.name.isEmpty() && !updated.name.isEmpty() && old.name != updated.name)
        text.replace(old.name, updated.name, Qt::CaseSensitive);
    // For example, a rename that changes neither the code nor a name gives none.
    if (text == title)
        return std::nullopt;
    return text;
}

QString title(const Course &old, const Course &updated)
{
    return old.label() + QStringLiteral(" \u2192 ") + updated.label();
}

QCoro::Task<QList<Change>> findChanges(Course old, Course updated)
{
    const QString token = co_await GoogleToken::accessToken();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<TitledEvent> events = co_await CalendarService::futureEvents(now, token);
    QList<Change> changes;
    for (const TitledEvent &event : events) {
        if (event.start < now)
            continue; // already running
        if (const auto newTitle = retitle(event.title, old, updated))
            changes.append(Change{event.id, event.title, *newTitle, event.start, event.recurringID});
    }
    co_return changes;
}

int Report::count(Outcome::Status status) const
{
    return int(std::count_if(outcomes.begin(), outcomes.end(), [status](const Outcome &o) { return o.status == status; }));
}

QCoro::Task<Report> apply(QList<Change> chosen, QList<Change> all, Course old, Course updated)
{
    WorkInFlight counted(title(old, updated));
    Report report;
    // Every change starts as notSent, so changes after a failure, or all of them when the token
    // fails, keep that status.
    for (const Change &change : chosen)
        report.outcomes.append(Outcome{change, Outcome::Status::notSent, nullptr});

    const Caught<QString> token = co_await caughtToken();
    if (token.error) {
        report.failure = token.error;
        co_return report;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();

    QList<qsizetype> pending;
    QList<Group> groups;
    // Changes outside any series go straight to pending. Series are kept in the order their first
    // change appears among the chosen ones.
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        const auto &series = chosen[i].recurringID;
        if (!series) {
            pending.append(i);
            continue;
        }
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &g) { return g.recurringID == *series; });
        if (group == groups.end())
            groups.append(Group{*series, {i}});
        else
            group->members.append(i);
    }

    // Marks the given changes failed with the error and records that error as the failure that
    // stopped the rename.
    const auto fail = [&report](const QList<qsizetype> &members, const std::exception_ptr &error) {
        for (const qsizetype i : members) {
            report.outcomes[i].status = Outcome::Status::failed;
            report.outcomes[i].error = error;
        }
        report.failure = error;
    };

    for (const Group &group : groups) {
        // Counts the series' changes among all those found. If fewer were chosen, the members are
        // sent one by one.
        const auto inSeries = std::count_if(all.begin(), all.end(),
                                            [&](const Change &c) { return c.recurringID == group.recurringID; });
        // Some coming occurrences were left out: the master must not change.
        if (inSeries != group.members.size()) {
            pending += group.members;
            continue;
        }
        const auto master = co_await caughtMaster(group.recurringID, *token.value);
        if (master.error) {
            fail(group.members, master.error);
            co_return report;
        }
        const std::optional<TitledEvent> &event = *master.value;
        // A series begun in the past would rename its past occurrences too.
        const std::optional<QString> masterTitle =
            event && event->start >= now ? retitle(event->title, old, updated) : std::nullopt;
        if (!masterTitle) {
            pending += group.members;
            continue;
        }
        // A failed master patch marks every member of the group failed, and no further requests
        // are sent. Earlier groups stay renamed.
        if (const Failure failed = co_await patchSummary(group.recurringID, *masterTitle, *token.value); failed.error) {
            fail(group.members, failed.error);
            co_return report;
        }
        // Occurrences with titles of their own are not reached by the master.
        for (const qsizetype i : group.members) {
            // An occurrence whose title differed from the master's before the patch keeps its own
            // title, so it is patched directly.
            if (chosen[i].oldTitle != event->title)
                pending.append(i);
            else
                report.outcomes[i].status = Outcome::Status::renamed;
        }
    }

    // Pending holds the changes outside any series first, then the fallback members group by
    // group, so the requests need not follow the chosen order.
    for (const qsizetype i : pending) {
        if (const Failure failed = co_await patchSummary(chosen[i].id, chosen[i].newTitle, *token.value); failed.error) {
            fail({i}, failed.error);
            co_return report;
        }
        report.outcomes[i].status = Outcome::Status::renamed;
    }
    // Reached only when every request went through; each failure returns earlier.
    counted.succeeded();
    co_return report;
}

} // namespace vandrel::CourseRenamer
