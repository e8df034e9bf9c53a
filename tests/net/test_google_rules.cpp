// Rules of the Google client that need no server: error sentences, the
// printed form of errors, form encoding, token answers and the endpoints.
#include "Vandrel/data/google/GoogleEndpoints.h"
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/signin/SignInErrors.h"
#include "platform/SecretStore.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <stdexcept>

using namespace vandrel;

using ErrorFactory = std::function<std::exception_ptr()>;
// Lets a QTest data column hold the factory. Each row stores a callable rather than one
// exception_ptr, so a test can build a fresh exception every time it needs one;
// userMessageSentences calls it twice per row.
Q_DECLARE_METATYPE(ErrorFactory)

template<typename E>
static ErrorFactory make(E error)
{
    // The lambda captures the error by value, and each call wraps a new copy in an exception_ptr.
    // Rethrowing one pointer never affects the exception seen through another.
    return [error] { return std::make_exception_ptr(error); };
}

// An endpoint of the build's own hosts.
static QUrl builtIn(const char *base, const char *path)
{
    return QUrl(QString::fromUtf8(base) + QLatin1String(path));
}

// JSON written with single quotes, for readability.
static QByteArray json(const char *text)
{
    // Every single quote becomes a double quote. "{'error':'x'}" turns into {"error":"x"}, so a
    // string value in these bodies cannot hold an apostrophe.
    return QByteArray(text).replace('\'', '"');
}

// Every network error here carries the same reply text, "text", which the printed forms below
// expect after the kind. timedOut separates the program's own time-out from a plain cancellation
// that has the same Qt code.
static NetworkError network(QNetworkReply::NetworkError code, bool timedOut = false)
{
    // The printed forms "network(cancelled: text)" and "network(offline: text)" depend on this
    // literal.
    return NetworkError::fromReply(code, QStringLiteral("text"), timedOut);
}

