#pragma once

#include "Vandrel/data/model/Error.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1String>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

// Strict reading of JSON records: a required key that is missing, null or of
// another type, and an optional key of another type, fail the whole record
// with DecodeError; null counts as absent; unknown keys are ignored. The
// error names the place ("GList.items[3].start.dateTime") and never quotes
// the value, so a body holding a secret cannot reach a log through it. The
// place is spelled out only when something fails.
namespace vandrel::json {

class Reader
{
public:
    // `record` names the object in errors; with an index, it is `record[index]`.
    Reader(QJsonObject object, QString record, qsizetype index = -1);

    // The body parsed as one JSON object.
    static Reader ofBody(const QByteArray &body, const QString &record);

    QString requiredString(QLatin1String key) const;
    std::optional<QString> optionalString(QLatin1String key) const;
    bool requiredBool(QLatin1String key) const;
    std::optional<bool> optionalBool(QLatin1String key) const;
    Reader requiredObject(QLatin1String key) const;
    std::optional<Reader> optionalObject(QLatin1String key) const;
    // An object whose values are all strings.
    std::optional<QMap<QString, QString>> optionalStringMap(QLatin1String key) const;

    // Each element must be an object and is read with `element(Reader)`; the
    // first bad one fails the list.
    template<typename T, typename ReadElement>
    QList<T> requiredList(QLatin1String key, ReadElement element) const
    {
        return list<T>(key, m_object.value(key), element);
    }

    template<typename T, typename ReadElement>
    std::optional<QList<T>> optionalList(QLatin1String key, ReadElement element) const
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        return list<T>(key, value, element);
    }

    // "record.key", or deeper.
    QString path(QLatin1String key) const;
    [[noreturn]] void fail(QLatin1String key, const QString &expected, const QJsonValue &found) const;

private:
    // Where an object sits in the body; nested readers share their parents'
    // places, so a reader stays valid on its own, copied or kept.
    struct Place {
        std::shared_ptr<const Place> parent;
        QString record;     // the outermost object's name
        QLatin1String key;  // under the parent
        qsizetype index = -1;
        QString text() const;
    };

    Reader(QJsonObject object, std::shared_ptr<const Place> place);
    Reader nested(const QJsonObject &object, QLatin1String key, qsizetype index) const;

    // The value, or undefined for a missing key and for null.
    QJsonValue present(QLatin1String key) const;
    QString where() const;
    [[noreturn]] void failElement(QLatin1String key, qsizetype index, const QJsonValue &found) const;

    template<typename T, typename ReadElement>
    QList<T> list(QLatin1String key, const QJsonValue &value, ReadElement element) const
    {
        if (!value.isArray())
            fail(key, QStringLiteral("an array"), value);
        const QJsonArray array = value.toArray();
        QList<T> result;
        result.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue item = array[i];
            if (!item.isObject())
                failElement(key, i, item);
            result.append(element(nested(item.toObject(), key, i)));
        }
        return result;
    }

    QJsonObject m_object;
    std::shared_ptr<const Place> m_place;
};

} // namespace vandrel::json
