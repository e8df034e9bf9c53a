/*
 * Implements the error types' text and queries and the log helpers. Bodies are cut or reduced
 * before they reach describe output, and transport failures are sorted into a NetworkError kind.
 */
#include "Vandrel/data/google/GoogleErrors.h"

#include "platform/SecretStore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vandrel {

QString bodyForLog(const QString &body)
{
    // Counts UTF-16 units: a 600-unit body becomes its first 500 units and an ellipsis.
    if (body.size() <= loggedBodyLimit)
        return body;
    return body.left(loggedBodyLimit) + QStringLiteral("…");
}

QString reducedOAuthErrorBody(const QByteArray &body)
{
    // A body that is not a JSON object yields an empty object, so the result is "{}". A non-string
    // "error" or "error_description" is dropped too.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    QJsonObject kept;
    for (const char *key : {"error", "error_description"}) {
        const QJsonValue value = answer.value(QLatin1String(key));
        if (value.isString())
            kept.insert(QLatin1String(key), value);
    }
    return QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact));
}

bool AuthError::isNoKeyring() const
{
    // Only a keychain error whose status is the secret store's ServiceUnavailable counts.
    return m_kind == Kind::KeychainLocked && m_value == platform::SecretStore::ServiceUnavailable;
}

QString AuthError::oauthError() const
{
    if (m_kind != Kind::Http)
        return {};
    // Parses the stored body on each call. Any body without a string "error" gives an empty
    // string.
    return QJsonDocument::fromJson(m_body.toUtf8()).object().value(QLatin1String("error")).toString();
}

bool SignInNotKept::isNoKeyring() const
{
    return m_status == platform::SecretStore::ServiceUnavailable;
}

QString SignInNotKept::describe() const
{
    return QStringLiteral("signInNotKept(%1)").arg(m_status);
}

QString AuthError::describe() const
{
    switch (m_kind) {
    case Kind::KeychainLocked:
        return QStringLiteral("keychainLocked(%1)").arg(m_value);
    case Kind::Http:
        return QStringLiteral("http(%1, %2)").arg(m_value).arg(bodyForLog(m_body));
    case Kind::NoCode:
        return QStringLiteral("noCode");
    case Kind::NoRefreshToken:
        return QStringLiteral("noRefreshToken");
    case Kind::NotSignedIn:
        return QStringLiteral("notSignedIn");
    }
    return {};
}

NetworkError NetworkError::fromReply(QNetworkReply::NetworkError qtCode, const QString &text, bool timedOut)
{
    // Our own time-out wins over whatever code Qt reported, and its fixed text replaces Qt's.
    if (timedOut)
        return NetworkError(Kind::TimedOut, qtCode, QStringLiteral("no answer within 15 seconds"));
    switch (qtCode) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return NetworkError(Kind::Offline, qtCode, text);
    case QNetworkReply::TimeoutError:
        return NetworkError(Kind::TimedOut, qtCode, text);
    case QNetworkReply::OperationCanceledError:
        return NetworkError(Kind::Cancelled, qtCode, text);
    default:
        return NetworkError(Kind::Other, qtCode, text);
    }
}

QString NetworkError::describe() const
{
    static const char *const names[] = {"offline", "timedOut", "cancelled", "other"};
    // The names follow the order of Kind, so int(m_kind) indexes them directly.
    return QStringLiteral("network(%1: %2)").arg(QLatin1String(names[int(m_kind)]), m_text);
}

} // namespace vandrel
