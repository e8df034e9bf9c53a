/*
 * Runs a local HTTP server that answers Google's OAuth token, revoke and authorization routes and
 * the Calendar v3 and Tasks v1 routes for tests, plus a control API under /_fake. Every request
 * passes through Private::handle. Control routes are answered at once. Any other request is
 * logged, may be intercepted by a queued Fault, and otherwise goes to route, which hands it to the
 * OAuth, CalendarStore or TaskStore code. Loading a scenario builds fresh stores and OAuth state.
 * The public FakeGoogle methods act on the same Private state that the control routes use.
 */
#include "fakegoogle/FakeGoogle.h"

#include "fakegoogle/CalendarStore.h"
#include "fakegoogle/HttpServer.h"
#include "fakegoogle/OAuth.h"
#include "fakegoogle/TaskStore.h"
#include "fakegoogle/Util.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace fakegoogle {

// These are the scopes the authorization route accepts. They are also what minted tokens and
// scenario refresh tokens receive when no scopes are given.
QStringList allScopes()
{
    return {QString::fromLatin1(scope::calendarReadonly), QString::fromLatin1(scope::calendarEvents),
            QString::fromLatin1(scope::tasks)};
}

// LoggedRequest ---------------------------------------------------------------

QString LoggedRequest::queryValue(const QString &name) const
{
    return firstValue(query, name);
}

// Keeps the request's order and repeats, so a test can see a parameter that was sent twice.
QStringList LoggedRequest::queryNames() const
{
    QStringList names;
    for (const auto &item : query)
        names.append(item.first);
    return names;
}

// The body is decoded as form data on each call; nothing is cached.
QList<QPair<QString, QString>> LoggedRequest::formItems() const
{
    return decodeForm(body);
}

QString LoggedRequest::formValue(const QString &name) const
{
    return firstValue(formItems(), name);
}

// Serialises one entry for GET /_fake/log. Query pairs become two-element arrays so that their
// order and duplicates survive in JSON.
QJsonObject LoggedRequest::toJson() const
{
    QJsonArray queryJson;
    for (const auto &[name, value] : query)
        queryJson.append(QJsonArray{name, value});
    return QJsonObject{{QStringLiteral("method"), QString::fromLatin1(method)},
                       {QStringLiteral("target"), QString::fromLatin1(rawTarget)},
                       {QStringLiteral("path"), QString::fromLatin1(rawPath)},
                       {QStringLiteral("segments"), QJsonArray::fromStringList(segments)},
                       {QStringLiteral("query"), queryJson},
                       {QStringLiteral("authorization"), QString::fromLatin1(authorization)},
                       {QStringLiteral("contentType"), QString::fromLatin1(contentType)},
                       {QStringLiteral("body"), QString::fromUtf8(body)},
                       {QStringLiteral("status"), status}};
}

// Fault and Options -----------------------------------------------------------

QJsonObject Fault::toJson() const
{
    // Names are chosen by int(kind), so their order has to follow the underlying values of Kind.
    static const char *const kinds[] = {"respond", "stall", "drop", "trickle"};
    return QJsonObject{{QStringLiteral("kind"), QString::fromLatin1(kinds[int(kind)])},
                       {QStringLiteral("method"), QString::fromLatin1(method)},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("body"), QString::fromUtf8(body)},
                       {QStringLiteral("contentType"), QString::fromLatin1(contentType)},
                       {QStringLiteral("times"), times == always ? QJsonValue(QStringLiteral("always")) : QJsonValue(times)},
                       {QStringLiteral("delayMs"), delayMs},
                       {QStringLiteral("pieces"), pieces}};
}

Fault Fault::fromJson(const QJsonObject &json)
{
    Fault fault;
    // A missing or unknown kind falls back to Respond, so a misspelt kind produces an HTTP answer
    // rather than an error.
    const QString kind = json.value(QLatin1String("kind")).toString(QStringLiteral("respond"));
    fault.kind = kind == QLatin1String("stall")     ? Kind::Stall
                 : kind == QLatin1String("drop")    ? Kind::Drop
                 : kind == QLatin1String("trickle") ? Kind::Trickle
                                                    : Kind::Respond;
    // Upper-cased to compare with request methods. An empty method matches any method in
    // takeFault.
    fault.method = json.value(QLatin1String("method")).toString().toUpper().toLatin1();
    fault.path = json.value(QLatin1String("path")).toString();
    fault.status = json.value(QLatin1String("status")).toInt(500);
    // The body may be a string or JSON. Objects and arrays are sent as compact JSON bytes, and any
    // other type leaves the body at its default.
    const QJsonValue body = json.value(QLatin1String("body"));
    if (body.isString())
        fault.body = body.toString().toUtf8();
    else if (body.isObject())
        fault.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        fault.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    if (json.contains(QLatin1String("contentType")))
        fault.contentType = json.value(QLatin1String("contentType")).toString().toLatin1();
    const QJsonValue times = json.value(QLatin1String("times"));
    // Either the string "always" or a count, defaulting to 1 when the key is absent.
    fault.times = times.toString() == QLatin1String("always") ? always : times.toInt(1);
    // The default of -1 makes a Stall never answer. Trickle clamps any negative value to 0.
    fault.delayMs = json.value(QLatin1String("delayMs")).toInt(-1);
    fault.pieces = json.value(QLatin1String("pieces")).toInt(fault.pieces);
    return fault;
}

