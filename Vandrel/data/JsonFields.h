#pragma once

#include "Vandrel/data/Error.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

// Strict reading of Google's JSON records: an absent or null optional key is
// empty, a value of another type fails the whole record with DecodeError.
// Errors name the key, never quote the body.
namespace vandrel::json {

// The body parsed as one JSON object.
QJsonObject objectOf(const QByteArray &body, const QString &where);

class Fields
{
public:
    Fields(QJsonObject object, QString where) : m_object(std::move(object)), m_where(std::move(where)) {}

    QString requiredString(const QString &key) const;
    std::optional<QString> optionalString(const QString &key) const;
    Fields requiredObject(const QString &key) const;
    std::optional<Fields> optionalObject(const QString &key) const;
    QJsonArray requiredArray(const QString &key) const;
    // An object whose values are all strings.
    std::optional<QMap<QString, QString>> optionalStringMap(const QString &key) const;

    QString where() const { return m_where; }

private:
    QJsonValue present(const QString &key) const;
    [[noreturn]] void fail(const QString &key, const QJsonValue &value) const;

    QJsonObject m_object;
    QString m_where;
};

} // namespace vandrel::json
