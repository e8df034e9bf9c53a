/*
 * Decodes Google's calendar and task JSON bodies into plain records, with errors that name exactly
 * where the body failed. bodyReader parses a body into a Reader over its top object; each read
 * function pulls its keys from a Reader, and nested objects and list elements get child Readers
 * that point back at their parent. The parent chain is walked only to build the place in a
 * DecodeError, such as GList.items[3].start.dateTime for a number where a string belongs.
 */
#include "Vandrel/data/GoogleRecords.h"

#include "Vandrel/data/Error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace vandrel::google {

namespace {

// QJsonObject::value gives Undefined for an absent key, which is why it reads as "missing".
QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a Boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("missing");
}

// Reads the keys of one JSON object by the record's rules. Its place in the
// body ("GList.items[3].start") is spelled out only when something fails.
class Reader
{
public:
    // A top-level reader has no parent; its place is just the record name.
    Reader(QJsonObject object, QString record) : m_object(std::move(object)), m_record(std::move(record)) {}

    QString requiredString(QLatin1String key) const
    {
        // Required reads take the raw value, so null fails as "found null" and an absent key as
        // "found missing".
        const QJsonValue value = m_object.value(key);
        if (!value.isString())
            fail(key, QStringLiteral("a string"), value);
        return value.toString();
    }

    std::optional<QString> optionalString(QLatin1String key) const
    {
        // Optional reads treat null like an absent key: {"summary": null} gives nullopt, while any
        // other non-string still fails.
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isString())
            fail(key, QStringLiteral("a string"), value);
        return value.toString();
    }

    std::optional<bool> optionalBool(QLatin1String key) const
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isBool())
            fail(key, QStringLiteral("a Boolean"), value);
        return value.toBool();
    }

    Reader requiredObject(QLatin1String key) const
    {
        const QJsonValue value = m_object.value(key);
        if (!value.isObject())
            fail(key, QStringLiteral("an object"), value);
        // The child holds a raw pointer to this Reader, so it may not outlive it; the read
        // functions use each child only within the expression that made it.
        return Reader(value.toObject(), this, key);
    }

    // Each element is read with `element`; the first bad one fails the list.
    template<typename T, typename ReadElement>
    std::optional<QList<T>> optionalList(QLatin1String key, ReadElement element) const
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        return list<T>(key, value, element);
    }

    template<typename T, typename ReadElement>
    QList<T> requiredList(QLatin1String key, ReadElement element) const
    {
        // Unlike optionalList, a missing or null key fails here as "expected an array".
        return list<T>(key, m_object.value(key), element);
    }

private:
    // m_key is a view, not a copy; every key passed in this file is a string literal, which
    // outlives the readers.
    Reader(QJsonObject object, const Reader *parent, QLatin1String key, qsizetype index = -1)
        : m_object(std::move(object)), m_parent(parent), m_key(key), m_index(index)
    {
    }

    // The value, or undefined for a missing key and for null.
    QJsonValue present(QLatin1String key) const
    {
        const QJsonValue value = m_object.value(key);
        return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
    }

    template<typename T, typename ReadElement>
    QList<T> list(QLatin1String key, const QJsonValue &value, ReadElement element) const
    {
        if (!value.isArray())
            fail(key, QStringLiteral("an array"), value);
        const QJsonArray array = value.toArray();
        QList<T> result;
        // The first element that isn't an object, or that its reader rejects, throws and discards
        // the elements read so far.
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue item = array[i];
            if (!item.isObject()) {
                // The index goes into the place, so a string at position 2 fails as
                // GList.items[2], expected an object, found a string.
                throw DecodeError(QStringLiteral("%1[%2]").arg(path(key)).arg(i),
                                  QStringLiteral("expected an object, found %1").arg(typeName(item)));
            }
            // Passing key and i lets the element's where() read items[i].
            result.append(element(Reader(item.toObject(), this, key, i)));
        }
        return result;
    }

    QString where() const
    {
        // Walks up one level per call: element 3 of "items" under the root "GList" gives
        // GList.items[3].
        if (!m_parent)
            return m_record;
        const QString at = m_parent->path(m_key);
        // m_index is -1 for objects reached by key, so only list elements get a bracket.
        return m_index < 0 ? at : QStringLiteral("%1[%2]").arg(at).arg(m_index);
    }

    QString path(QLatin1String key) const { return where() + u'.' + key; }

    // Always throws, so the return after a failed check is never reached with a wrong type.
    [[noreturn]] void fail(QLatin1String key, const QString &expected, const QJsonValue &found) const
    {
        throw DecodeError(path(key), QStringLiteral("expected %1, found %2").arg(expected, typeName(found)));
    }

    QJsonObject m_object;
    QString m_record;
    const Reader *m_parent = nullptr;
    QLatin1String m_key;
    qsizetype m_index = -1;
};

Reader bodyReader(const QByteArray &body, const QString &record)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Invalid JSON and a non-object top level both fail with just the record name as the place.
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(record, QStringLiteral("not JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        throw DecodeError(record, QStringLiteral("not a JSON object"));
    return Reader(document.object(), record);
}

GCal readCal(const Reader &r)
{
    // Only id is required; every other calendar field may be absent or null.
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
    // start and end must be objects, but inside them dateTime and date are both optional.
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
    // Only id is required; a null or absent deleted flag gives nullopt.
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
    const Reader r = bodyReader(body, QStringLiteral("GCalList"));
    // A calendar list may leave out items entirely, giving nullopt rather than an empty list.
    return GCalList{r.optionalList<GCal>(QLatin1String("items"), readCal)};
}

GList GList::decode(const QByteArray &body)
{
    const Reader r = bodyReader(body, QStringLiteral("GList"));
    // An event page must carry an items array; without one the whole page fails.
    return GList{r.requiredList<GEvent>(QLatin1String("items"), readEvent),
                 r.optionalString(QLatin1String("nextPageToken"))};
}

GTaskLists GTaskLists::decode(const QByteArray &body)
{
    const Reader r = bodyReader(body, QStringLiteral("GTaskLists"));
    return GTaskLists{r.optionalList<GTaskList>(QLatin1String("items"), readTaskList)};
}

GTasks GTasks::decode(const QByteArray &body)
{
    const Reader r = bodyReader(body, QStringLiteral("GTasks"));
    // As with events, an absent nextPageToken marks the last page.
    return GTasks{r.optionalList<GTask>(QLatin1String("items"), readTask),
                  r.optionalString(QLatin1String("nextPageToken"))};
}

} // namespace vandrel::google