QJsonObject Options::toJson() const
{
    // Uses the same keys that fromJson reads, so GET and POST on /_fake/options round-trip.
    return QJsonObject{{QStringLiteral("pageSize"), pageSize},
                       {QStringLiteral("tokenOmitRefreshToken"), tokenOmitRefreshToken},
                       {QStringLiteral("tokenOmitScope"), tokenOmitScope},
                       {QStringLiteral("refreshGrantAddsRefreshToken"), refreshGrantAddsRefreshToken},
                       {QStringLiteral("authMode"), authMode},
                       {QStringLiteral("grantedScopes"), QJsonArray::fromStringList(grantedScopes)},
                       {QStringLiteral("insertOmitId"), insertOmitId},
                       {QStringLiteral("deletedTaskStatus"), deletedTaskStatus},
                       {QStringLiteral("omitCalendarListItems"), omitCalendarListItems},
                       {QStringLiteral("omitTaskListItems"), omitTaskListItems},
                       {QStringLiteral("taskListsNextPageToken"), taskListsNextPageToken},
                       {QStringLiteral("plusInPageTokens"), plusInPageTokens}};
}

Options Options::fromJson(const QJsonObject &json)
{
    return fromJson(json, Options());
}

// Overlays only the keys present in json onto base, and absent keys keep base's value. A present
// key whose value is not a boolean reads as false.
Options Options::fromJson(const QJsonObject &json, const Options &base)
{
    Options o = base;
    const auto boolean = [&](const char *key, bool &field) {
        if (json.contains(QLatin1String(key)))
            field = json.value(QLatin1String(key)).toBool();
    };
    o.pageSize = json.value(QLatin1String("pageSize")).toInt(o.pageSize);
    boolean("tokenOmitRefreshToken", o.tokenOmitRefreshToken);
    boolean("tokenOmitScope", o.tokenOmitScope);
    boolean("refreshGrantAddsRefreshToken", o.refreshGrantAddsRefreshToken);
    o.authMode = json.value(QLatin1String("authMode")).toString(o.authMode);
    // The list is replaced, not merged. An empty array therefore empties it, which authorization
    // treats as granting every requested scope.
    if (json.contains(QLatin1String("grantedScopes"))) {
        o.grantedScopes.clear();
        for (const QJsonValue &scope : json.value(QLatin1String("grantedScopes")).toArray())
            o.grantedScopes.append(scope.toString());
    }
    boolean("insertOmitId", o.insertOmitId);
    o.deletedTaskStatus = json.value(QLatin1String("deletedTaskStatus")).toInt(o.deletedTaskStatus);
    boolean("omitCalendarListItems", o.omitCalendarListItems);
    boolean("omitTaskListItems", o.omitTaskListItems);
    o.taskListsNextPageToken = json.value(QLatin1String("taskListsNextPageToken")).toString(o.taskListsNextPageToken);
    boolean("plusInPageTokens", o.plusInPageTokens);
    return o;
}

// Private ---------------------------------------------------------------------

namespace {
// What a request asks of the router, taken apart once.
struct Route {
    QByteArray method;
    QByteArray rawPath;
    QStringList segments;
    QueryItems query;
    const HttpRequest *request;

    // Splits the target at its first '?'. The path becomes decoded segments and the rest becomes
    // form-decoded query pairs. The Route keeps a pointer to the request, so it must not outlive
    // it.
    static Route of(const HttpRequest &request)
    {
        const qsizetype queryStart = request.target.indexOf('?');
        const QByteArray rawPath = queryStart < 0 ? request.target : request.target.left(queryStart);
        return Route{request.method, rawPath, decodedSegments(rawPath),
                     queryStart < 0 ? QueryItems() : decodeForm(request.target.mid(queryStart + 1)), &request};
    }

