/*
 * Makes the PKCE verifier and the state from the same 32 random bytes, derives the S256 challenge
 * from the verifier, and builds the authorization URL from the three. The last function reads the
 * code back out of the redirect's query items.
 */
#include "Vandrel/data/signin/SignInRequest.h"

#include "Vandrel/data/google/GoogleEndpoints.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/model/BuildConfig.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace vandrel {

namespace {

constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QString randomBase64Url()
{
    // Eight 32-bit words are 32 bytes, or 256 bits. At 6 bits per base64url character without
    // padding, that is ceil(256/6) = 43 characters.
    std::array<quint32, 8> words; // 32 bytes
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // The words' byte order does not matter here, since every byte is random.
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), sizeof words);
    return QString::fromLatin1(bytes.toBase64(base64Url));
}

} // namespace

QString makeCodeVerifier()
{
    return randomBase64Url();
}

QString codeChallenge(const QString &verifier)
{
    // The SHA-256 digest is 32 bytes, so the challenge is also 43 characters.
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(base64Url));
}

QString makeSignInState()
{
    return randomBase64Url();
}

QUrl authorizationUrl(const QString &challenge, const QUrl &redirectUri, const QString &state)
{
    // The list order fixes the order of the query parameters, with state last.
    const QList<QPair<QString, QString>> items{
        {QStringLiteral("client_id"), QString::fromUtf8(build::googleClientId)},
        {QStringLiteral("redirect_uri"), redirectUri.toString(QUrl::FullyEncoded)},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), GoogleToken::scopeString()},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("prompt"), QStringLiteral("consent")},
        {QStringLiteral("state"), state},
    };
    QByteArrayList pairs;
    for (const auto &[name, value] : items)
        pairs.append(name.toLatin1() + '=' + QUrl::toPercentEncoding(value));

    QUrl url = GoogleEndpoints::current().authorization();
    url.setQuery(QString::fromLatin1(pairs.join('&')), QUrl::StrictMode);
    return url;
}

QString authorizationCode(const QList<QPair<QString, QString>> &callbackItems)
{
    // The first "code" wins. A missing code and an empty one both give an empty string.
    for (const auto &[name, value] : callbackItems) {
        if (name == QLatin1String("code"))
            return value;
    }
    return {};
}

} // namespace vandrel
