#include "Vandrel/data/google/GoogleRecords.h"

#include "Vandrel/data/model/JsonReader.h"


namespace vandrel::google {

namespace {

using json::Reader;

GCal readCal(const Reader &r)
{
    return GCal{
        r.requiredString(QLatin1String("id")),
        r.optionalString(QLatin1String("summary")),
        r.optionalBool(QLatin1String("primary")),
        r.optionalBool(QLatin1String("selected")),
        r.optionalString(QLatin1String("accessRole")),
        r.optionalString(QLatin1String("backgroundColor")),
    };
}

GTime readTime(const Reader &r)
{
    return GTime{r.optionalString(QLatin1String("dateTime")), r.optionalString(QLatin1String("date"))};
}

GEvent readEvent(const Reader &r)
{
    return GEvent{
        r.requiredString(QLatin1String("id")),
        r.optionalString(QLatin1String("colorId")),
        r.optionalString(QLatin1String("transparency")),
        r.optionalString(QLatin1String("summary")),
        r.optionalString(QLatin1String("description")),
        r.optionalString(QLatin1String("location")),
        r.optionalString(QLatin1String("status")),
        r.optionalString(QLatin1String("htmlLink")),
        readTime(r.requiredObject(QLatin1String("start"))),
        readTime(r.requiredObject(QLatin1String("end"))),
    };
}

GTaskList readTaskList(const Reader &r)
{
    return GTaskList{r.requiredString(QLatin1String("id"))};
}

GTask readTask(const Reader &r)
{
    return GTask{
        r.requiredString(QLatin1String("id")),
        r.optionalString(QLatin1String("title")),
        r.optionalString(QLatin1String("notes")),
        r.optionalString(QLatin1String("status")),
        r.optionalString(QLatin1String("due")),
        r.optionalString(QLatin1String("webViewLink")),
        r.optionalBool(QLatin1String("deleted")),
    };
}

} // namespace

GCalList GCalList::decode(const QByteArray &body)
{
    const Reader r = Reader::ofBody(body, QStringLiteral("GCalList"));
    return GCalList{r.optionalList<GCal>(QLatin1String("items"), readCal)};
}

GList GList::decode(const QByteArray &body)
{
    const Reader r = Reader::ofBody(body, QStringLiteral("GList"));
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
    return GTasks{r.optionalList<GTask>(QLatin1String("items"), readTask),
                  r.optionalString(QLatin1String("nextPageToken"))};
}

} // namespace vandrel::google