    // `pattern` segments, "{}" capturing one.
    bool is(const char *wantedMethod, std::initializer_list<const char *> pattern, QStringList *captures = nullptr) const
    {
        // Both the method and the segment count must match exactly. For example, GET
        // /calendar/v3/calendars/primary/events against the events pattern captures ["primary"].
        // Captures are written only on a full match.
        if (method != wantedMethod || segments.size() != qsizetype(pattern.size()))
            return false;
        QStringList captured;
        qsizetype i = 0;
        for (const char *part : pattern) {
            if (qstrcmp(part, "{}") == 0)
                captured.append(segments[i]);
            else if (segments[i] != QLatin1String(part))
                return false;
            ++i;
        }
        if (captures)
            *captures = captured;
        return true;
    }
    // Matches a prefix only, so further segments are allowed.
    bool under(std::initializer_list<const char *> prefix) const
    {
        qsizetype i = 0;
        for (const char *part : prefix) {
            if (i >= segments.size() || segments[i] != QLatin1String(part))
                return false;
            ++i;
        }
        return true;
    }
};

QByteArray htmlEscape(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

HttpResponse htmlPage(int status, const QString &title, const QString &text)
{
    return HttpResponse::text(status, "text/html; charset=UTF-8",
                              "<!doctype html><html><head><title>" + htmlEscape(title) + "</title></head><body><p>"
                                  + htmlEscape(text) + "</p></body></html>\n");
}

// Only plain http with an explicit port on a loopback host passes. A URL without a port reports -1
// and fails.
bool isLoopbackRedirect(const QUrl &url)
{
    const QString host = url.host();
    return url.isValid() && url.scheme() == QLatin1String("http") && url.port() > 0
           && (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

// Requires exactly 43 characters of the base64url alphabet, which is the unpadded length of an
// encoded SHA-256 digest. Non-ASCII letters fail the check below 128.
bool isChallenge(const QString &text)
{
    if (text.size() != 43)
        return false;
    for (QChar c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    }
    return true;
}
}  // namespace

class FakeGoogle::Private {
public:
    // The server is parented to the FakeGoogle object.
    explicit Private(FakeGoogle *q) : q(q), server(new HttpServer(q)) {}

    FakeGoogle *q;
    HttpServer *server;
    QJsonObject scenario;
    QString account;
    QString clientId = QStringLiteral("vandrel-test-client");
    // When this is empty, the token route skips the client_secret check.
    QString clientSecret;
    Options options;
    CalendarStore calendars;
    TaskStore tasks;
    OAuth oauth;
    // Checked in insertion order, and the first match wins.
    QList<Fault> faults;
    QList<LoggedRequest> log;
    // Qt resends a request at once when its connection closes before an
    // answer; such resends of a dropped request are dropped too, so that one
    // drop reaches the client as one transport error and one logged request.
    struct Dropped {
        QByteArray method;
        QByteArray target;
        QElapsedTimer since;
    };
    QList<Dropped> dropped;
    bool isResendOfDropped(const HttpRequest &request);

    void handle(HttpConnection *connection, const HttpRequest &request);
    HttpResponse route(const Route &route);
    HttpResponse control(const Route &route);
    std::optional<HttpResponse> authorize(const Route &route, std::initializer_list<const char *> anyOf) const;
    HttpResponse token(const Route &route);
    HttpResponse revoke(const Route &route);
    HttpResponse authorization(const Route &route);
    HttpResponse calendarApi(const Route &route);
    HttpResponse tasksApi(const Route &route);
    std::optional<Fault> takeFault(const QByteArray &method, const QString &rawPath);
    void answer(HttpConnection *connection, qsizetype logIndex, const HttpResponse &response);
};

void FakeGoogle::Private::handle(HttpConnection *connection, const HttpRequest &request)
{
    const Route parsed = Route::of(request);
    // Control routes skip the resend check, the log and the faults. This lets a test read state or
    // clear faults even while a catch-all fault is queued.
    if (parsed.under({"_fake"})) {
        connection->respond(control(parsed));
        return;
    }
    // Qt's own resend is not the client's request: dropped again, not logged.
    if (isResendOfDropped(request)) {
        connection->drop();
        return;
    }
    // The entry is logged before any fault applies, with status 0 until an answer is sent. A stall
    // that never answers keeps the status at 0.
    LoggedRequest entry{request.method, request.target, parsed.rawPath, parsed.segments, parsed.query,
                        request.header("Authorization"), request.header("Content-Type"), request.body, 0};
    log.append(entry);
    const qsizetype index = log.size() - 1;
    Q_EMIT q->requestLogged(entry);

    // Faults are matched against the raw, undecoded path.
    const std::optional<Fault> fault = takeFault(request.method, QString::fromLatin1(parsed.rawPath));
    if (!fault) {
        answer(connection, index, route(parsed));
        return;
    }
    switch (fault->kind) {
    case Fault::Kind::Respond: {
        HttpResponse response = HttpResponse::text(fault->status, fault->contentType, fault->body);
        answer(connection, index, response);
        return;
    }
    case Fault::Kind::Drop: {
        // Recording the method and target makes Qt's immediate resend of this request be dropped
        // as well.
        Dropped drop{request.method, request.target, {}};
        drop.since.start();
        dropped.append(drop);
        connection->drop();
        return;
    }
    // A negative delay sends no answer at all and leaves the connection open.
    case Fault::Kind::Stall:
        if (fault->delayMs >= 0) {
            // The request is routed when the delay ends, against the data of that moment.
            const HttpRequest copy = request;
            QPointer<HttpConnection> guard(connection);
            QTimer::singleShot(fault->delayMs, q, [this, guard, copy, index] {
                if (guard)
                    answer(guard, index, route(Route::of(copy)));
            });
        }
        return;
    case Fault::Kind::Trickle: {
        // This routes at once, and the status is logged before the pieces are written.
        const HttpResponse response = route(parsed);
        log[index].status = response.status;
        connection->respondInPieces(response, fault->pieces, std::max(fault->delayMs, 0));
        return;
    }
    }
}

bool FakeGoogle::Private::isResendOfDropped(const HttpRequest &request)
{
    // Entries older than one second are purged on each call. Matched entries stay, so every
    // identical method and full target, query included, arriving within that second is dropped,
    // whether it is Qt's resend or a new call.
    constexpr qint64 resendWindowMs = 1000;
    dropped.removeIf([](const Dropped &drop) { return drop.since.elapsed() > resendWindowMs; });
    return std::any_of(dropped.cbegin(), dropped.cend(), [&](const Dropped &drop) {
        return drop.method == request.method && drop.target == request.target;
    });
}

void FakeGoogle::Private::answer(HttpConnection *connection, qsizetype logIndex, const HttpResponse &response)
{
    // The bounds check covers a log cleared by a control route or clearRequests while a stall was
    // waiting.
    if (logIndex >= 0 && logIndex < log.size())
        log[logIndex].status = response.status;
    connection->respond(response);
}

std::optional<Fault> FakeGoogle::Private::takeFault(const QByteArray &method, const QString &rawPath)
{
    for (qsizetype i = 0; i < faults.size(); ++i) {
        Fault &fault = faults[i];
        if ((!fault.method.isEmpty() && fault.method != method) || !pathMatches(fault.path, rawPath))
            continue;
        // The fault is copied before decrementing, so the caller sees it as it stood before this
        // use.
        const Fault taken = fault;
        // With times 2, the first match leaves 1 and the second reaches 0 and removes the fault. A
        // count of 0 or less still fires once before removal. always is never decremented.
        if (fault.times != Fault::always && --fault.times <= 0)
            faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

HttpResponse FakeGoogle::Private::route(const Route &route)
{
    // Any path not matched here gets a 404 in Google's API error form.
    if (route.is("POST", {"token"}))
        return token(route);
    if (route.is("POST", {"revoke"}))
        return revoke(route);
    if (route.is("GET", {"o", "oauth2", "v2", "auth"}))
        return authorization(route);
    if (route.under({"calendar", "v3"}))
        return calendarApi(route);
    if (route.under({"tasks", "v1"}))
        return tasksApi(route);
    return HttpResponse::apiError(404, QStringLiteral("Not Found"));
}

// Returns nullopt when the request may proceed, and one scope from anyOf is enough. A missing
// header or a token that accessScopes does not recognise gets 401 with a WWW-Authenticate header.
// A recognised token lacking every listed scope gets 403.
std::optional<HttpResponse> FakeGoogle::Private::authorize(const Route &route,
                                                           std::initializer_list<const char *> anyOf) const
{
    const QByteArray header = route.request->header("Authorization");
    // The prefix is case-sensitive and exactly "Bearer " with one space, which mid(7) strips.
    const auto scopes = header.startsWith("Bearer ") ? oauth.accessScopes(QString::fromLatin1(header.mid(7)))
                                                     : std::nullopt;
    if (!scopes) {
        HttpResponse response = HttpResponse::apiError(
            401, QStringLiteral("Request had invalid authentication credentials."), QStringLiteral("UNAUTHENTICATED"));
        response.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer realm=\"https://accounts.google.com/\"")));
        return response;
    }
    for (const char *wanted : anyOf) {
        if (scopes->contains(QLatin1String(wanted)))
            return std::nullopt;
    }
    return HttpResponse::apiError(403, QStringLiteral("Request had insufficient authentication scopes."),
                                  QStringLiteral("PERMISSION_DENIED"));
}

HttpResponse FakeGoogle::Private::token(const Route &route)
{
    // The checks run in order: content type, client_id, client secret, then the grant. So a bad
    // client is reported before a bad grant.
    if (!route.request->header("Content-Type").startsWith("application/x-www-form-urlencoded"))
        return HttpResponse::oauthError(400, QStringLiteral("invalid_request"));
    const QueryItems form = decodeForm(route.request->body);
    const QString client = firstValue(form, QStringLiteral("client_id"));
    if (client.isEmpty())
        return HttpResponse::oauthError(400, QStringLiteral("invalid_request"), QStringLiteral("Missing required parameter: client_id"));
    if (client != clientId
        || (!clientSecret.isEmpty() && firstValue(form, QStringLiteral("client_secret")) != clientSecret))
        return HttpResponse::oauthError(401, QStringLiteral("invalid_client"), QStringLiteral("Unauthorized"));

    const QString grant = firstValue(form, QStringLiteral("grant_type"));
    QStringList scopes;
    QString newRefreshToken;
    if (grant == QLatin1String("authorization_code")) {
        const QString codeText = firstValue(form, QStringLiteral("code"));
        const auto code = oauth.code(codeText);
        // The code is refused when oauth.code does not return it or when it was minted for another
        // client.
        if (!code || code->clientId != client)
            return HttpResponse::oauthError(400, QStringLiteral("invalid_grant"), QStringLiteral("Malformed auth code."));
        // The redirect_uri must equal, character for character, the text given at authorization.
        if (firstValue(form, QStringLiteral("redirect_uri")) != code->redirectUri)
            return HttpResponse::oauthError(400, QStringLiteral("redirect_uri_mismatch"), QStringLiteral("Bad Request"));
        // PKCE: the S256 hash of the verifier must equal the challenge stored with the code.
        if (s256Challenge(firstValue(form, QStringLiteral("code_verifier"))) != code->challenge)
            return HttpResponse::oauthError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid code verifier."));
        // The code is marked only after every check has passed.
        oauth.markUsed(codeText);
        scopes = code->scopes;
        newRefreshToken = oauth.mintRefreshToken(scopes);
        // The refresh token is still minted, and so known to oauth, but it is left out of the
        // response.
        if (options.tokenOmitRefreshToken)
            newRefreshToken.clear();
    } else if (grant == QLatin1String("refresh_token")) {
        const QString refreshToken = firstValue(form, QStringLiteral("refresh_token"));
        const auto granted = oauth.refreshScopes(refreshToken);
        if (!granted)
            return HttpResponse::oauthError(400, QStringLiteral("invalid_grant"), QStringLiteral("Token has been expired or revoked."));
        scopes = *granted;
        // A refresh grant returns a new refresh token only when this option is set.
        if (options.refreshGrantAddsRefreshToken)
            newRefreshToken = oauth.mintRefreshToken(scopes);
    } else {
        return HttpResponse::oauthError(400, QStringLiteral("unsupported_grant_type"), QStringLiteral("Invalid grant_type: ") + grant);
    }
    // The access token is minted along with the refresh token it came from. That is the one
    // presented for a refresh grant, or the new one, possibly cleared, for a code grant.
    const QString refreshForAccess = grant == QLatin1String("refresh_token")
                                         ? firstValue(form, QStringLiteral("refresh_token")) : newRefreshToken;
    QJsonObject body{{QStringLiteral("access_token"), oauth.mintAccessToken(scopes, refreshForAccess)},
                     {QStringLiteral("expires_in"), 3599},
                     {QStringLiteral("token_type"), QStringLiteral("Bearer")}};
    if (!options.tokenOmitScope)
        body.insert(QStringLiteral("scope"), scopes.join(QLatin1Char(' ')));
    if (!newRefreshToken.isEmpty())
        body.insert(QStringLiteral("refresh_token"), newRefreshToken);
    return HttpResponse::json(200, body);
}

HttpResponse FakeGoogle::Private::revoke(const Route &route)
{
    // The form body is read first, and the query only when the body yields a null token.
    QString token = firstValue(decodeForm(route.request->body), QStringLiteral("token"));
    if (token.isNull())
        token = firstValue(route.query, QStringLiteral("token"));
    if (!oauth.revoke(token))
        return HttpResponse::oauthError(400, QStringLiteral("invalid_token"), QStringLiteral("Token expired or revoked"));
    return HttpResponse::json(200, QJsonObject());
}

HttpResponse FakeGoogle::Private::authorization(const Route &route)
{
    const QueryItems &query = route.query;
    const auto value = [&](const char *name) { return firstValue(query, QLatin1String(name)); };
    // Errors are shown as HTML pages rather than redirects, checked in this order. A repeated
    // parameter of any name is rejected first.
    if (hasDuplicateNames(query))
        return htmlPage(400, QStringLiteral("Error 400: invalid_request"), QStringLiteral("invalid_request: a parameter is repeated"));
    if (value("client_id") != clientId)
        return htmlPage(401, QStringLiteral("Error 401: invalid_client"), QStringLiteral("invalid_client: The OAuth client was not found."));
    const QString redirectText = value("redirect_uri");
    const QUrl redirect(redirectText, QUrl::StrictMode);
    if (!isLoopbackRedirect(redirect))
        return htmlPage(400, QStringLiteral("Error 400: redirect_uri_mismatch"), QStringLiteral("redirect_uri_mismatch"));
    // Scopes are split on spaces with empty parts skipped. At least one is required and all of
    // them must be known.
    const QStringList requested = value("scope").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList known = allScopes();
    if (requested.isEmpty() || std::any_of(requested.begin(), requested.end(), [&](const QString &s) { return !known.contains(s); }))
        return htmlPage(400, QStringLiteral("Error 400: invalid_scope"), QStringLiteral("invalid_scope"));
    if (value("response_type") != QLatin1String("code") || value("code_challenge_method") != QLatin1String("S256")
        || !isChallenge(value("code_challenge")))
        return htmlPage(400, QStringLiteral("Error 400: invalid_request"), QStringLiteral("invalid_request"));

    QueryItems answer;
    const QString state = value("state");
    // state is echoed whenever present, even when empty.
    if (!state.isNull())
        answer.append({QStringLiteral("state"), state});
    QStringList granted;
    // An empty grantedScopes grants every requested scope. Otherwise the result keeps the
    // requested order: requesting the read-only calendar scope and tasks with grantedScopes
    // ["tasks" scope] grants only tasks. granted may end up empty.
    for (const QString &scope : requested) {
        if (options.grantedScopes.isEmpty() || options.grantedScopes.contains(scope))
            granted.append(scope);
    }
    // deny redirects with error=access_denied, nocode redirects with scope but no code, and any
    // other mode mints a code.
    if (options.authMode == QLatin1String("deny")) {
        answer.append({QStringLiteral("error"), QStringLiteral("access_denied")});
    } else {
        if (options.authMode != QLatin1String("nocode")) {
            const QString code = oauth.mintCode(OAuth::Code{clientId, redirectText, value("code_challenge"), granted, {}, false});
            answer.append({QStringLiteral("code"), code});
        }
        answer.append({QStringLiteral("scope"), granted.join(QLatin1Char(' '))});
    }
    // Uses & when the redirect already has a query. Values are percent-encoded, names are not.
    QByteArray location = redirectText.toUtf8() + (redirect.hasQuery() ? '&' : '?');
    for (qsizetype i = 0; i < answer.size(); ++i) {
        location += (i ? "&" : "") + answer[i].first.toUtf8() + '=' + QUrl::toPercentEncoding(answer[i].second);
    }
    // A 302 carries the Location header plus an HTML link for clients that do not follow it.
    HttpResponse response = HttpResponse::text(
        302, "text/html; charset=UTF-8",
        "<!doctype html><html><head><title>Vandrel sign-in</title></head><body><p><a href=\""
            + htmlEscape(QString::fromUtf8(location)) + "\">Continue to the application</a></p></body></html>\n");
    response.headers.append({"Location", location});
    return response;
}

HttpResponse FakeGoogle::Private::calendarApi(const Route &route)
{
    QStringList ids;
    // The calendar list requires the read-only scope itself, so a token holding only the events
    // scope gets 403 here. The event reads below accept either scope.
    if (route.is("GET", {"calendar", "v3", "users", "me", "calendarList"})) {
        if (auto refused = authorize(route, {scope::calendarReadonly}))
            return *refused;
        return calendars.calendarList(route.query, options);
    }
    if (route.is("GET", {"calendar", "v3", "calendars", "{}", "events"}, &ids)) {
        if (auto refused = authorize(route, {scope::calendarReadonly, scope::calendarEvents}))
            return *refused;
        return calendars.listEvents(ids[0], route.query, options);
    }
    if (route.is("GET", {"calendar", "v3", "calendars", "{}", "events", "{}"}, &ids)) {
        if (auto refused = authorize(route, {scope::calendarReadonly, scope::calendarEvents}))
            return *refused;
        return calendars.getEvent(ids[0], ids[1]);
    }
    // Inserting, patching and deleting require the events scope.
    if (route.is("POST", {"calendar", "v3", "calendars", "{}", "events"}, &ids)) {
        if (auto refused = authorize(route, {scope::calendarEvents}))
            return *refused;
        return calendars.insertEvent(ids[0], route.request->body, options);
    }
    if (route.is("PATCH", {"calendar", "v3", "calendars", "{}", "events", "{}"}, &ids)) {
        if (auto refused = authorize(route, {scope::calendarEvents}))
            return *refused;
        return calendars.patchEvent(ids[0], ids[1], route.request->body);
    }
    if (route.is("DELETE", {"calendar", "v3", "calendars", "{}", "events", "{}"}, &ids)) {
        if (auto refused = authorize(route, {scope::calendarEvents}))
            return *refused;
        return calendars.deleteEvent(ids[0], ids[1]);
    }
    return HttpResponse::apiError(404, QStringLiteral("Not Found"));
}

HttpResponse FakeGoogle::Private::tasksApi(const Route &route)
{
    QStringList ids;
    // Every Tasks route requires the tasks scope. No insert route exists, so a POST falls through
    // to 404.
    if (route.is("GET", {"tasks", "v1", "users", "@me", "lists"})) {
        if (auto refused = authorize(route, {scope::tasks}))
            return *refused;
        return tasks.taskLists(options);
    }
    if (route.is("GET", {"tasks", "v1", "lists", "{}", "tasks"}, &ids)) {
        if (auto refused = authorize(route, {scope::tasks}))
            return *refused;
        return tasks.listTasks(ids[0], route.query, options);
    }
    if (route.is("GET", {"tasks", "v1", "lists", "{}", "tasks", "{}"}, &ids)) {
        if (auto refused = authorize(route, {scope::tasks}))
            return *refused;
        return tasks.getTask(ids[0], ids[1], options);
    }
    if (route.is("PATCH", {"tasks", "v1", "lists", "{}", "tasks", "{}"}, &ids)) {
        if (auto refused = authorize(route, {scope::tasks}))
            return *refused;
        return tasks.patchTask(ids[0], ids[1], route.request->body, options);
    }
    if (route.is("DELETE", {"tasks", "v1", "lists", "{}", "tasks", "{}"}, &ids)) {
        if (auto refused = authorize(route, {scope::tasks}))
            return *refused;
        return tasks.deleteTask(ids[0], ids[1], options);
    }
    return HttpResponse::apiError(404, QStringLiteral("Not Found"));
}

HttpResponse FakeGoogle::Private::control(const Route &route)
{
    const auto ok = [](QJsonObject body = {}) {
        body.insert(QStringLiteral("ok"), true);
        return HttpResponse::json(200, body);
    };
    // The body is parsed once for every control route. A body that is not a JSON object becomes an
    // empty object.
    const QJsonObject input = parseObject(route.request->body).value_or(QJsonObject());
    if (route.is("GET", {"_fake", "log"})) {
        QJsonArray requests;
        for (const LoggedRequest &entry : log)
            requests.append(QJsonValue(entry.toJson()));
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("requests"), requests}});
    }
    // Two equivalent routes clear the log.
    if (route.is("DELETE", {"_fake", "log"}) || route.is("POST", {"_fake", "log", "clear"})) {
        log.clear();
        return ok();
    }
    if (route.is("GET", {"_fake", "state"}))
        return HttpResponse::json(200, q->snapshot());
    if (route.is("POST", {"_fake", "scenario"})) {
        QString error;
        if (!q->loadScenario(input, &error))
            return HttpResponse::json(400, QJsonObject{{QStringLiteral("error"), error}});
        return ok();
    }
    if (route.is("POST", {"_fake", "reset"})) {
        q->reset();
        return ok();
    }
    // /_fake/fail, /_fake/stall and /_fake/drop set the kind, with fail meaning respond.
    // /_fake/fault takes the kind from the body. A string path is required, and the stored fault
    // is echoed back.
    for (const char *kind : {"fault", "fail", "stall", "drop"}) {
        if (!route.is("POST", {"_fake", kind}))
            continue;
        QJsonObject given = input;
        if (qstrcmp(kind, "fault") != 0)
            given.insert(QStringLiteral("kind"), QString::fromLatin1(qstrcmp(kind, "fail") == 0 ? "respond" : kind));
        if (!given.value(QLatin1String("path")).isString())
            return HttpResponse::json(400, QJsonObject{{QStringLiteral("error"), QStringLiteral("a fault needs \"path\"")}});
        const Fault fault = Fault::fromJson(given);
        faults.append(fault);
        return ok(QJsonObject{{QStringLiteral("fault"), fault.toJson()}});
    }
    if (route.is("POST", {"_fake", "faults", "clear"})) {
        faults.clear();
        return ok();
    }
    if (route.is("POST", {"_fake", "revoke"})) {
        q->revokeToken(input.value(QLatin1String("token")).toString());
        return ok();
    }
    if (route.is("POST", {"_fake", "expire"})) {
        oauth.expireAccessTokens();
        return ok();
    }
    // The second segment picks a refresh or an access token. Absent scopes mean all scopes, while
    // an empty array means none.
    if (route.is("POST", {"_fake", "mint"}) || route.is("POST", {"_fake", "mint-access"})) {
        QStringList scopes;
        for (const QJsonValue &scope : input.value(QLatin1String("scopes")).toArray())
            scopes.append(scope.toString());
        if (!input.contains(QLatin1String("scopes")))
            scopes = allScopes();
        if (route.segments[1] == QLatin1String("mint"))
            return ok(QJsonObject{{QStringLiteral("refresh_token"), oauth.mintRefreshToken(scopes)}});
        return ok(QJsonObject{{QStringLiteral("access_token"), oauth.mintAccessToken(scopes)}});
    }
    if (route.is("GET", {"_fake", "options"}))
        return HttpResponse::json(200, options.toJson());
    if (route.is("POST", {"_fake", "options"})) {
        // Overlays the given keys on the current options instead of starting from defaults.
        options = Options::fromJson(input, options);
        return HttpResponse::json(200, options.toJson());
    }
    if (route.is("GET", {"_fake", "secrets"}))
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("secrets"), QJsonArray::fromStringList(oauth.issuedSecrets())}});
    return HttpResponse::json(404, QJsonObject{{QStringLiteral("error"), QStringLiteral("no such control route")}});
}

