#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace vandrel {

// The system time zone as it is now, the one zone every local day and time
// of every program is read in. Qt 6.4 cannot read some TZ values that the C
// library accepts (":Area/City", a path into the zone database); those are
// read here too. A TZ that names no zone file and carries no offset (a bare
// word), that reads as no zone, or as one whose offset lies beyond ±14 h,
// gives UTC, said once in the log.
QTimeZone systemZone();

// Local calendar days of instants, in the system time zone as it is when
// this is made. Rules that look at many items make one and share it.
class LocalDays
{
public:
    LocalDays();
    QDate dateOf(const QDateTime &instant) const;

private:
    QTimeZone m_zone;
};

// One item of the timetable: a Google event, a Google Task or an event of a
// calendar on this computer. A plain value; everything derived from it is
// computed by the free functions and members below, never stored.
struct CalendarEvent {
    QString id;
    QString title;
    std::optional<QString> location;
    QDateTime start; // UTC instant
    QDateTime end;   // UTC instant, exclusive
    bool isAllDay = false;
    std::optional<bool> googleTask;
    std::optional<QString> taskID;
    std::optional<bool> completed;
    std::optional<QString> notes;
    std::optional<QString> htmlLink;
    std::optional<QString> calendarName;
    std::optional<QString> calendarColour;
    std::optional<bool> isFree;
    std::optional<QString> eventColour;
    std::optional<QString> taskListID;
    std::optional<QString> apiTaskID;
    std::optional<bool> appleCalendar;
    std::optional<QString> appleCalendarID;

    CalendarEvent() = default;
    CalendarEvent(QString id, QString title, std::optional<QString> location, QDateTime start,
                  QDateTime end, bool isAllDay);

    friend bool operator==(const CalendarEvent &a, const CalendarEvent &b);
    friend bool operator!=(const CalendarEvent &a, const CalendarEvent &b) { return !(a == b); }

    // The optional flags as every rule reads them: absent means false.
    bool isGoogleTask() const { return googleTask.value_or(false); }
    bool isCompleted() const { return completed.value_or(false); }
    bool isMarkedFree() const { return isFree.value_or(false); }
    bool isFromLocalCalendar() const { return appleCalendar.value_or(false); }
    // The student's own: an item of the primary Google calendar, which the
    // student may edit and delete here.
    bool isOwn() const { return !isFromLocalCalendar() && !isGoogleTask() && !calendarName; }
    // A Google Task that names its list and itself: one that can be closed,
    // reopened or converted into coursework.
    bool isActionableGoogleTask() const { return isGoogleTask() && taskListID && apiTaskID; }

    // Rules (EventRules.cpp).
    bool isTask() const;
    bool isTask(const LocalDays &days) const;
    // A timed item that is no task and not from a calendar on this computer:
    // what hosts topic tasks, names courses and anchors a new task's time.
    bool isClass() const;
    bool isClass(const LocalDays &days) const;
    // A timed item that is no task, a calendar on this computer's included:
    // what the widget counts down to and changes its entries around.
    bool isTimedNonTask() const;
    // A timed item that is no Google Task (a timed coursework task counts):
    // what the spoken answers name as the day's things.
    bool isTimedNonGoogleTask() const { return !isAllDay && !isGoogleTask(); }
    std::optional<QString> effectiveColourHex() const;
    bool isPast(const QDateTime &now) const;
    bool spansMultipleDays() const;
    static bool areInIncreasingOrder(const CalendarEvent &a, const CalendarEvent &b);

    // Title parsing and the class logic (TitleParsing.cpp).
    struct Assessment {
        QString kind;
        QString title;
        friend bool operator==(const Assessment &, const Assessment &) = default;
    };
    QString cleanTitle() const;
    std::optional<Assessment> assessment() const;
    QString taskLabel() const;
    QString titleInClass(const CalendarEvent &cls) const;
    bool isAttachedToClass(const QList<CalendarEvent> &items) const;
    QList<CalendarEvent> topicTasks(const QList<CalendarEvent> &items) const;
};

size_t qHash(const CalendarEvent &event, size_t seed = 0) noexcept;

// The six-part key of the standard order.
struct SortKey {
    qint64 day = 0; // Julian day of the local date of start
    int allDayPart = 0;
    qint64 start = 0; // milliseconds since 1970
    int taskPart = 0;
    qint64 end = 0;
    std::u32string text; // lower-cased title, U+0000, id; NFC code points

    static SortKey of(const CalendarEvent &event);
    static SortKey of(const CalendarEvent &event, const LocalDays &days);
    friend bool operator<(const SortKey &a, const SortKey &b);
};

// Sorts stably in the standard order.
void sortStandard(QList<CalendarEvent> &items);
void sortStandard(QList<CalendarEvent> &items, const LocalDays &days);

// The items that end after the start of `now`'s local day, in the standard
// order: what the main window shows.
QList<CalendarEvent> upcomingEvents(const QList<CalendarEvent> &items, const QDateTime &now);

// The order of today's lists in the menu bar and the spoken answers: by
// start; at an equal start an all-day item before a timed one; otherwise
// neither comes first (end, title and id play no part).
bool todayItemsComparator(const CalendarEvent &a, const CalendarEvent &b);
// The items stably sorted by todayItemsComparator: ties keep their input order.
QList<CalendarEvent> sortedByStartAllDayFirst(QList<CalendarEvent> items);

// JSON form. Encoding leaves absent optionals out; decoding is strict and throws
// DecodeError: a wrong type fails the record, a failed record fails the list.
QJsonObject toJson(const CalendarEvent &event);
CalendarEvent eventFromJson(const QJsonObject &object);
QJsonArray toJson(const QList<CalendarEvent> &events);
QList<CalendarEvent> eventsFromJson(const QJsonValue &value);

// Strict internet date-time ("2025-01-15T09:00:00Z" or with an offset).
std::optional<QDateTime> parseInternetDateTime(const QString &text);
// Whole seconds in UTC with a "Z".
QString formatInternetDateTime(const QDateTime &instant);

} // namespace vandrel
