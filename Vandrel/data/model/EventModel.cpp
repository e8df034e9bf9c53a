#include "Vandrel/data/model/EventModel.h"

#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/model/JsonReader.h"

#include <QJsonValue>
#include <QTimeZone>

namespace vandrel {

CalendarEvent::CalendarEvent(QString id, QString title, std::optional<QString> location,
                             QDateTime start, QDateTime end, bool isAllDay)
    : id(std::move(id)), title(std::move(title)), location(std::move(location)),
      start(start.toUTC()), end(end.toUTC()), isAllDay(isAllDay)
{
}

namespace {

// Strings compare under canonical equivalence; most are already composed, so
// the plain comparison settles the common case without normalising.
bool sameText(const QString &a, const QString &b)
{
    return a == b
        || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameText(*a, *b);
}

size_t hashText(const QString &text, size_t seed)
{
    return qHash(text.normalized(QString::NormalizationForm_C), seed);
}

size_t hashText(const std::optional<QString> &text, size_t seed)
{
    return text ? hashText(*text, seed) : ::qHash(-1, seed);
}

size_t hashFlag(const std::optional<bool> &flag, size_t seed)
{
    return ::qHash(flag ? int(*flag) : -1, seed);
}

} // namespace

bool operator==(const CalendarEvent &a, const CalendarEvent &b)
{
    return sameText(a.id, b.id) && sameText(a.title, b.title) && sameText(a.location, b.location)
        && a.start == b.start && a.end == b.end && a.isAllDay == b.isAllDay
        && a.googleTask == b.googleTask && sameText(a.taskID, b.taskID)
        && a.completed == b.completed && sameText(a.notes, b.notes)
        && sameText(a.htmlLink, b.htmlLink) && sameText(a.calendarName, b.calendarName)
        && sameText(a.calendarColour, b.calendarColour) && a.isFree == b.isFree
        && sameText(a.eventColour, b.eventColour) && sameText(a.taskListID, b.taskListID)
        && sameText(a.apiTaskID, b.apiTaskID) && a.appleCalendar == b.appleCalendar
        && sameText(a.appleCalendarID, b.appleCalendarID);
}

size_t qHash(const CalendarEvent &e, size_t seed) noexcept
{
    seed = hashText(e.id, seed);
    seed = hashText(e.title, seed);
    seed = hashText(e.location, seed);
    seed = ::qHash(e.start.toMSecsSinceEpoch(), seed);
    seed = ::qHash(e.end.toMSecsSinceEpoch(), seed);
    seed = ::qHash(e.isAllDay, seed);
    seed = hashFlag(e.googleTask, seed);
    seed = hashText(e.taskID, seed);
    seed = hashFlag(e.completed, seed);
    seed = hashText(e.notes, seed);
    seed = hashText(e.htmlLink, seed);
    seed = hashText(e.calendarName, seed);
    seed = hashText(e.calendarColour, seed);
    seed = hashFlag(e.isFree, seed);
    seed = hashText(e.eventColour, seed);
    seed = hashText(e.taskListID, seed);
    seed = hashText(e.apiTaskID, seed);
    seed = hashFlag(e.appleCalendar, seed);
    return hashText(e.appleCalendarID, seed);
}

// ---- Dates ---------------------------------------------------------------

namespace {

int digits(const QString &text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

std::optional<QDateTime> parseInternetDateTime(const QString &text)
{
    // yyyy-MM-ddTHH:mm:ss followed by Z or ±HH:mm, nothing else.
    const int n = text.size();
    if (n != 20 && n != 25)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    // Every field must be ASCII digits: QDate takes -1 for a year, so one
    // unreadable year would otherwise pass as the year 1 BC.
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        return std::nullopt;

    int offsetSeconds = 0;
    if (n == 20) {
        if (text[19] != u'Z')
            return std::nullopt;
    } else {
        const QChar sign = text[19];
        const int oh = digits(text, 20, 2), om = digits(text, 23, 2);
        if ((sign != u'+' && sign != u'-') || text[22] != u':' || oh < 0 || om < 0 || oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = (sign == u'-' ? -1 : 1) * (oh * 3600 + om * 60);
    }
    const QDateTime local(date, QTime(hour, minute, second), Qt::OffsetFromUTC, offsetSeconds);
    return local.toUTC();
}

QString formatInternetDateTime(const QDateTime &instant)
{
    return QDateTime::fromSecsSinceEpoch(instant.toSecsSinceEpoch(), Qt::UTC).toString(Qt::ISODate);
}

// ---- JSON form -----------------------------------------------------------

namespace {

using json::Reader;

QDateTime requiredDate(const Reader &r, QLatin1String key)
{
    const auto date = parseInternetDateTime(r.requiredString(key));
    if (!date)
        throw DecodeError(r.path(key), QStringLiteral("not an internet date-time"));
    return *date;
}

void put(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

void put(QJsonObject &object, const QString &key, const std::optional<bool> &value)
{
    if (value)
        object.insert(key, *value);
}

CalendarEvent decode(const Reader &r)
{
    CalendarEvent e(r.requiredString(QLatin1String("id")), r.requiredString(QLatin1String("title")),
                    r.optionalString(QLatin1String("location")), requiredDate(r, QLatin1String("start")),
                    requiredDate(r, QLatin1String("end")), r.requiredBool(QLatin1String("isAllDay")));
    e.googleTask = r.optionalBool(QLatin1String("googleTask"));
    e.taskID = r.optionalString(QLatin1String("taskID"));
    e.completed = r.optionalBool(QLatin1String("completed"));
    e.notes = r.optionalString(QLatin1String("notes"));
    e.htmlLink = r.optionalString(QLatin1String("htmlLink"));
    e.calendarName = r.optionalString(QLatin1String("calendarName"));
    e.calendarColour = r.optionalString(QLatin1String("calendarColour"));
    e.isFree = r.optionalBool(QLatin1String("isFree"));
    e.eventColour = r.optionalString(QLatin1String("eventColour"));
    e.taskListID = r.optionalString(QLatin1String("taskListID"));
    e.apiTaskID = r.optionalString(QLatin1String("apiTaskID"));
    e.appleCalendar = r.optionalBool(QLatin1String("appleCalendar"));
    e.appleCalendarID = r.optionalString(QLatin1String("appleCalendarID"));
    return e;
}

} // namespace

QJsonObject toJson(const CalendarEvent &e)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), e.id);
    o.insert(QStringLiteral("title"), e.title);
    put(o, QStringLiteral("location"), e.location);
    o.insert(QStringLiteral("start"), formatInternetDateTime(e.start));
    o.insert(QStringLiteral("end"), formatInternetDateTime(e.end));
    o.insert(QStringLiteral("isAllDay"), e.isAllDay);
    put(o, QStringLiteral("googleTask"), e.googleTask);
    put(o, QStringLiteral("taskID"), e.taskID);
    put(o, QStringLiteral("completed"), e.completed);
    put(o, QStringLiteral("notes"), e.notes);
    put(o, QStringLiteral("htmlLink"), e.htmlLink);
    put(o, QStringLiteral("calendarName"), e.calendarName);
    put(o, QStringLiteral("calendarColour"), e.calendarColour);
    put(o, QStringLiteral("isFree"), e.isFree);
    put(o, QStringLiteral("eventColour"), e.eventColour);
    put(o, QStringLiteral("taskListID"), e.taskListID);
    put(o, QStringLiteral("apiTaskID"), e.apiTaskID);
    put(o, QStringLiteral("appleCalendar"), e.appleCalendar);
    put(o, QStringLiteral("appleCalendarID"), e.appleCalendarID);
    return o;
}

CalendarEvent eventFromJson(const QJsonObject &object)
{
    return decode(Reader(object, QStringLiteral("CalendarEvent")));
}

QJsonArray toJson(const QList<CalendarEvent> &events)
{
    QJsonArray array;
    for (const auto &e : events)
        array.append(toJson(e));
    return array;
}

QList<CalendarEvent> eventsFromJson(const QJsonValue &value)
{
    if (!value.isArray())
        throw DecodeError(QStringLiteral("events"), QStringLiteral("not an array"));
    const QJsonArray array = value.toArray();
    QList<CalendarEvent> events;
    events.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue item = array.at(i);
        if (!item.isObject())
            throw DecodeError(QStringLiteral("events[%1]").arg(i), QStringLiteral("not an object"));
        events.append(decode(Reader(item.toObject(), QStringLiteral("events"), i)));
    }
    return events;
}

} // namespace vandrel