// FakeGoogle ------------------------------------------------------------------

FakeGoogle::FakeGoogle(QObject *parent) : QObject(parent), d(std::make_unique<Private>(this))
{
    // Each complete request from the server is handed to Private::handle.
    connect(d->server, &HttpServer::requestReady, this,
            [this](HttpConnection *connection, const HttpRequest &request) { d->handle(connection, request); });
    // Loads a default scenario so the stores, OAuth state and options are ready before any test
    // loads its own.
    loadScenario(QJsonObject{{QStringLiteral("account"), QStringLiteral("student@example.com")}});
}

FakeGoogle::~FakeGoogle()
{
    // The server and its connections go first: none may reach a half-destroyed store.
    delete d->server;
}

bool FakeGoogle::start(quint16 port)
{
    return d->server->listen(port);
}

void FakeGoogle::stop()
{
    d->server->close();
}

quint16 FakeGoogle::port() const
{
    return d->server->port();
}

QUrl FakeGoogle::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

// Both stores are built into locals first, so a failing scenario leaves the current state
// untouched. On success, the stores, client, options and OAuth tokens are replaced, while faults
// and the log are kept.
bool FakeGoogle::loadScenario(const QJsonObject &scenario, QString *error)
{
    const QString account = scenario.value(QLatin1String("account")).toString(QStringLiteral("student@example.com"));
    const QString zone = scenario.value(QLatin1String("timeZone")).toString();
    CalendarStore calendars;
    TaskStore tasks;
    if (!calendars.load(scenario.value(QLatin1String("calendars")).toArray(), account, zone, error)
        || !tasks.load(scenario.value(QLatin1String("taskLists")).toArray(), zone, error))
        return false;
    d->scenario = scenario;
    d->account = account;
    d->calendars = calendars;
    d->tasks = tasks;
    d->clientId = scenario.value(QLatin1String("clientId")).toString(QStringLiteral("vandrel-test-client"));
    d->clientSecret = scenario.value(QLatin1String("clientSecret")).toString();
    // Options restart from the scenario's own options rather than overlaying the current ones. A
    // top-level pageSize then overrides theirs.
    d->options = Options::fromJson(scenario.value(QLatin1String("options")).toObject());
    if (scenario.contains(QLatin1String("pageSize")))
        d->options.pageSize = scenario.value(QLatin1String("pageSize")).toInt();
    // Every token issued before the load becomes unknown.
    d->oauth.clear();
    for (const QJsonValue &value : scenario.value(QLatin1String("refreshTokens")).toArray()) {
        const QJsonObject token = value.toObject();
        QStringList scopes;
        for (const QJsonValue &scope : token.value(QLatin1String("scopes")).toArray())
            scopes.append(scope.toString());
        // A token entry without scopes gets all scopes, and an empty scopes array gets none.
        if (!token.contains(QLatin1String("scopes")))
            scopes = allScopes();
        d->oauth.addRefreshToken(token.value(QLatin1String("token")).toString(), scopes);
    }
    return true;
}

