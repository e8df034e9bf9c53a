/*
 * Gives CalendarEvent its value meaning and its JSON form: equality and hashing that treat
 * canonically equivalent text as equal, strict internet date-time parsing and formatting, and
 * encoding and decoding of single events and lists. One table of optional members, each a text or
 * a flag with its JSON key, drives equality, hashing, writing and reading, so all four visit the
 * same members in the same order. Decoding goes through json::Reader, which throws DecodeError
 * naming the failing place, and a list fails on its first bad record.
 */
#include "Vandrel/data/model/EventModel.h"

#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/model/JsonReader.h"

#include <QJsonValue>
#include <QTimeZone>

#include <algorithm>
#include <iterator>

namespace vandrel {

// Both instants are stored in UTC whatever time spec the caller passed, so equality and hashing on
// milliseconds since the epoch agree.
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
    // Normalising allocates, so it runs only when the raw strings differ, as with a precomposed é
    // against e followed by a combining acute accent.
    return a == b
        || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Two absent values are equal; one absent and one present never are.
    return !a || sameText(*a, *b);
}

size_t hashText(const QString &text, size_t seed)
{
    // The hash must agree with sameText, so it always normalises: strings equal only after NFC
    // then hash alike.
    return qHash(text.normalized(QString::NormalizationForm_C), seed);
}

size_t hashText(const std::optional<QString> &text, size_t seed)
{
    // Absent text still feeds a value into the seed, so every member advances the chain.
    return text ? hashText(*text, seed) : ::qHash(-1, seed);
}

size_t hashFlag(const std::optional<bool> &flag, size_t seed)
{
    // Absent, false and true feed -1, 0 and 1, three distinct values.
    return ::qHash(flag ? int(*flag) : -1, seed);
}

// The optional members, each a text or a flag, with their keys in the JSON
// form: compared, hashed, written and read in this order.
struct OptionalMember {
    QLatin1String key;
    // Each row sets one pointer; rows that give only a text pointer leave flag null, and every
    // user tests text first to pick the kind.
    std::optional<QString> CalendarEvent::*text = nullptr;
    std::optional<bool> CalendarEvent::*flag = nullptr;
};

// A new optional member of CalendarEvent needs a row here, or it is left out of equality, hashing
// and both JSON directions.
constexpr OptionalMember optionalMembers[] = {
    {QLatin1String("googleTask"), nullptr, &CalendarEvent::googleTask},
    {QLatin1String("taskID"), &CalendarEvent::taskID},
    {QLatin1String("completed"), nullptr, &CalendarEvent::completed},
    {QLatin1String("notes"), &CalendarEvent::notes},
    {QLatin1String("htmlLink"), &CalendarEvent::htmlLink},
    {QLatin1String("calendarName"), &CalendarEvent::calendarName},
    {QLatin1String("calendarColour"), &CalendarEvent::calendarColour},
    {QLatin1String("isFree"), nullptr, &CalendarEvent::isFree},
    {QLatin1String("eventColour"), &CalendarEvent::eventColour},
    {QLatin1String("taskListID"), &CalendarEvent::taskListID},
    {QLatin1String("apiTaskID"), &CalendarEvent::apiTaskID},
    {QLatin1String("appleCalendar"), nullptr, &CalendarEvent::appleCalendar},
    {QLatin1String("appleCalendarID"), &CalendarEvent::appleCalendarID},
};

} // namespace

bool operator==(const CalendarEvent &a, const CalendarEvent &b)
{
    if (!(sameText(a.id, b.id) && sameText(a.title, b.title) && sameText(a.location, b.location)
          && a.start == b.start && a.end == b.end && a.isAllDay == b.isAllDay))
        return false;
    // all_of stops at the first optional member that differs.
    return std::all_of(std::begin(optionalMembers), std::end(optionalMembers), [&](const OptionalMember &m) {
        return m.text ? sameText(a.*m.text, b.*m.text) : a.*m.flag == b.*m.flag;
    });
}

size_t qHash(const CalendarEvent &e, size_t seed) noexcept
{
    // Each step takes the previous seed, so the result depends on this member order as well as the
    // values.
    seed = hashText(e.id, seed);
    seed = hashText(e.title, seed);
    seed = hashText(e.location, seed);
    seed = ::qHash(e.start.toMSecsSinceEpoch(), seed);
    seed = ::qHash(e.end.toMSecsSinceEpoch(), seed);
    seed = ::qHash(e.isAllDay, seed);
    for (const OptionalMember &m : optionalMembers)
        seed = m.text ? hashText(e.*m.text, seed) : hashFlag(e.*m.flag, seed);
    return seed;
}

