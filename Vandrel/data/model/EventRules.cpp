#include "Vandrel/data/model/EventModel.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <numeric>
#include <tuple>

namespace vandrel {

namespace {

// Calendar days between the local midnights of start and end; none when
// either instant is unusable.
std::optional<qint64> dayDifference(const CalendarEvent &e, const LocalDays &days)
{
    const QDate first = days.dateOf(e.start);
    const QDate last = days.dateOf(e.end);
    if (!first.isValid() || !last.isValid())
        return std::nullopt;
    return first.daysTo(last);
}

} // namespace

namespace {

// A zone whose offset now lies beyond the real range of zones (±14 h) is
// a misread TZ, such as "ABC+99".
bool isSane(const QTimeZone &zone)
{
    constexpr int maxOffset = 14 * 3600;
    return zone.isValid() && std::abs(zone.offsetFromUtc(QDateTime::currentDateTimeUtc())) <= maxOffset;
}

// Whether `name` is a zone file, by path or under a zone folder.
bool namesZoneFile(const QByteArray &name)
{
    const QString path = QString::fromLocal8Bit(name);
    if (path.startsWith(QLatin1Char('/')))
        return QFileInfo(path).isFile();
    QStringList folders{QStringLiteral("/usr/share/zoneinfo"), QStringLiteral("/usr/lib/zoneinfo"),
                        QStringLiteral("/usr/share/lib/zoneinfo")};
    if (const QString tzdir = qEnvironmentVariable("TZDIR"); !tzdir.isEmpty())
        folders.prepend(tzdir);
    return std::any_of(folders.cbegin(), folders.cend(),
                       [&path](const QString &folder) { return QFileInfo(folder + QLatin1Char('/') + path).isFile(); });
}

// Whether `rule` opens as a POSIX rule does: a name of three or more letters
// (or one in angle brackets), then an offset of at most 24 hours.
bool opensWithOffset(const QByteArray &rule)
{
    static const QRegularExpression start(QStringLiteral(
        "^(?:<[A-Za-z0-9+-]{3,}>|[A-Za-z]{3,})[+-]?(\\d{1,2})(?::\\d{1,2}){0,2}(?![0-9])"));
    const QRegularExpressionMatch match = start.match(QString::fromLatin1(rule));
    return match.hasMatch() && match.captured(1).toInt() <= 24;
}

// A TZ that names no zone file and carries no offset is no zone, though Qt
// reads it as one named so at UTC. Unset or empty, the system's own is used.
bool isReadableTz(const QByteArray &tz)
{
    const QByteArray name = tz.startsWith(':') ? tz.mid(1) : tz;
    return name.isEmpty() || namesZoneFile(name) || opensWithOffset(name);
}

QTimeZone resolvedSystemZone()
{
    QByteArray name = qgetenv("TZ");
    if (isReadableTz(name)) {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (isSane(zone))
            return zone;
        if (name.startsWith(':'))
            name.remove(0, 1);
        if (const qsizetype at = name.indexOf("zoneinfo/"); at >= 0)
            name.remove(0, at + 9);
        const QTimeZone named(name);
        if (isSane(named))
            return named;
    }
    // The C library's reading of such a TZ gives nonsense too, so it is not asked.
    static std::once_flag logged;
    std::call_once(logged, [] {
        const QString tz = qEnvironmentVariableIsSet("TZ") ? QStringLiteral(" (TZ=%1)").arg(qEnvironmentVariable("TZ"))
                                                            : QString();
        qWarning().noquote() << QStringLiteral("The system time zone%1 cannot be read; times are in UTC").arg(tz);
    });
    return QTimeZone::utc();
}

} // namespace

QTimeZone systemZone()
{
    // Qt reads /etc/TZ, /etc/timezone and /etc/localtime on every call, and
    // filling a window asks thousands of times. A zone resolved in the last
    // second under the same TZ still holds; a new TZ is read at once.
    struct Resolved {
        QByteArray tz;
        bool tzSet = false;
        std::chrono::steady_clock::time_point at;
        QTimeZone zone;
    };
    thread_local std::optional<Resolved> last;
    const bool tzSet = qEnvironmentVariableIsSet("TZ");
    const QByteArray tz = qgetenv("TZ");
    const auto now = std::chrono::steady_clock::now();
    if (!last || last->tzSet != tzSet || last->tz != tz || now - last->at >= std::chrono::seconds(1))
        last = Resolved{tz, tzSet, now, resolvedSystemZone()};
    return last->zone;
}

LocalDays::LocalDays() : m_zone(systemZone())
{
}

QDate LocalDays::dateOf(const QDateTime &instant) const
{
    if (!instant.isValid())
        return {};
    // Offsetting the UTC time by hand avoids a libc time-zone lookup per call.
    const qint64 offset = m_zone.offsetFromUtc(instant);
    return QDateTime::fromMSecsSinceEpoch(instant.toMSecsSinceEpoch() + offset * 1000, Qt::UTC).date();
}

namespace {

// The task rule as far as the flags decide it: none for an all-day item of
// the primary calendar, whose days decide.
std::optional<bool> isTaskByFlags(const CalendarEvent &e)
{
    if (e.isGoogleTask())
        return true;
    if (e.calendarName)
        return false;
    if (e.isAllDay)
        return std::nullopt;
    return e.isMarkedFree();
}

} // namespace

bool CalendarEvent::isTask() const
{
    // Days are read in the system zone, looked up only when they decide.
    if (const std::optional<bool> task = isTaskByFlags(*this))
        return *task;
    return isTask(LocalDays());
}

bool CalendarEvent::isTask(const LocalDays &days) const
{
    if (const std::optional<bool> task = isTaskByFlags(*this))
        return *task;
    return dayDifference(*this, days).value_or(1) < 2;
}

bool CalendarEvent::isClass() const
{
    return isClass(LocalDays());
}

bool CalendarEvent::isClass(const LocalDays &days) const
{
    // A Google Task is a task by the task rule, so it is never a class.
    return !isAllDay && !isFromLocalCalendar() && !isTask(days);
}

bool CalendarEvent::isTimedNonTask() const
{
    return !isAllDay && !isTask();
}

std::optional<QString> CalendarEvent::effectiveColourHex() const
{
    if (eventColour)
        return eventColour;
    if (isTask())
        return std::nullopt;
    return calendarColour;
}

bool CalendarEvent::isPast(const QDateTime &now) const
{
    if (isCompleted())
        return true;
    if (!isAllDay && isTask())
        return now >= start;
    return end <= now;
}

bool CalendarEvent::spansMultipleDays() const
{
    return isAllDay && dayDifference(*this, LocalDays()).value_or(1) >= 2;
}

SortKey SortKey::of(const CalendarEvent &e)
{
    return of(e, LocalDays());
}

SortKey SortKey::of(const CalendarEvent &e, const LocalDays &days)
{
    SortKey key;
    key.day = days.dateOf(e.start).toJulianDay();
    key.allDayPart = e.isAllDay ? 0 : 1;
    key.start = e.start.toMSecsSinceEpoch();
    key.taskPart = e.isTask(days) ? 0 : 1;
    key.end = e.end.toMSecsSinceEpoch();
    const QString text = e.title.toLower() + QChar(u'\0') + e.id;
    key.text = text.normalized(QString::NormalizationForm_C).toStdU32String();
    return key;
}

bool operator<(const SortKey &a, const SortKey &b)
{
    return std::tie(a.day, a.allDayPart, a.start, a.taskPart, a.end, a.text)
         < std::tie(b.day, b.allDayPart, b.start, b.taskPart, b.end, b.text); // text by code point
}

bool CalendarEvent::areInIncreasingOrder(const CalendarEvent &a, const CalendarEvent &b)
{
    const LocalDays days;
    return SortKey::of(a, days) < SortKey::of(b, days);
}

bool todayItemsComparator(const CalendarEvent &a, const CalendarEvent &b)
{
    if (a.start != b.start)
        return a.start < b.start;
    return a.isAllDay && !b.isAllDay;
}

QList<CalendarEvent> sortedByStartAllDayFirst(QList<CalendarEvent> items)
{
    std::stable_sort(items.begin(), items.end(), todayItemsComparator);
    return items;
}

void sortStandard(QList<CalendarEvent> &items)
{
    sortStandard(items, LocalDays());
}

void sortStandard(QList<CalendarEvent> &items, const LocalDays &days)
{
    // Each key is made once; the order equals areInIncreasingOrder's.
    std::vector<SortKey> keys;
    keys.reserve(items.size());
    for (const auto &item : items)
        keys.push_back(SortKey::of(item, days));
    std::vector<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
    // A list already in order stays shared with its other owners.
    if (std::is_sorted(order.begin(), order.end()))
        return;
    const bool shared = !items.isDetached();
    QList<CalendarEvent> sorted;
    sorted.reserve(items.size());
    for (qsizetype i : order)
        sorted.append(shared ? std::as_const(items)[i] : std::move(items[i]));
    items = std::move(sorted);
}

QList<CalendarEvent> upcomingEvents(const QList<CalendarEvent> &items, const QDateTime &now)
{
    const LocalDays days;
    const QDateTime todayStart = days.dateOf(now).startOfDay(systemZone());
    // Shared with `items` until something is left out or moved.
    QList<CalendarEvent> upcoming = items;
    upcoming.removeIf([&](const CalendarEvent &item) { return item.end <= todayStart; });
    sortStandard(upcoming, days);
    return upcoming;
}

} // namespace vandrel