// Checks, without any server, how errors read to users and in logs, how forms and token answers
// are encoded and decoded, and which Google endpoints are chosen for an override.
class TestGoogleRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs an error with the one sentence userMessage must give for it. Kinds that share
    // a sentence are grouped through the shared QString locals, so changing a sentence changes
    // every row that expects it.
    void userMessageSentences_data()
    {
        QTest::addColumn<ErrorFactory>("error");
        QTest::addColumn<QString>("sentence");
        const QString offline = QStringLiteral("You appear to be offline. Check your connection and try again.");
        const QString slow = QStringLiteral("Google took too long to respond. Please try again.");
        const QString unreachable = QStringLiteral("Couldn't reach Google. Check your connection and try again.");
        const QString renew = QStringLiteral("Google sign-in needs renewing. Sign out and sign in again.");
        const QString trouble = QStringLiteral("Google is having trouble right now. Please try again later.");
        const QString incomplete = QStringLiteral("Google didn't complete the sign-in. Please try again.");
        const QString wrong = QStringLiteral("Something went wrong. Please try again.");

        // Host not found, temporary failure and a failed session all read as being offline.
        // Refused, closed and plain cancelled connections read as Google being unreachable.
        QTest::newRow("host not found") << make(network(QNetworkReply::HostNotFoundError)) << offline;
        QTest::newRow("temporary failure") << make(network(QNetworkReply::TemporaryNetworkFailureError)) << offline;
        QTest::newRow("session failed") << make(network(QNetworkReply::NetworkSessionFailedError)) << offline;
        // The same OperationCanceledError reads as "slow" only when timedOut is set. The
        // "cancelled" row below, without the flag, reads as "unreachable".
        QTest::newRow("our time-out") << make(network(QNetworkReply::OperationCanceledError, true)) << slow;
        QTest::newRow("Qt time-out") << make(network(QNetworkReply::TimeoutError)) << slow;
        QTest::newRow("cancelled") << make(network(QNetworkReply::OperationCanceledError)) << unreachable;
        QTest::newRow("refused") << make(network(QNetworkReply::ConnectionRefusedError)) << unreachable;
        QTest::newRow("closed") << make(network(QNetworkReply::RemoteHostClosedError)) << unreachable;
        const QString noKeyring =
            QStringLiteral("No keyring is running to keep the sign-in: start GNOME Keyring or KWallet.");
        const QString notKept = QStringLiteral(
            "Your keyring is locked or has no default keyring, so the sign-in was undone. Unlock it and try again.");
        const QString client =
            QStringLiteral("Google refuses this build's OAuth client. See \"With a real Google account\" in the README.");
        // keychainLocked and SignInNotKept both take a SecretStore status. ServiceUnavailable
        // gives the no-keyring sentence for both. Locked gives a different sentence for each kind.
        QTest::newRow("keychain")
            << make(AuthError::keychainLocked(platform::SecretStore::Locked))
            << QStringLiteral("Couldn't read the saved sign-in yet. Unlock your keyring and try again.");
        QTest::newRow("keychain, no Secret Service")
            << make(AuthError::keychainLocked(platform::SecretStore::ServiceUnavailable)) << noKeyring;
        // Locked and NoDefaultCollection share one sentence for a sign-in that was not kept.
        QTest::newRow("sign-in not kept, locked") << make(SignInNotKept(platform::SecretStore::Locked)) << notKept;
        QTest::newRow("sign-in not kept, no default keyring")
            << make(SignInNotKept(platform::SecretStore::NoDefaultCollection)) << notKept;
        QTest::newRow("sign-in not kept, no Secret Service")
            << make(SignInNotKept(platform::SecretStore::ServiceUnavailable)) << noKeyring;
        // A 401 asks for renewal whatever the body says, including an API error whose "error" is
        // an object rather than a string.
        QTest::newRow("401") << make(AuthError::http(401, QStringLiteral("x"))) << renew;
        QTest::newRow("401 of an API") << make(AuthError::http(401, json("{'error':{'code':401,'status':"
                                                                        "'UNAUTHENTICATED'}}")))
                                       << renew;
        // The token endpoint refusing the program's own client, whatever the status.
        QTest::newRow("invalid_client 401")
            << make(AuthError::http(401, json("{'error':'invalid_client','error_description':'Unauthorized'}")))
            << client;
        QTest::newRow("invalid_client 400") << make(AuthError::http(400, json("{'error':'invalid_client'}")))
                                            << client;
        // Only invalid_client is singled out. Any other OAuth error under 400 falls through to the
        // generic sentence, which carries the status number.
        QTest::newRow("invalid_grant 400") << make(AuthError::http(400, json("{'error':'invalid_grant'}")))
                                           << QStringLiteral("Google returned an error (400). Please try again.");
        // 403 and 429 have their own sentences regardless of the body, which is empty here.
        QTest::newRow("403") << make(AuthError::http(403, {}))
                             << QStringLiteral("Google refused access to your calendar. Sign out and sign in "
                                               "again, leaving calendar access ticked.");
        QTest::newRow("429") << make(AuthError::http(429, {}))
                             << QStringLiteral(
                                    "Google is receiving too many requests. Please try again in a few minutes.");
        // 500 and 599 share the "trouble" sentence, while 600 and 499 get the generic numbered
        // one. The bounds of the server-error range are fixed at 500 and 599 inclusive.
        QTest::newRow("500") << make(AuthError::http(500, {})) << trouble;
        QTest::newRow("599") << make(AuthError::http(599, {})) << trouble;
        QTest::newRow("600") << make(AuthError::http(600, {}))
                             << QStringLiteral("Google returned an error (600). Please try again.");
        // The body "secret body" must not reach the sentence. Only the status number is shown to
        // the user.
        QTest::newRow("404") << make(AuthError::http(404, QStringLiteral("secret body")))
                             << QStringLiteral("Google returned an error (404). Please try again.");
        // Status 0 is not special: it gets the generic sentence with "(0)".
        QTest::newRow("0") << make(AuthError::http(0, {}))
                           << QStringLiteral("Google returned an error (0). Please try again.");
        QTest::newRow("499") << make(AuthError::http(499, {}))
                             << QStringLiteral("Google returned an error (499). Please try again.");
        // A missing authorisation code and a missing refresh token both read as an incomplete
        // sign-in.
        QTest::newRow("noCode") << make(AuthError::noCode()) << incomplete;
        QTest::newRow("noRefreshToken") << make(AuthError::noRefreshToken()) << incomplete;
        QTest::newRow("notSignedIn") << make(AuthError::notSignedIn())
                                     << QStringLiteral("Google sign-in expired. Please sign in again.");
        // The type name and reason inside a DecodeError stay out of the sentence.
        QTest::newRow("decode") << make(DecodeError(QStringLiteral("GCalList"), QStringLiteral("no items")))
                                << QStringLiteral("Google sent something unexpected. Please try again.");
        // A cancelled sign-in, a foreign std exception and a thrown int all fall back to the
        // generic "wrong" sentence.
        QTest::newRow("cancelled sign-in") << make(SignInCancelled(SignInCancelled::Reason::Cancelled)) << wrong;
        QTest::newRow("foreign exception") << make(std::runtime_error("out of range")) << wrong;
        // Throws an int, so the exception_ptr holds no std::exception. Only the exception_ptr
        // overload of userMessage can see this row.
        QTest::newRow("not an exception") << ErrorFactory([] { return std::make_exception_ptr(42); }) << wrong;
    }

    // Checks both userMessage overloads against one sentence: the one taking an exception_ptr and
    // the one taking a std::exception. The catch-all skips the second check for the thrown int,
    // which is not a std::exception.
    void userMessageSentences()
    {
        QFETCH(ErrorFactory, error);
        QFETCH(QString, sentence);
        QCOMPARE(userMessage(error()), sentence);
        try {
            std::rethrow_exception(error());
        } catch (const std::exception &caught) {
            QCOMPARE(userMessage(caught), sentence);
        } catch (...) {
        }
    }

    // Each row pairs an error with its describe() text. The keychain and sign-in kinds print their
    // raw status number. The program's own time-out prints a fixed 15-second message in place of
    // the reply text.
    void printedForm_data()
    {
        QTest::addColumn<ErrorFactory>("error");
        QTest::addColumn<QString>("printed");
        QTest::newRow("http") << make(AuthError::http(404, QStringLiteral("{\"error\":\"x\"}")))
                              << QStringLiteral("http(404, {\"error\":\"x\"})");
        QTest::newRow("keychain") << make(AuthError::keychainLocked(-3)) << QStringLiteral("keychainLocked(-3)");
        QTest::newRow("sign-in not kept") << make(SignInNotKept(2)) << QStringLiteral("signInNotKept(2)");
        QTest::newRow("notSignedIn") << make(AuthError::notSignedIn()) << QStringLiteral("notSignedIn");
        QTest::newRow("noCode") << make(AuthError::noCode()) << QStringLiteral("noCode");
        QTest::newRow("noRefreshToken") << make(AuthError::noRefreshToken()) << QStringLiteral("noRefreshToken");
        QTest::newRow("timed out") << make(network(QNetworkReply::OperationCanceledError, true))
                                   << QStringLiteral("network(timedOut: no answer within 15 seconds)");
        QTest::newRow("cancelled") << make(network(QNetworkReply::OperationCanceledError))
                                   << QStringLiteral("network(cancelled: text)");
        QTest::newRow("offline") << make(network(QNetworkReply::HostNotFoundError))
                                 << QStringLiteral("network(offline: text)");
    }

    // describe() and what() must give the same text. Every row's factory builds a subclass of
    // Error, so the catch always runs the comparisons.
    void printedForm()
    {
        QFETCH(ErrorFactory, error);
        QFETCH(QString, printed);
        try {
            std::rethrow_exception(error());
        } catch (const Error &caught) {
            QCOMPARE(caught.describe(), printed);
            QCOMPARE(QString::fromUtf8(caught.what()), printed);
        }
    }

    // A 2000-character body stays whole in body() for callers. describe() keeps only
    // loggedBodyLimit characters of it after the "http(500, " prefix, and the whole printed form
    // stays under 520 characters.
    void longBodiesAreCutInThePrintedForm()
    {
        const QString body(2000, QLatin1Char('b'));
        const AuthError error = AuthError::http(500, body);
        QCOMPARE(error.body(), body); // kept whole for callers
        const QString printed = error.describe();
        QVERIFY(printed.size() < 520);
        QVERIFY(printed.startsWith(QStringLiteral("http(500, ") + QString(loggedBodyLimit, QLatin1Char('b'))));
    }

    // reducedOAuthErrorBody keeps only string "error" and "error_description" fields. Tokens and
    // other fields are dropped. A body that is not JSON, or whose "error" is not a string, reduces
    // to "{}". The kept text is compact JSON.
    void oauthErrorBodiesKeepOnlyTheErrorFields_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kept");
        QTest::newRow("invalid_grant")
            << json("{'error':'invalid_grant','error_description':'Token has been expired or revoked.'}")
            << QString::fromUtf8(json("{'error':'invalid_grant','error_description':'Token has been expired or revoked.'}"));
        QTest::newRow("token body") << json("{'access_token':'ya29.secret','refresh_token':'1//r','expires_in':3599}")
                                    << QStringLiteral("{}");
        // A body that mixes an error with a token keeps only the error, so a leaked access token
        // never reaches logs.
        QTest::newRow("mixed") << json("{'error':'invalid_client','access_token':'ya29.secret'}")
                               << QString::fromUtf8(json("{'error':'invalid_client'}"));
        QTest::newRow("not JSON") << QByteArray("access_token=ya29.secret") << QStringLiteral("{}");
        QTest::newRow("error not a string") << json("{'error':{'code':400}}") << QStringLiteral("{}");
    }

    void oauthErrorBodiesKeepOnlyTheErrorFields()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, kept);
        QCOMPARE(reducedOAuthErrorBody(body), kept);
    }

    // Unreserved ASCII characters (letters, digits, "-", ".", "_", "~") pass through. Reserved
    // ASCII such as "+", "/", ":", "=", "&" and "%" is escaped, and a space becomes %20 rather
    // than "+". Non-ASCII letters and combining marks are left as they are. A symbol outside the
    // BMP becomes its UTF-8 bytes, so U+1F600 becomes %F0%9F%98%80.
    void formValuesArePercentEncoded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("unreserved") << QStringLiteral("aZ09-._~") << QStringLiteral("aZ09-._~");
        QTest::newRow("space") << QStringLiteral("a b") << QStringLiteral("a%20b");
        // A refresh-token-like value: "+" must become %2B, or a form decoder would read it back as
        // a space.
        QTest::newRow("plus") << QStringLiteral("1//0g+x") << QStringLiteral("1%2F%2F0g%2Bx");
        QTest::newRow("colon equals") << QStringLiteral("k:v=w") << QStringLiteral("k%3Av%3Dw");
        QTest::newRow("ampersand percent") << QStringLiteral("a&b%c") << QStringLiteral("a%26b%25c");
        QTest::newRow("url") << QStringLiteral("http://127.0.0.1:8080/")
                             << QStringLiteral("http%3A%2F%2F127.0.0.1%3A8080%2F");
        QTest::newRow("letters and marks stay") << QStringLiteral("café e\u0301") << QStringLiteral("café%20e\u0301");
        QTest::newRow("symbol outside the BMP") << QStringLiteral("\U0001F600") << QStringLiteral("%F0%9F%98%80");
        // An empty value stays empty.
        QTest::newRow("empty") << QString() << QString();
    }

    void formValuesArePercentEncoded()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        QCOMPARE(GoogleToken::percentEncoded(value), encoded);
    }

    // encodeForm escapes values only and joins the pairs with "&". The pair order is not fixed by
    // this check, hence contains() rather than comparing at positions.
    void formJoinsPairsWithoutEncodingNames()
    {
        const GoogleToken::Form form{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                     {QStringLiteral("refresh_token"), QStringLiteral("a/b")}};
        const QList<QByteArray> pairs = GoogleToken::encodeForm(form).split('&');
        QCOMPARE(pairs.size(), 2);
        QVERIFY(pairs.contains("grant_type=refresh_token"));
        QVERIFY(pairs.contains("refresh_token=a%2Fb"));
    }

    // A null QString in the refreshToken or scope column means the field must be absent, which
    // differs from an empty string. access_token must be a string. expires_in must be a whole
    // number: text and 1.5 are rejected. scope must be a string or null. A JSON null counts as
    // absent, and the top level must be an object.
    void tokenResponseDecoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("refreshToken"); // null: none
        QTest::addColumn<QString>("scope");        // null: none
        QTest::newRow("full") << json("{'access_token':'a','expires_in':3599,'refresh_token':'r','scope':'s t','token_type':'Bearer'}")
                              << true << QStringLiteral("r") << QStringLiteral("s t");
        QTest::newRow("minimal") << json("{'access_token':'a','expires_in':1}") << true << QString()
                                 << QString();
        QTest::newRow("nulls") << json("{'access_token':'a','expires_in':1,'refresh_token':null,'scope':null}")
                               << true << QString() << QString();
        QTest::newRow("no access token") << json("{'expires_in':1}") << false << QString() << QString();
        QTest::newRow("access token not a string") << json("{'access_token':5,'expires_in':1}") << false
                                                   << QString() << QString();
        QTest::newRow("no expiry") << json("{'access_token':'a'}") << false << QString() << QString();
        QTest::newRow("expiry as text") << json("{'access_token':'a','expires_in':'3599'}") << false
                                        << QString() << QString();
        QTest::newRow("fractional expiry") << json("{'access_token':'a','expires_in':1.5}") << false
                                           << QString() << QString();
        QTest::newRow("scope not a string") << json("{'access_token':'a','expires_in':1,'scope':[]}")
                                            << false << QString() << QString();
        QTest::newRow("not JSON") << QByteArray("access_token=a") << false << QString() << QString();
        QTest::newRow("array") << QByteArray("[]") << false << QString() << QString();
    }

    // Reaching QVERIFY(decodes) after a successful decode fails rows that expect a rejection.
    // Comparing has_value() against isNull() keeps absent and empty values apart.
    void tokenResponseDecoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(QString, refreshToken);
        QFETCH(QString, scope);
        try {
            const GoogleToken::Response response = GoogleToken::decodeResponse(body);
            QVERIFY(decodes);
            QCOMPARE(response.access_token, QStringLiteral("a"));
            QCOMPARE(response.refresh_token.value_or(QString()), refreshToken);
            QCOMPARE(response.refresh_token.has_value(), !refreshToken.isNull());
            QCOMPARE(response.scope.value_or(QString()), scope);
            QCOMPARE(response.scope.has_value(), !scope.isNull());
        } catch (const DecodeError &error) {
            // The DecodeError's describe() becomes the failure text if a row that should decode
            // throws.
            QVERIFY2(!decodes, qPrintable(error.describe()));
            // A token answer is never quoted.
            QVERIFY(!error.describe().contains(QLatin1String("access_token=a")));
        }
    }

    // The scope string is the three Google scopes joined by single spaces, in this order.
    void scopesAreGooglesOwn()
    {
        QCOMPARE(GoogleToken::scopeString(),
                 QStringLiteral("https://www.googleapis.com/auth/calendar.readonly "
                                "https://www.googleapis.com/auth/calendar.events https://www.googleapis.com/auth/tasks"));
    }

    // An empty override gives the built-in hosts. Token and revocation use the OAuth base,
    // authorization uses the accounts base, and api() appends its path to the API base.
    void builtInEndpoints()
    {
        const GoogleEndpoints endpoints = GoogleEndpoints::withOverride(QString());
        QVERIFY(!endpoints.isOverridden());
        QCOMPARE(endpoints.token(), builtIn(build::googleOAuthBase, "/token"));
        QCOMPARE(endpoints.revocation(), builtIn(build::googleOAuthBase, "/revoke"));
        QCOMPARE(endpoints.authorization(), builtIn(build::googleAccountsBase, "/o/oauth2/v2/auth"));
        QCOMPARE(endpoints.api(QStringLiteral("/calendar/v3/users/me/calendarList")),
                 builtIn(build::googleApiBase, "/calendar/v3/users/me/calendarList"));
    }

    // Loopback bases are accepted: any 127.x.y.z address, [::1] and localhost, over http or https.
    // Any path on the base, including a trailing slash, is dropped, so "/x/" does not end up in
    // front of "/token".
    void loopbackOverrideReplacesSchemeHostAndPort_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("token");
        QTest::newRow("IPv4") << QStringLiteral("http://127.0.0.1:8080") << QStringLiteral("http://127.0.0.1:8080/token");
        QTest::newRow("trailing slash and path dropped") << QStringLiteral("http://127.0.0.1:8080/x/")
                                                         << QStringLiteral("http://127.0.0.1:8080/token");
        QTest::newRow("127/8") << QStringLiteral("http://127.5.6.7:9") << QStringLiteral("http://127.5.6.7:9/token");
        QTest::newRow("IPv6") << QStringLiteral("http://[::1]:8080") << QStringLiteral("http://[::1]:8080/token");
        QTest::newRow("localhost") << QStringLiteral("https://localhost") << QStringLiteral("https://localhost/token");
    }

    // The override replaces scheme, host and port. An API path keeps "%2F" escaped rather than
    // turning it into a slash, which FullyEncoded shows. The authorization URL keeps its built-in
    // path.
    void loopbackOverrideReplacesSchemeHostAndPort()
    {
        QFETCH(QString, base);
        QFETCH(QString, token);
        const GoogleEndpoints endpoints = GoogleEndpoints::withOverride(base);
        QVERIFY(endpoints.isOverridden());
        QCOMPARE(endpoints.token().toString(), token);
        const QUrl api = endpoints.api(QStringLiteral("/tasks/v1/lists/a%2Fb/tasks"));
        QCOMPARE(api.path(QUrl::FullyEncoded), QStringLiteral("/tasks/v1/lists/a%2Fb/tasks"));
        QCOMPARE(api.host(), QUrl(token).host());
        QCOMPARE(endpoints.authorization().path(), QStringLiteral("/o/oauth2/v2/auth"));
        // Scopes never follow the override.
        QVERIFY(GoogleToken::scopeString().startsWith(QLatin1String("https://www.googleapis.com/auth/")));
    }

    void otherOverridesAreIgnoredWithAWarning_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("remote https") << QStringLiteral("https://evil.example.com");
        QTest::newRow("remote http") << QStringLiteral("http://10.0.0.1:8080");
        QTest::newRow("loopback-looking name") << QStringLiteral("http://127.0.0.1.example.com");
        QTest::newRow("localhost subdomain") << QStringLiteral("http://localhost.example.com");
        QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1");
        QTest::newRow("not a URL") << QStringLiteral("127.0.0.1:8080");
    }

    // Each rejected base must log the "VANDREL_GOOGLE_BASE ignored" warning, or QTest fails the
    // row. Both the token and the API endpoints fall back to the build's hosts.
    void otherOverridesAreIgnoredWithAWarning()
    {
        QFETCH(QString, base);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^VANDREL_GOOGLE_BASE ignored")));
        const GoogleEndpoints endpoints = GoogleEndpoints::withOverride(base);
        QVERIFY(!endpoints.isOverridden());
        QCOMPARE(endpoints.token(), builtIn(build::googleOAuthBase, "/token"));
        QCOMPARE(endpoints.api(QStringLiteral("/x")), builtIn(build::googleApiBase, "/x"));
    }

    // current() reads VANDREL_GOOGLE_BASE on every call, so each change of the variable shows up
    // at the next call. A remote address warns and falls back, and a loopback one takes effect.
    // The variable is unset at the end so later tests see the built-in hosts.
    void environmentOverrideIsReadAtEachUse()
    {
        qputenv("VANDREL_GOOGLE_BASE", "http://203.0.113.9:4000");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^VANDREL_GOOGLE_BASE ignored")));
        QCOMPARE(GoogleEndpoints::current().token(), builtIn(build::googleOAuthBase, "/token"));
        qputenv("VANDREL_GOOGLE_BASE", "http://127.0.0.1:4000");
        QCOMPARE(GoogleEndpoints::current().token(), QUrl(QStringLiteral("http://127.0.0.1:4000/token")));
        qunsetenv("VANDREL_GOOGLE_BASE");
        QCOMPARE(GoogleEndpoints::current().token(), builtIn(build::googleOAuthBase, "/token"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so nothing here needs a display.
QTEST_GUILESS_MAIN(TestGoogleRules)
#include "test_google_rules.moc"
