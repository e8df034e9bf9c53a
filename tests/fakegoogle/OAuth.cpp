/*
 * Keeps in-memory OAuth state in three hashes keyed by the token string: refresh grants, access
 * tokens tied to the refresh token they came from, and authorization codes. Each mint method makes
 * a random URL-safe token with a fixed prefix, stores it and hands it back. The lookup methods
 * return scopes or a code only while the entry is live. Redeeming a code takes two calls, code()
 * to read it and markUsed() to spend it, since code() leaves it untouched. revoke() spreads from
 * an access token to its whole grant.
 */
#include "fakegoogle/OAuth.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace fakegoogle {

namespace {
constexpr int accessLifetimeSeconds = 3599;
constexpr int codeLifetimeSeconds = 600;
}  // namespace

QString randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    // fillRange writes bytes / 4 random 32-bit words; for 24 bytes that is six words, which
    // Base64url turns into 32 characters with no padding.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString s256Challenge(const QString &verifier)
{
    // SHA-256 gives 32 bytes, so the unpadded Base64url challenge is always 43 characters.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

void OAuth::clear()
{
    refresh_.clear();
    access_.clear();
    codes_.clear();
}

void OAuth::addRefreshToken(const QString &token, const QStringList &scopes)
{
    // insert replaces an existing entry, so re-adding a revoked token makes it live again.
    refresh_.insert(token, Refresh{scopes, false});
}

QString OAuth::mintRefreshToken(const QStringList &scopes)
{
    const QString token = QStringLiteral("1//fake-") + randomToken(24);
    addRefreshToken(token, scopes);
    return token;
}

QString OAuth::mintAccessToken(const QStringList &scopes, const QString &refreshToken)
{
    const QString token = QStringLiteral("ya29.fake-") + randomToken(24);
    access_.insert(token, Access{scopes, refreshToken,
                                 QDateTime::currentDateTimeUtc().addSecs(accessLifetimeSeconds), false});
    return token;
}

QString OAuth::mintCode(const Code &code)
{
    const QString token = QStringLiteral("4/fake-") + randomToken(24);
    Code stored = code;
    // The expiry the caller passed is overwritten, so each code lives codeLifetimeSeconds from
    // minting.
    stored.expires = QDateTime::currentDateTimeUtc().addSecs(codeLifetimeSeconds);
    codes_.insert(token, stored);
    return token;
}

std::optional<QStringList> OAuth::refreshScopes(const QString &token) const
{
    const auto it = refresh_.constFind(token);
    if (it == refresh_.cend() || it->revoked)
        return std::nullopt;
    return it->scopes;
}

std::optional<QStringList> OAuth::accessScopes(const QString &token) const
{
    const auto it = access_.constFind(token);
    // An access token counts as expired at its expiry moment itself, which lets
    // expireAccessTokens() end every token by moving expiry one second back.
    if (it == access_.cend() || it->revoked || it->expires <= QDateTime::currentDateTimeUtc())
        return std::nullopt;
    return it->scopes;
}

std::optional<OAuth::Code> OAuth::code(const QString &code) const
{
    const auto it = codes_.constFind(code);
    if (it == codes_.cend() || it->used || it->expires <= QDateTime::currentDateTimeUtc())
        return std::nullopt;
    return *it;
}

void OAuth::markUsed(const QString &code)
{
    if (auto it = codes_.find(code); it != codes_.end())
        it->used = true;
}

bool OAuth::revoke(const QString &token)
{
    QString grant = token;
    if (auto it = access_.find(token); it != access_.end()) {
        it->revoked = true;
        // An access token minted without a refresh token leaves grant empty, so only that token is
        // revoked.
        grant = it->refreshToken;
    } else if (!refresh_.contains(token)) {
        return false;
    }
    if (grant.isEmpty())
        return true;
    if (auto it = refresh_.find(grant); it != refresh_.end())
        it->revoked = true;
    // Every access token minted from the grant is revoked, including ones the caller never named.
    for (Access &access : access_) {
        if (access.refreshToken == grant)
            access.revoked = true;
    }
    return true;
}

void OAuth::expireAccessTokens()
{
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-1);
    for (Access &access : access_)
        access.expires = past;
}

QStringList OAuth::issuedSecrets() const
{
    // The list includes revoked, used and expired entries, since entries leave the hashes only
    // through clear().
    return refresh_.keys() + access_.keys() + codes_.keys();
}

}  // namespace fakegoogle
