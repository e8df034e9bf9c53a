/*
 * Obtains Google access tokens by exchanging the stored refresh token at the token endpoint, and
 * builds the scope strings and form encoding those requests use. tokenRequest encodes the form,
 * posts it and decodes the JSON answer. accessToken reads the keychain first, turns a refused
 * grant into a sign-out, and records the granted scopes only while the same refresh token is still
 * stored.
 */
#include "Vandrel/data/google/GoogleToken.h"

#include "Vandrel/data/google/GoogleEndpoints.h"
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/HttpExchange.h"
#include "Vandrel/data/model/BuildConfig.h"

#include <QChar>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

#include <cmath>

namespace vandrel::GoogleToken {

namespace {

QString scopeUrl(const char *path)
{
    // Only the host of the build's API base is kept. The scheme is always https and `path` is
    // appended, so a loopback override never changes the scopes.
    return QStringLiteral("https://") + QUrl(QString::fromUtf8(build::googleApiBase)).host() + QLatin1String(path);
}

bool staysUnencoded(char32_t c)
{
    // Letters, digits and marks of any script stay literal, as do "-", ".", "_" and "~".
    return c == U'-' || c == U'.' || c == U'_' || c == U'~' || QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

DecodeError responseError(const QString &reason)
{
    return DecodeError(QStringLiteral("token response"), reason);
}

// Absent or null: none. Any other type than a string fails.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // Absent and null both map to nullopt, so an explicit null refresh_token is the same as none.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw responseError(key + QStringLiteral(" is not a string"));
    return value.toString();
}

bool isInvalidGrant(const AuthError &error)
{
    // tokenRequest has already reduced the body to its error fields, so the substring can only
    // come from "error" or "error_description".
    return error.kind() == AuthError::Kind::Http && error.status() == 400
        && error.body().contains(QLatin1String("invalid_grant"));
}

bool isStillStored(const QString &token)
{
    const KeychainRead stored = readKeychain();
    return stored.kind == KeychainRead::Kind::Found && stored.token == token;
}

// Google refused `refused`; forget it, unless a newer sign-in stored another.
void forgetRefusedToken(const QString &refused)
{
    if (isStillStored(refused))
        deleteKeychain();
}

} // namespace

QString calendarReadonlyScope()
{
    static const QString scope = scopeUrl("/auth/calendar.readonly");
    return scope;
}

QString calendarEventsScope()
{
    static const QString scope = scopeUrl("/auth/calendar.events");
    return scope;
}

QString tasksScope()
{
    static const QString scope = scopeUrl("/auth/tasks");
    return scope;
}

QString scopeString()
{
    static const QString scopes = calendarReadonlyScope() + QLatin1Char(' ') + calendarEventsScope()
        + QLatin1Char(' ') + tasksScope();
    return scopes;
}

QString percentEncoded(const QString &value)
{
    QString encoded;
    encoded.reserve(value.size());
    // Works by code point, so a surrogate pair is encoded as one character's UTF-8 bytes. A space
    // gives %20 and "/" gives %2F.
    for (const char32_t c : value.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (staysUnencoded(c)) {
            encoded += character;
            continue;
        }
        for (const char byte : character.toUtf8())
            encoded += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return encoded;
}

QByteArray encodeForm(const Form &form)
{
    QStringList pairs;
    // Only values are encoded; keys are written as they are.
    for (auto it = form.cbegin(); it != form.cend(); ++it)
        pairs.append(it.key() + QLatin1Char('=') + percentEncoded(it.value()));
    return pairs.join(QLatin1Char('&')).toUtf8();
}

Response decodeResponse(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw responseError(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();

    Response response;
    const QJsonValue accessToken = object.value(QLatin1String("access_token"));
    if (!accessToken.isString())
        throw responseError(QStringLiteral("access_token missing or not a string"));
    response.access_token = accessToken.toString();

    const QJsonValue expiresIn = object.value(QLatin1String("expires_in"));
    // The 0.5 default makes a non-numeric value fail the integer test as well. Large magnitudes
    // are refused before the qint64 conversion.
    const double seconds = expiresIn.toDouble(0.5);
    if (!expiresIn.isDouble() || seconds != std::trunc(seconds) || std::abs(seconds) > 9e15)
        throw responseError(QStringLiteral("expires_in missing or not an integer"));
    response.expires_in = qint64(seconds);

    response.refresh_token = optionalString(object, QStringLiteral("refresh_token"));
    response.scope = optionalString(object, QStringLiteral("scope"));
    return response;
}

QCoro::Task<Response> tokenRequest(Form form)
{
    const QString secret = QString::fromUtf8(build::googleClientSecret);
    // An empty built-in secret sends no client_secret field at all.
    if (!secret.isEmpty())
        form.insert(QStringLiteral("client_secret"), secret);

    QNetworkRequest request(GoogleEndpoints::current().token());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    const HttpAnswer answer = co_await exchange(request, QByteArrayLiteral("POST"), encodeForm(form));
    // The error body is reduced before it is kept, so an unexpected token in it never reaches the
    // AuthError.
    if (answer.status != 200)
        throw AuthError::http(answer.status, reducedOAuthErrorBody(answer.body));
    co_return decodeResponse(answer.body);
}

QCoro::Task<QString> accessToken()
{
    const KeychainRead stored = readKeychain();
    // A missing or failed keychain read throws before any network request.
    if (stored.kind == KeychainRead::Kind::Missing)
        throw AuthError::notSignedIn();
    if (stored.kind == KeychainRead::Kind::Failed)
        throw AuthError::keychainLocked(stored.status);

    const Form form{
        {QStringLiteral("client_id"), QString::fromUtf8(build::googleClientId)},
        {QStringLiteral("refresh_token"), stored.token},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
    };
    Response response;
    try {
        response = co_await tokenRequest(form);
    } catch (const AuthError &error) {
        if (!isInvalidGrant(error))
            throw;
        // Deletes the keychain entry only if it still holds this refresh token, so a newer sign-in
        // is kept. The caller sees notSignedIn either way.
        forgetRefusedToken(stored.token);
        throw AuthError::notSignedIn();
    }
    // A sign-out while the token was on its way removed the scopes for good.
    if (isStillStored(stored.token))
        saveGrantedScopes(response.scope);
    co_return response.access_token;
}

} // namespace vandrel::GoogleToken
