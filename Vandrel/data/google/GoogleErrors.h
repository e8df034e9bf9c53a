#pragma once

#include "Vandrel/data/model/Error.h"

#include <QNetworkReply>
#include <QString>
#include <QtGlobal>

namespace vandrel {

// A failure of the sign-in, of the keychain read before a request, or an HTTP
// answer that an operation does not accept.
class AuthError : public Error
{
public:
    enum class Kind { KeychainLocked, Http, NoCode, NoRefreshToken, NotSignedIn };

    static AuthError keychainLocked(qint32 status) { return AuthError(Kind::KeychainLocked, status, {}); }
    // `status` 0: the answer was not an HTTP answer.
    static AuthError http(int status, QString body) { return AuthError(Kind::Http, status, std::move(body)); }
    static AuthError noCode() { return AuthError(Kind::NoCode, 0, {}); }
    static AuthError noRefreshToken() { return AuthError(Kind::NoRefreshToken, 0, {}); }
    static AuthError notSignedIn() { return AuthError(Kind::NotSignedIn, 0, {}); }

    Kind kind() const { return m_kind; }
    qint32 keychainStatus() const { return m_kind == Kind::KeychainLocked ? m_value : 0; }
    int status() const { return m_kind == Kind::Http ? m_value : 0; }
    QString body() const { return m_body; }
    // A keychain failure because no Secret Service answers at all.
    bool isNoKeyring() const;
    // The OAuth error code of a token endpoint's answer ("invalid_grant",
    // "invalid_client"); empty for any other error or body.
    QString oauthError() const;

    // "http(404, <body>)", "keychainLocked(<code>)", "notSignedIn", …; a body
    // longer than a log line may hold is cut.
    QString describe() const override;

private:
    AuthError(Kind kind, qint32 value, QString body) : m_kind(kind), m_value(value), m_body(std::move(body)) {}

    Kind m_kind;
    qint32 m_value;
    QString m_body;
};

// A sign-in the keyring could not keep: no Secret Service answers (Google
// was not asked), or the keyring refused the new token (its grant has been
// revoked again).
class SignInNotKept : public Error
{
public:
    explicit SignInNotKept(qint32 keychainStatus) : m_status(keychainStatus) {}
    qint32 keychainStatus() const { return m_status; }
    bool isNoKeyring() const;

    // "signInNotKept(<code>)"
    QString describe() const override;

private:
    qint32 m_status;
};

// A request that got no HTTP answer: no connection, our time-out, a cancel.
class NetworkError : public Error
{
public:
    enum class Kind { Offline, TimedOut, Cancelled, Other };

    NetworkError(Kind kind, QNetworkReply::NetworkError qtCode, QString text)
        : m_kind(kind), m_qtCode(qtCode), m_text(std::move(text))
    {
    }
    // Classes a transport failure of Qt's; `timedOut` is our own time-out's mark.
    static NetworkError fromReply(QNetworkReply::NetworkError qtCode, const QString &text, bool timedOut);

    Kind kind() const { return m_kind; }
    QNetworkReply::NetworkError qtCode() const { return m_qtCode; }
    QString text() const { return m_text; }

    // "network(timedOut: <text>)"
    QString describe() const override;

private:
    Kind m_kind;
    QNetworkReply::NetworkError m_qtCode;
    QString m_text;
};

// Longest body a log line carries.
inline constexpr int loggedBodyLimit = 500;

// `body` cut to what a log line may carry.
QString bodyForLog(const QString &body);

// An OAuth error answer kept only for its "error" and "error_description"
// fields, so that a token in a misdirected answer never reaches a log.
QString reducedOAuthErrorBody(const QByteArray &body);

} // namespace vandrel
