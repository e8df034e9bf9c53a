#pragma once

// The stand-in's OAuth state: refresh tokens with their scopes, the access
// tokens made from them, and single-use authorization codes.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace fakegoogle {

class OAuth {
public:
    struct Code {
        QString clientId;
        QString redirectUri;
        QString challenge;
        QStringList scopes;
        QDateTime expires;
        bool used = false;
    };
    enum class AccessCheck { Valid, Invalid };

    void clear();
    void addRefreshToken(const QString &token, const QStringList &scopes);
    QString mintRefreshToken(const QStringList &scopes);
    QString mintAccessToken(const QStringList &scopes, const QString &refreshToken = {});
    QString mintCode(const Code &code);

    // The scopes of a live refresh token.
    std::optional<QStringList> refreshScopes(const QString &token) const;
    // The scopes of a live access token.
    std::optional<QStringList> accessScopes(const QString &token) const;
    // Takes a valid, unused code; nullopt when it is unknown, used or expired.
    std::optional<Code> code(const QString &code) const;
    void markUsed(const QString &code);

    // Revokes a refresh token or an access token together with its whole grant.
    bool revoke(const QString &token);
    void expireAccessTokens();
    QStringList issuedSecrets() const;

private:
    struct Refresh {
        QStringList scopes;
        bool revoked = false;
    };
    struct Access {
        QStringList scopes;
        QString refreshToken;
        QDateTime expires;
        bool revoked = false;
    };

    QHash<QString, Refresh> refresh_;
    QHash<QString, Access> access_;
    QHash<QString, Code> codes_;
};

QString randomToken(int bytes);
// BASE64URL(SHA-256(verifier)) without padding.
QString s256Challenge(const QString &verifier);

}  // namespace fakegoogle
