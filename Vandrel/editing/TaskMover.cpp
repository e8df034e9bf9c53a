/*
 * Turns an actionable Google Task into a calendar event and then deletes the task. `move` first
 * claims the task's list/task key in ConversionsUnderWay, so a second conversion of the same task
 * waits. It then checks that the task still exists, creates the event from `conversionBody` and
 * deletes the task. Each way this can end short throws a MoveError of a distinct kind.
 * `conversionBody` derives the event's title, times, description and colour, and uses `kind` to
 * colour coursework by keywords in the title.
 */
#include "Vandrel/editing/TaskMover.h"

#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/changes/TaskRequests.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/model/TitleParsing.h"

#include <QCoroSignal>
#include <QObject>
#include <QRegularExpression>
#include <QSet>

#include <array>

namespace vandrel::TaskMover {

namespace {

using CalendarService::ColourState;

// The grey of a closed item.
const QString closedColorId = QStringLiteral("8");

// A timed event that would last 30 minutes or less ends 30 minutes after its start. For example,
// 10:00–10:10 becomes 10:00–10:30.
constexpr qint64 shortestTimedSeconds = 1800;

struct KindPattern {
    CourseworkKind kind;
    QRegularExpression pattern;
};

// Quiz before reading, exam before test: the order decides a title with two.
const std::array<KindPattern, 8> &kindPatterns()
{
    // Built once on first use. Each pattern is a word boundary followed by the upper-cased label,
    // and titles are upper-cased before matching, so case does not matter. Only the start of the
    // label must fall on a word boundary.
    static const std::array<KindPattern, 8> patterns = [] {
        std::array<KindPattern, 8> result;
        const std::array order = {CourseworkKind::assignment, CourseworkKind::quiz,        CourseworkKind::exam,
                                  CourseworkKind::test,       CourseworkKind::jury,        CourseworkKind::performance,
                                  CourseworkKind::presentation, CourseworkKind::reading};
        for (size_t i = 0; i < order.size(); ++i)
            result[i] = {order[i], QRegularExpression(QStringLiteral("\\b") + label(order[i]).toUpper())};
        return result;
    }();
    return patterns;
}

} // namespace

// Used for console text; taskNotDeleted also names the event that was created.
QString MoveError::describe() const
{
    if (m_kind == Kind::notATask)
        return QStringLiteral("notATask");
    if (m_kind == Kind::taskGone)
        return QStringLiteral("taskGone");
    return QStringLiteral("taskNotDeleted(%1)").arg(m_newId);
}

// The first pattern in the fixed order wins; a title with no match gives no kind.
std::optional<CourseworkKind> kind(const QString &title)
{
    const QString upper = title.toUpper();
    for (const KindPattern &candidate : kindPatterns()) {
        if (candidate.pattern.match(upper).hasMatch())
            return candidate.kind;
    }
    return std::nullopt;
}

QJsonObject conversionBody(const CalendarEvent &task)
{
    const bool completed = task.isCompleted();
    // The check mark is added only when one is not already at the start, so a completed title
    // never gets two.
    const QString summary =
        completed && !startsWithCheckMark(task.title) ? QStringLiteral("\u2713 ") + task.title : task.title;

    QDateTime start = task.start, end = task.end;
    if (task.isAllDay) {
        // Several days become the first one.
        const QTimeZone zone = systemZone();
        // The first day is read in the system zone, and the event runs from its midnight to the
        // next one. If the next midnight gives an invalid time, the end falls back to the start.
        const QDate first = task.start.toTimeZone(zone).date();
        start = atLocalTime(first, 0, 0, 0, zone);
        end = atLocalTime(first.addDays(1), 0, 0, 0, zone);
        if (!end.isValid())
            end = start;
    } else if (start.addSecs(shortestTimedSeconds) >= end) {
        end = start.addSecs(shortestTimedSeconds);
    }

    std::optional<QString> description;
    // Notes that are absent or blank leave the description out; otherwise the notes are sent
    // trimmed.
    if (task.notes && !task.notes->trimmed().isEmpty())
        description = task.notes->trimmed();

    // The colour is left out unless the task is closed (grey) or its title names a kind that has a
    // default colour.
    ColourState colour = ColourState::leaveOut();
    if (completed) {
        colour = ColourState::set(closedColorId);
    } else if (const auto found = kind(task.title)) {
        if (const auto id = defaultColorId(*found))
            colour = ColourState::set(*id);
    }
    return CalendarService::eventBody(summary, task.location, description, task.isAllDay, start, end, true, colour);
}

namespace {

// Any delete failure becomes `false`, so `move` can still report the event it created.
QCoro::Task<bool> deleted(QString list, QString taskId, QString token)
{
    try {
        co_await CalendarService::deleteTask(list, taskId, token);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

// The tasks this process is converting. The window's menu and every open
// sheet may start a conversion; a second one of the same task waits here
// until the first has ended.
class ConversionsUnderWay : public QObject
{
    Q_OBJECT

public:
    static ConversionsUnderWay &instance()
    {
        // Allocated once and never deleted, so it lasts until the process ends.
        static ConversionsUnderWay *const underWay = new ConversionsUnderWay;
        return *underWay;
    }

    QCoro::Task<> claim(QString key)
    {
        // Any release wakes every waiter, so each one checks its own key again before taking it.
        while (m_keys.contains(key))
            co_await qCoro(this, &ConversionsUnderWay::released);
        m_keys.insert(key);
    }

    void release(const QString &key)
    {
        // The key is removed before the signal, so the waiters that wake see it free.
        m_keys.remove(key);
        Q_EMIT released();
    }

Q_SIGNALS:
    void released();

private:
    QSet<QString> m_keys;
};

// Holds a task's claim for as long as it lives.
class Claimed
{
public:
    explicit Claimed(QString key) : m_key(std::move(key)) {}
    // The destructor releases the claim on every exit from `move`, including exits by exception.
    ~Claimed() { ConversionsUnderWay::instance().release(m_key); }
    Claimed(const Claimed &) = delete;
    Claimed &operator=(const Claimed &) = delete;

private:
    QString m_key;
};

} // namespace

QCoro::Task<QString> move(CalendarEvent task)
{
    // This throws before anything is claimed or sent; the caller sees the exception when it awaits
    // the task.
    if (!task.isActionableGoogleTask())
        throw MoveError::notATask();
    const QString key = *task.taskListID + QLatin1Char('/') + *task.apiTaskID;
    co_await ConversionsUnderWay::instance().claim(key);
    // Constructed right after the claim, so every later throw still releases it.
    const Claimed claimed(key);
    const QString token = co_await GoogleToken::accessToken();
    // Another window, program or device may have converted it meanwhile.
    if (!co_await CalendarService::taskExists(*task.taskListID, *task.apiTaskID, token))
        throw MoveError::taskGone();
    // The event is created before the task is deleted. If the delete fails, the task and the event
    // both exist rather than the item being lost.
    const QString newId = co_await CalendarService::createEvent(conversionBody(task), token);
    if (!co_await deleted(*task.taskListID, *task.apiTaskID, token))
        throw MoveError::taskNotDeleted(newId);
    co_return newId;
}

} // namespace vandrel::TaskMover

#include "TaskMover.moc"
