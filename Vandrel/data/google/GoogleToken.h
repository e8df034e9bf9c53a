#pragma once

#include "Vandrel/data/store/TokenStore.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

// The token endpoint client: refresh-token and authorization-code grants,
// fresh access tokens, and revocation.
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

// Asks Google to revoke `token`; never throws. A failure is logged in one
// line that never holds the token. (Application library only.)
QCoro::Task<> revoke(QString token);

// Revocations started and not yet ended.
int revocationsInFlight();
// Runs the event loop until no revocation is in flight, at most `limit`
// (a revocation gives up after its own time-out); returns whether none is left.
// The application calls it on its way out, so a sign-out everywhere still
// reaches Google when the student quits right after it.
bool waitForRevocations(std::chrono::milliseconds limit);

} // namespace vandrel::GoogleToken