bool FakeGoogle::loadScenarioFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Covers both a JSON syntax error and valid JSON whose top level is not an object.
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, parseError.errorString());
        return false;
    }
    return loadScenario(document.object(), error);
}

void FakeGoogle::reset()
{
    // Reloading resolves relative dates again against the current today. Faults, drop memory and
    // the log are cleared as well.
    loadScenario(d->scenario);
    d->faults.clear();
    d->dropped.clear();
    d->log.clear();
}

QString FakeGoogle::accountEmail() const
{
    return d->account;
}

QString FakeGoogle::clientId() const
{
    return d->clientId;
}

Options FakeGoogle::options() const
{
    return d->options;
}

void FakeGoogle::setOptions(const Options &options)
{
    d->options = options;
}

void FakeGoogle::addFault(const Fault &fault)
{
    d->faults.append(fault);
}

void FakeGoogle::failRoute(const QByteArray &method, const QString &path, int status, const QByteArray &body, int times)
{
    Fault fault;
    fault.method = method;
    fault.path = path;
    fault.status = status;
    fault.body = body;
    fault.times = times;
    addFault(fault);
}

void FakeGoogle::stallRoute(const QByteArray &method, const QString &path, int times, int delayMs)
{
    Fault fault;
    fault.kind = Fault::Kind::Stall;
    fault.method = method;
    fault.path = path;
    fault.times = times;
    fault.delayMs = delayMs;
    addFault(fault);
}

