#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace fakegoogle {

using QueryItems = QList<QPair<QString, QString>>;

// "a=1&b=x+y" → [("a","1"),("b","x y")]; names and values percent-decoded.
QueryItems decodeForm(const QByteArray &encoded);
// The first value of `name`, or a null QString.
QString firstValue(const QueryItems &items, const QString &name);
bool hasDuplicateNames(const QueryItems &items);

// The segments of an encoded path, each decoded on its own so that "a%2Fb"
// stays one segment. Empty segments are dropped.
QStringList decodedSegments(const QByteArray &rawPath);

// A JSON object body; nullopt when the body is not one.
std::optional<QJsonObject> parseObject(const QByteArray &body);

// Opaque page tokens bound to one collection and one query. `withPlus` puts
// a "+" in front, which a client that sends it unencoded turns into a space.
QString makePageToken(const QString &collection, qsizetype offset, const QString &fingerprint,
                      bool withPlus = false);
// The offset, or nullopt when the token belongs elsewhere or is malformed.
std::optional<qsizetype> readPageToken(const QString &token, const QString &collection,
                                       const QString &fingerprint);
QString fingerprint(const QueryItems &items, const QStringList &names);

// "*" matches a run without "/", "**" any run; the whole path must match.
bool pathMatches(const QString &pattern, const QString &path);

// A page size from "maxResults": nullopt when it is not a whole number in 1..max.
std::optional<int> maxResults(const QueryItems &query, int fallback, int max);

}  // namespace fakegoogle
