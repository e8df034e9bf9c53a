/*
 * Helpers for handling requests: form and query decoding, path splitting and matching, JSON body
 * parsing, reading maxResults, and page tokens. A page token is the Base64url text of a
 * collection, an offset and a short hash of the filter parameters, so readPageToken accepts it
 * back only for the same collection and filters.
 */
#include "fakegoogle/Util.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace fakegoogle {

namespace {
QString decodeComponent(QByteArray text)
{
    // Pluses become spaces before percent-decoding, so a literal plus must arrive as %2B.
    text.replace('+', ' ');
    return QUrl::fromPercentEncoding(text);
}
}  // namespace

QueryItems decodeForm(const QByteArray &encoded)
{
    QueryItems items;
    for (const QByteArray &pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            items.append({decodeComponent(pair), QString()});
        else
            items.append({decodeComponent(pair.left(equals)), decodeComponent(pair.mid(equals + 1))});
    }
    return items;
}

QString firstValue(const QueryItems &items, const QString &name)
{
    for (const auto &[key, value] : items) {
        if (key == name)
            return value.isNull() ? QStringLiteral("") : value;
    }
    return {};
}

bool hasDuplicateNames(const QueryItems &items)
{
    QStringList seen;
    for (const auto &item : items) {
        if (seen.contains(item.first))
            return true;
        seen.append(item.first);
    }
    return false;
}

QStringList decodedSegments(const QByteArray &rawPath)
{
    QStringList segments;
    // Splitting happens before decoding, so %2F stays inside one segment, and empty segments from
    // // or a trailing slash are dropped.
    for (const QByteArray &segment : rawPath.split('/')) {
        if (!segment.isEmpty())
            segments.append(QUrl::fromPercentEncoding(segment));
    }
    return segments;
}

std::optional<QJsonObject> parseObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Valid JSON that is not an object, such as an array, is also rejected.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QString makePageToken(const QString &collection, qsizetype offset, const QString &fingerprint, bool withPlus)
{
    const QString plain = collection + QLatin1Char('\n') + QString::number(offset) + QLatin1Char('\n') + fingerprint;
    const QString token = QString::fromLatin1(
        plain.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    return withPlus ? QLatin1Char('+') + token : token;
}

std::optional<qsizetype> readPageToken(const QString &token, const QString &collection,
                                       const QString &fingerprint)
{
    // The optional leading plus from makePageToken is stripped before decoding.
    const QString encoded = token.startsWith(QLatin1Char('+')) ? token.mid(1) : token;
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QStringList parts = QString::fromUtf8(*decoded).split(QLatin1Char('\n'));
    if (parts.size() != 3 || parts[0] != collection || parts[2] != fingerprint)
        return std::nullopt;
    bool ok = false;
    const qsizetype offset = parts[1].toLongLong(&ok);
    // Offset 0 is refused; listTasks issues tokens only for a positive offset.
    if (!ok || offset <= 0)
        return std::nullopt;
    return offset;
}

QString fingerprint(const QueryItems &items, const QStringList &names)
{
    QByteArray plain;
    for (const QString &name : names)
        plain += name.toUtf8() + '=' + firstValue(items, name).toUtf8() + '\n';
    // Only the first 12 hex digits of the SHA-1 are kept.
    return QString::fromLatin1(QCryptographicHash::hash(plain, QCryptographicHash::Sha1).toHex().left(12));
}

bool pathMatches(const QString &pattern, const QString &path)
{
    QString expression;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('*')) {
            const bool deep = i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('*');
            expression += deep ? QStringLiteral(".*") : QStringLiteral("[^/]*");
            if (deep)
                ++i;
        } else {
            expression += QRegularExpression::escape(pattern.at(i));
        }
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(path).hasMatch();
}

std::optional<int> maxResults(const QueryItems &query, int fallback, int max)
{
    const QString text = firstValue(query, QStringLiteral("maxResults"));
    if (text.isNull())
        return fallback;
    bool ok = false;
    const int value = text.toInt(&ok);
    // Non-numbers and values below 1 give nullopt; larger values are clipped, so 500 with max 100
    // gives 100.
    if (!ok || value < 1)
        return std::nullopt;
    return std::min(value, max);
}

}  // namespace fakegoogle