// ---- Dates ---------------------------------------------------------------

namespace {

// Reads exactly `count` characters from `from`, which the caller has bounded by the length check;
// any non-digit gives -1. For example, digits("2025-01-15T09:00:00Z", 0, 4) gives 2025, while a
// "+" or a space gives -1.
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
    // Only "2025-01-15T09:00:00Z" (20) or "2025-01-15T09:00:00+02:00" (25) lengths pass, so
    // fractional seconds are rejected here.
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
    // QDate rejects month 13 or 30 February; QTime::isValid rejects hour 24 and second 60.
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
        // An offset above 23:59 or without its colon is rejected.
        if ((sign != u'+' && sign != u'-') || text[22] != u':' || oh < 0 || om < 0 || oh > 23 || om > 59)
            return std::nullopt;
        // "+05:30" gives 19800 seconds and "-05:30" gives -19800.
        offsetSeconds = (sign == u'-' ? -1 : 1) * (oh * 3600 + om * 60);
    }
    const QDateTime local(date, QTime(hour, minute, second), Qt::OffsetFromUTC, offsetSeconds);
    // "2025-01-15T09:00:00+02:00" comes back as 07:00:00 UTC on the same day.
    return local.toUTC();
}

QString formatInternetDateTime(const QDateTime &instant)
{
    // Going through whole seconds drops milliseconds, so 09:00:00.750Z is written as
    // "…T09:00:00Z", a 20-character form that parseInternetDateTime reads back.
    return QDateTime::fromSecsSinceEpoch(instant.toSecsSinceEpoch(), Qt::UTC).toString(Qt::ISODate);
}

// ---- JSON form -----------------------------------------------------------

namespace {

using json::Reader;

QDateTime requiredDate(const Reader &r, QLatin1String key)
{
    // A missing or non-string value throws inside requiredString; a string of the wrong shape
    // throws here, at a path such as "events[3].start".
    const auto date = parseInternetDateTime(r.requiredString(key));
    if (!date)
        throw DecodeError(r.path(key), QStringLiteral("not an internet date-time"));
    return *date;
}

void put(QJsonObject &object, const OptionalMember &member, const CalendarEvent &e)
{
    // Absent optionals are left out; a flag holding false is still written, since only presence is
    // tested.
    if (member.text && e.*member.text)
        object.insert(member.key, *(e.*member.text));
    else if (member.flag && e.*member.flag)
        object.insert(member.key, *(e.*member.flag));
}

CalendarEvent decode(const Reader &r)
{
    CalendarEvent e(r.requiredString(QLatin1String("id")), r.requiredString(QLatin1String("title")),
                    r.optionalString(QLatin1String("location")), requiredDate(r, QLatin1String("start")),
                    requiredDate(r, QLatin1String("end")), r.requiredBool(QLatin1String("isAllDay")));
    for (const OptionalMember &m : optionalMembers) {
        // Each row is read by its kind; a value of the wrong type throws and fails the whole
        // record.
        if (m.text)
            e.*m.text = r.optionalString(m.key);
        else
            e.*m.flag = r.optionalBool(m.key);
    }
    return e;
}

} // namespace

QJsonObject toJson(const CalendarEvent &e)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), e.id);
    o.insert(QStringLiteral("title"), e.title);
    if (e.location)
        o.insert(QStringLiteral("location"), *e.location);
    o.insert(QStringLiteral("start"), formatInternetDateTime(e.start));
    o.insert(QStringLiteral("end"), formatInternetDateTime(e.end));
    o.insert(QStringLiteral("isAllDay"), e.isAllDay);
    for (const OptionalMember &m : optionalMembers)
        put(o, m, e);
    return o;
}

CalendarEvent eventFromJson(const QJsonObject &object)
{
    // The record name makes errors read as "CalendarEvent.start".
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
        // The index makes the reader name its place "events[i]"; the first throw discards the list
        // built so far.
        events.append(decode(Reader(item.toObject(), QStringLiteral("events"), i)));
    }
    return events;
}

} // namespace vandrel
