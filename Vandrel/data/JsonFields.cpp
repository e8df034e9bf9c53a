/*
 * Reads JSON records strictly. objectOf parses a body and requires an object at the top. Fields
 * wraps one object together with a dotted label that every error names. Each accessor looks its
 * key up through present, which treats null as absent, so optional getters return none for both
 * null and missing keys while required getters fail on them. Nested objects get a Fields whose
 * label has ".key" appended, so an error deep in a record names its full path, such as
 * "event.start.date".
 */
#include "Vandrel/data/JsonFields.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace vandrel::json {

QJsonObject objectOf(const QByteArray &body, const QString &where)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // A syntax error becomes a DecodeError carrying the parser's message, never the body itself.
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(where, error.errorString());
    if (!document.isObject())
        throw DecodeError(where, QStringLiteral("not an object"));
    return document.object();
}

QJsonValue Fields::present(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    // Null is folded into Undefined, so {"summary": null} reads the same as a record without
    // "summary".
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

void Fields::fail(const QString &key, const QJsonValue &value) const
{
    // Missing and null both report "missing"; any other mismatch, such as a number where a string
    // is wanted, reports "wrong type".
    throw DecodeError(m_where + u'.' + key,
                      value.isUndefined() || value.isNull() ? QStringLiteral("missing") : QStringLiteral("wrong type"));
}

QString Fields::requiredString(const QString &key) const
{
    const QJsonValue value = present(key);
    if (!value.isString())
        fail(key, value);
    return value.toString();
}

std::optional<QString> Fields::optionalString(const QString &key) const
{
    const QJsonValue value = present(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        fail(key, value);
    return value.toString();
}

Fields Fields::requiredObject(const QString &key) const
{
    const QJsonValue value = present(key);
    if (!value.isObject())
        fail(key, value);
    return Fields(value.toObject(), m_where + u'.' + key);
}

std::optional<Fields> Fields::optionalObject(const QString &key) const
{
    // Presence is checked first, so an absent or null key gives none; a present non-object still
    // fails in requiredObject.
    if (present(key).isUndefined())
        return std::nullopt;
    return requiredObject(key);
}

QJsonArray Fields::requiredArray(const QString &key) const
{
    const QJsonValue value = present(key);
    if (!value.isArray())
        fail(key, value);
    return value.toArray();
}

std::optional<QMap<QString, QString>> Fields::optionalStringMap(const QString &key) const
{
    const std::optional<Fields> object = optionalObject(key);
    if (!object)
        return std::nullopt;
    QMap<QString, QString> map;
    for (auto it = object->m_object.begin(); it != object->m_object.end(); ++it) {
        // A non-string value, null included, throws with the inner key under the map's own label,
        // such as "event.extendedProperties.private.x".
        if (!it.value().isString())
            object->fail(it.key(), it.value());
        map.insert(it.key(), it.value().toString());
    }
    return map;
}

} // namespace vandrel::json
