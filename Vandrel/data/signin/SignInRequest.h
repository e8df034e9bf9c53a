#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// The pieces of a browser sign-in that are plain rules: PKCE, the state
// value, the authorization URL and the reading of the redirect.
namespace vandrel {

// 32 bytes of the system's secure random generator in base64url without
// padding: 43 characters of letters, digits, "-" and "_".
QString makeCodeVerifier();
// The S256 challenge: base64url (no padding) of SHA-256 of the verifier.
QString codeChallenge(const QString &verifier);
// A fresh value for the authorization request's `state` (256 bits, base64url).
QString makeSignInState();

// The authorization endpoint with client_id, redirect_uri, response_type,
// scope, code_challenge, code_challenge_method and prompt, then state.
QUrl authorizationUrl(const QString &challenge, const QUrl &redirectUri, const QString &state);

// The value of the first "code" item; empty when there is none.
QString authorizationCode(const QList<QPair<QString, QString>> &callbackItems);

} // namespace vandrel
