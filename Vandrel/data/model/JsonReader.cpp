/*
 * Implements json::Reader, whose getters either return a typed value or throw DecodeError naming
 * where the key sits in the body. A reader holds its object and a shared chain of Place links. The
 * readers made for nested objects and list elements add a link to their parent, and the dotted
 * path is built by walking that chain only when an error is thrown. Required getters accept
 * exactly one JSON type, while optional getters first turn a missing key or null into absent
 * through present().
 */
#include "Vandrel/data/model/JsonReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace vandrel::json {

namespace {

// Names only the type found, never the value; a missing key reads as Undefined and falls through
// to "missing".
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

} // namespace

QString Reader::Place::text() const
{
    // Record "GList", element 3 under "items", then key "start" gives "GList" → "GList.items[3]" →
    // "GList.items[3].start".
    const QString at = parent ? parent->text() + u'.' + key : record;
    return index < 0 ? at : QStringLiteral("%1[%2]").arg(at).arg(index);
}

Reader::Reader(QJsonObject object, QString record, qsizetype index)
    : m_object(std::move(object)), m_place(std::make_shared<const Place>(Place{nullptr, std::move(record), {}, index}))
{
}

Reader::Reader(QJsonObject object, std::shared_ptr<const Place> place)
    : m_object(std::move(object)), m_place(std::move(place))
{
}

Reader Reader::nested(const QJsonObject &object, QLatin1String key, qsizetype index) const
{
    // The new Place holds a shared pointer to this reader's, so the parent chain outlives this
    // reader.
    return Reader(object, std::make_shared<const Place>(Place{m_place, {}, key, index}));
}

Reader Reader::ofBody(const QByteArray &body, const QString &record)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(record, QStringLiteral("not JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        throw DecodeError(record, QStringLiteral("not a JSON object"));
    return Reader(document.object(), record);
}

QJsonValue Reader::present(QLatin1String key) const
{
    const QJsonValue value = m_object.value(key);
    // Null becomes undefined for the optional getters; the required getters read m_object
    // directly, so null fails them as "found null".
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

QString Reader::where() const
{
    return m_place->text();
}

QString Reader::path(QLatin1String key) const
{
    return where() + u'.' + key;
}

void Reader::fail(QLatin1String key, const QString &expected, const QJsonValue &found) const
{
    // The message has the form "expected a string, found a number" at "record.key".
    throw DecodeError(path(key), QStringLiteral("expected %1, found %2").arg(expected, typeName(found)));
}

void Reader::failElement(QLatin1String key, qsizetype index, const QJsonValue &found) const
{
    // The index follows the key's path, as in "GList.items[3]".
    throw DecodeError(QStringLiteral("%1[%2]").arg(path(key)).arg(index),
                      QStringLiteral("expected an object, found %1").arg(typeName(found)));
}

QString Reader::requiredString(QLatin1String key) const
{
    const QJsonValue value = m_object.value(key);
    if (!value.isString())
        fail(key, QStringLiteral("a string"), value);
    return value.toString();
}

std::optional<QString> Reader::optionalString(QLatin1String key) const
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        fail(key, QStringLiteral("a string"), value);
    return value.toString();
}

bool Reader::requiredBool(QLatin1String key) const
{
    const QJsonValue value = m_object.value(key);
    if (!value.isBool())
        fail(key, QStringLiteral("a Boolean"), value);
    return value.toBool();
}

std::optional<bool> Reader::optionalBool(QLatin1String key) const
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isBool())
        fail(key, QStringLiteral("a Boolean"), value);
    return value.toBool();
}

Reader Reader::requiredObject(QLatin1String key) const
{
    const QJsonValue value = m_object.value(key);
    if (!value.isObject())
        fail(key, QStringLiteral("an object"), value);
    return nested(value.toObject(), key, -1);
}

std::optional<Reader> Reader::optionalObject(QLatin1String key) const
{
    if (present(key).isUndefined())
        return std::nullopt;
    // A present value of another type reaches requiredObject and fails there with its type.
    return requiredObject(key);
}

std::optional<QMap<QString, QString>> Reader::optionalStringMap(QLatin1String key) const
{
    const std::optional<Reader> object = optionalObject(key);
    if (!object)
        return std::nullopt;
    QMap<QString, QString> map;
    // An empty object gives an empty map; the first non-string value fails the whole map at
    // "place.key".
    for (auto it = object->m_object.begin(); it != object->m_object.end(); ++it) {
        if (!it.value().isString()) {
            throw DecodeError(object->where() + u'.' + it.key(),
                              QStringLiteral("expected a string, found %1").arg(typeName(it.value())));
        }
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

} // namespace vandrel::json
