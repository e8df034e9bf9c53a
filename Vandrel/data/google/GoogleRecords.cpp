/*
 * Decodes the Google list bodies into the record structs with json::Reader. Each record is
 * described by a list of key/member pairs. readRecord reads them in order, and the overload of
 * read chosen by the member's type decides whether the key is required text, optional text or
 * bool, or a required nested time object.
 */
#include "Vandrel/data/google/GoogleRecords.h"

#include "Vandrel/data/model/JsonReader.h"


namespace vandrel::google {

namespace {

using json::Reader;

// One key of a record and the member it fills. The member's type says how the
// key is read: a text or an object is required, an optional value is not.
template<typename Record, typename Value>
struct Field {
    // A Latin-1 view of the key, not a copy, so the text passed to field must outlive the Field;
    // string literals do.
    QLatin1String key;
    Value Record::*member;
};

template<typename Record, typename Value>
constexpr Field<Record, Value> field(const char *key, Value Record::*member)
{
    return {QLatin1String(key), member};
}

// Declared ahead because the GTime overload of read below calls it before its definition, and it
// in turn uses readRecord.
GTime readTime(const Reader &r);

void read(const Reader &r, QLatin1String key, QString &value)
{
    value = r.requiredString(key);
}

void read(const Reader &r, QLatin1String key, std::optional<QString> &value)
{
    value = r.optionalString(key);
}

void read(const Reader &r, QLatin1String key, std::optional<bool> &value)
{
    value = r.optionalBool(key);
}

void read(const Reader &r, QLatin1String key, GTime &value)
{
    // A required object: a missing start or end throws, while an object with neither dateTime nor
    // date still reads.
    value = readTime(r.requiredObject(key));
}

// The record's fields, read in the order given.
template<typename Record, typename... Values>
Record readRecord(const Reader &r, Field<Record, Values>... fields)
{
    Record record;
    (read(r, fields.key, record.*fields.member), ...);
    return record;
}

GTime readTime(const Reader &r)
{
    return readRecord(r, field("dateTime", &GTime::dateTime), field("date", &GTime::date));
}

GCal readCal(const Reader &r)
{
    return readRecord(r, field("id", &GCal::id), field("summary", &GCal::summary), field("primary", &GCal::primary),
                      field("selected", &GCal::selected), field("accessRole", &GCal::accessRole),
                      field("backgroundColor", &GCal::backgroundColor));
}

GEvent readEvent(const Reader &r)
{
    return readRecord(r, field("id", &GEvent::id), field("colorId", &GEvent::colorId),
                      field("transparency", &GEvent::transparency), field("summary", &GEvent::summary),
                      field("description", &GEvent::description), field("location", &GEvent::location),
                      field("status", &GEvent::status), field("htmlLink", &GEvent::htmlLink),
                      field("start", &GEvent::start), field("end", &GEvent::end));
}

GTaskList readTaskList(const Reader &r)
{
    return readRecord(r, field("id", &GTaskList::id));
}

GTask readTask(const Reader &r)
{
    return readRecord(r, field("id", &GTask::id), field("title", &GTask::title), field("notes", &GTask::notes),
                      field("status", &GTask::status), field("due", &GTask::due),
                      field("webViewLink", &GTask::webViewLink), field("deleted", &GTask::deleted));
}

} // namespace

GCalList GCalList::decode(const QByteArray &body)
{
    const Reader r = Reader::ofBody(body, QStringLiteral("GCalList"));
    // "items" is optional here, so a calendar list without it decodes with items absent.
    return GCalList{r.optionalList<GCal>(QLatin1String("items"), readCal)};
}

GList GList::decode(const QByteArray &body)
{
    const Reader r = Reader::ofBody(body, QStringLiteral("GList"));
    // Unlike the other lists, an event page without "items" throws.
    return GList{r.requiredList<GEvent>(QLatin1String("items"), readEvent),
                 r.optionalString(QLatin1String("nextPageToken"))};
}

GTaskLists GTaskLists::decode(const QByteArray &body)
{
    const Reader r = Reader::ofBody(body, QStringLiteral("GTaskLists"));
    return GTaskLists{r.optionalList<GTaskList>(QLatin1String("items"), readTaskList)};
}

GTasks GTasks::decode(const QByteArray &body)
{
    const Reader r = Reader::ofBody(body, QStringLiteral("GTasks"));
    // An absent nextPageToken marks the last page.
    return GTasks{r.optionalList<GTask>(QLatin1String("items"), readTask),
                  r.optionalString(QLatin1String("nextPageToken"))};
}

} // namespace vandrel::google