void FakeGoogle::dropRoute(const QByteArray &method, const QString &path, int times)
{
    Fault fault;
    fault.kind = Fault::Kind::Drop;
    fault.method = method;
    fault.path = path;
    fault.times = times;
    addFault(fault);
}

void FakeGoogle::clearFaults()
{
    d->faults.clear();
    // Also forgets recent drops, so an identical request is no longer swallowed as a resend.
    d->dropped.clear();
}

QString FakeGoogle::mintRefreshToken(const QStringList &scopes)
{
    return d->oauth.mintRefreshToken(scopes);
}

QString FakeGoogle::mintAccessToken(const QStringList &scopes)
{
    return d->oauth.mintAccessToken(scopes);
}

void FakeGoogle::revokeToken(const QString &token)
{
    d->oauth.revoke(token);
}

void FakeGoogle::expireAccessTokens()
{
    d->oauth.expireAccessTokens();
}

QStringList FakeGoogle::issuedSecrets() const
{
    return d->oauth.issuedSecrets();
}

QList<LoggedRequest> FakeGoogle::requests() const
{
    return d->log;
}

QList<LoggedRequest> FakeGoogle::requestsTo(const QByteArray &rawPath) const
{
    QList<LoggedRequest> found;
    // The match is on the exact raw path, which never includes the query string.
    std::copy_if(d->log.cbegin(), d->log.cend(), std::back_inserter(found),
                 [&rawPath](const LoggedRequest &request) { return request.rawPath == rawPath; });
    return found;
}

void FakeGoogle::clearRequests()
{
    d->log.clear();
}

QJsonObject FakeGoogle::snapshot() const
{
    return QJsonObject{{QStringLiteral("account"), d->account},
                       {QStringLiteral("calendars"), d->calendars.snapshot()},
                       {QStringLiteral("taskLists"), d->tasks.snapshot()}};
}

QJsonObject FakeGoogle::event(const QString &calendarId, const QString &eventId) const
{
    return d->calendars.event(calendarId, eventId);
}

QJsonObject FakeGoogle::task(const QString &listId, const QString &taskId) const
{
    return d->tasks.task(listId, taskId);
}

}  // namespace fakegoogle
