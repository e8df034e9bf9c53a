#pragma once

#include "Vandrel/data/store/TokenStore.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <QCoroTask>

#include <optional>

// The token endpoint client: refresh-token and authorization-code grants,
// and fresh access tokens.
namespace vandrel::GoogleToken {

// The scopes asked for at sign-in; always Google's own URLs.
QString calendarReadonlyScope();
QString calendarEventsScope();
QString tasksScope();
// All three, in that order, joined by single spaces.
QString scopeString();

// Parameters of a token request, by name.
using Form = QMap<QString, QString>;

// Letters, marks, digits and "-", ".", "_", "~" stay; everything else becomes
// the percent-encoding of its UTF-8 bytes.
QString percentEncoded(const QString &value);
// name=value pairs joined with "&"; names are written as they are.
QByteArray encodeForm(const Form &form);

// A successful answer of the token endpoint.
struct Response {
    QString access_token;
    qint64 expires_in = 0; // read, never used
    std::optional<QString> refresh_token;
    std::optional<QString> scope; // granted scopes, separated by spaces
};

// Throws DecodeError, which never quotes the body.
Response decodeResponse(const QByteArray &body);

// One grant at the token endpoint; the client secret is added when the build
// has one. Throws AuthError::http for any status but 200, with the body cut
// down to its OAuth error fields; NetworkError when no answer came.
QCoro::Task<Response> tokenRequest(Form form);

// A fresh access token from the stored refresh token; every call is one grant.
// Throws notSignedIn (nothing stored, or Google refused the token, which is
// then forgotten unless a newer one replaced it meanwhile), keychainLocked,
// http, NetworkError or DecodeError.
QCoro::Task<QString> accessToken();

} // namespace vandrel::GoogleToken
