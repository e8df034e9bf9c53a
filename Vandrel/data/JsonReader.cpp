/*
 * A second strict JSON reader whose error locations are built only when needed. A nested Reader
 * keeps a pointer to its parent and the key it came from, and where() walks that chain when an
 * error is thrown. Errors state what was expected and which type was found. Optional getters treat
 * null as absent through present, but requiredString, requiredBool and requiredObject read the raw
 * value, so a null there fails with "found null". A child Reader holds its parent by address, so
 * it must not outlive the Reader it came from.
 */
#include "Vandrel/data/JsonReader.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace vandrel::json {

namespace {

// Gives the found type for messages; Undefined, which is what a missing key reads as, falls
// through to "missing".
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

// The root form: its location is the record name alone.
Reader::Reader(QJsonObject object, QString record, qsizetype index)
    : m_object(std::move(object)), m_record(std::move(record)), m_index(index)
{
}

// The child form: it stores its parent and key rather than a built string, so no text is made
// unless an error needs it.
Reader::Reader(QJsonObject object, const Reader *parent, QLatin1String key, qsizetype index)
    : m_object(std::move(object)), m_parent(parent), m_key(key), m_index(index)
{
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
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

QString Reader::where() const
{
    // A root uses its record name; a child asks its parent for that parent's path plus the child's
    // own key. An index of zero or more appends "[n]": a child "start" of root "event" gives
    // "event.start" with index -1, and "event.start[2]" with index 2.
    const QString at = m_parent ? m_parent->path(m_key) : m_record;
    return m_index < 0 ? at : QStringLiteral("%1[%2]").arg(at).arg(m_index);
}

QString Reader::path(QLatin1String key) const
{
    return where() + u'.' + key;
}

void Reader::fail(QLatin1String key, const QString &expected, const QJsonValue &found) const
{
    // The location is this Reader's path plus the key; the message reads, for example, "expected a
    // string, found a number".
    throw DecodeError(path(key), QStringLiteral("expected %1, found %2").arg(expected, typeName(found)));
}

void Reader::failElement(QLatin1String key, qsizetype index, const QJsonValue &found) const
{
    // Used for a list element that is not an object; the location carries the element's index,
    // such as "events.items[3]".
    throw DecodeError(QStringLiteral("%1[%2]").arg(path(key)).arg(index),
                      QStringLiteral("expected an object, found %1").arg(typeName(found)));
}

QString Reader::requiredString(QLatin1String key) const
{
    // The raw value is read, not present's result, so a null key reports "found null" and an
    // absent one "found missing".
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
    // The child keeps `this` as its parent, so it is valid only while this Reader lives; -1 means
    // no "[n]" is added.
    return Reader(value.toObject(), this, key, -1);
}

std::optional<Reader> Reader::optionalObject(QLatin1String key) const
{
    // An absent or null key gives none; any other non-object still fails inside requiredObject.
    if (present(key).isUndefined())
        return std::nullopt;
    return requiredObject(key);
}

std::optional<QMap<QString, QString>> Reader::optionalStringMap(QLatin1String key) const
{
    const std::optional<Reader> object = optionalObject(key);
    if (!object)
        return std::nullopt;
    QMap<QString, QString> map;
    for (auto it = object->m_object.begin(); it != object->m_object.end(); ++it) {
        if (!it.value().isString()) {
            // The location is built from the map's where() plus the inner key, the same form
            // path() produces.
            throw DecodeError(object->where() + u'.' + it.key(),
                              QStringLiteral("expected a string, found %1").arg(typeName(it.value())));
        }
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

} // namespace vandrel::json
