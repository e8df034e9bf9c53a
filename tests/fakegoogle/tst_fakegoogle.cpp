// Faults of the stand-in itself that would mislead the client tests: paging,
// filters, merge semantics, recurrence, encoded segments and the OAuth checks.

#include "fakegoogle/FakeGoogle.h"
#include "fakegoogle/OAuth.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace fakegoogle;

namespace {
// status stays 0 when no HTTP response arrived, as after a dropped connection or the five-second
// timeout. json() gives an empty object for a body that is not a JSON object, so ids() is then
// empty.
struct Reply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray location;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // The ids come in response order; an item without an "id" adds an empty string.
    QStringList ids() const
    {
        QStringList result;
        for (const QJsonValue &item : json().value(QLatin1String("items")).toArray())
            result.append(item.toObject().value(QLatin1String("id")).toString());
        return result;
    }
};

const QByteArray formType = "application/x-www-form-urlencoded";

// Turns each request into a blocking call by running a local event loop until the reply finishes
// or five seconds pass.
class Client {
public:
    explicit Client(FakeGoogle &google) : google_(google) {}

    // `target` is sent as written, percent-encoding included.
    Reply send(const QByteArray &method, const QByteArray &target, const QByteArray &body = {},
               const QByteArray &contentType = {}, const QString &token = {})
    {
        // The target is appended to the already encoded base URL, so escapes such as "%2F" in it
        // reach the server unchanged and are not encoded a second time.
        QNetworkRequest request(QUrl::fromEncoded(google_.baseUrl().toEncoded() + target, QUrl::StrictMode));
        // Redirects are not followed, so a 302 from the authorization endpoint comes back with its
        // Location header intact.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!contentType.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply *reply = manager_.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // If the timer fires first, the reply is read unfinished and status stays 0.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(),
                     reply->readAll(), reply->rawHeader("Location")};
        // The manager still owns the reply, so it is freed later from the event loop and not
        // deleted here.
        reply->deleteLater();
        return result;
    }
    Reply get(const QByteArray &target, const QString &token) { return send("GET", target, {}, {}, token); }
    // Every item of a list, page after page.
    QJsonArray items(const QByteArray &target, const QString &token)
    {
        QJsonArray all;
        QString next;
        do {
            const QByteArray page = next.isEmpty() ? target : target + "&pageToken=" + QUrl::toPercentEncoding(next);
            const QJsonObject body = get(page, token).json();
            for (const QJsonValue &item : body.value(QLatin1String("items")).toArray())
                all.append(item);
            next = body.value(QLatin1String("nextPageToken")).toString();
        } while (!next.isEmpty());
        return all;
    }
    Reply json(const QByteArray &method, const QByteArray &target, const QJsonObject &body, const QString &token)
    {
        return send(method, target, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json", token);
    }

private:
    FakeGoogle &google_;
    QNetworkAccessManager manager_;
};

QJsonObject timed(const QString &start, const QString &end)
{
    return QJsonObject{{"start", QJsonObject{{"dateTime", start}}}, {"end", QJsonObject{{"dateTime", end}}}};
}

QJsonObject withId(QJsonObject event, const QString &id)
{
    event.insert("id", id);
    return event;
}
}  // namespace

class TestFakeGoogle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void encodedSegmentsStayOneSegment();
    void eventPaging();
    void pageTokensWithAPlus();
    void eventWindow_data();
    void eventWindow();
    void taskFilters_data();
    void taskFilters();
    void taskPagingOmitsItemsOnEmptyPage();
    void bearerAndScopes_data();
    void bearerAndScopes();
    void refreshGrant();
    void authorizationCodeWithPkce();
    void authorizationModes();
    void patchMerges();
    void weeklyRecurrence();
    void deleteThenGone();
    void faults();
    void shippedScenariosLoad_data();
    void shippedScenariosLoad();

private:
    // init() recreates all three members before every test function and data row, so no state
    // carries over from one test to the next.
    std::unique_ptr<FakeGoogle> google_;
    std::unique_ptr<Client> client_;
    QString token_;
};

// The scenario gives the primary calendar a page size of 2 and five one-hour events on consecutive
// days. A second calendar lies east of UTC and holds one all-day event. The task list's id
// contains a slash, and its tasks cover each filter case: completed, hidden, no due date, deleted,
// and deleted but force-listed. token_ is the access token used by tests that are not about
// scopes.
void TestFakeGoogle::init()
{
    google_ = std::make_unique<FakeGoogle>();
    QVERIFY(google_->start());
    client_ = std::make_unique<Client>(*google_);
    QJsonArray events;
    for (int i = 0; i < 5; ++i) {
        // i fills the last digit of the day, so for i = 1 the event is e1 on day 11, from 09:00 to
        // 10:00 UTC.
        events.append(withId(timed(QStringLiteral("2025-01-1%1T09:00:00Z").arg(i),
                                   QStringLiteral("2025-01-1%1T10:00:00Z").arg(i)),
                             QStringLiteral("e%1").arg(i)));
    }
    const QJsonObject scenario{
        {"account", "me@example.com"},
        {"calendars", QJsonArray{
            QJsonObject{{"primary", true}, {"timeZone", "UTC"}, {"pageSize", 2}, {"events", events}},
            QJsonObject{{"id", "nz@group"}, {"timeZone", "Pacific/Auckland"}, {"events", QJsonArray{
                QJsonObject{{"id", "nzday"}, {"start", QJsonObject{{"date", "2025-03-10"}}},
                            {"end", QJsonObject{{"date", "2025-03-11"}}}}}}}}},
        {"taskLists", QJsonArray{QJsonObject{{"id", "a/b"}, {"tasks", QJsonArray{
            QJsonObject{{"id", "due1"}, {"due", "2025-05-01T00:00:00.000Z"}},
            QJsonObject{{"id", "due2"}, {"due", "2025-05-02T00:00:00.000Z"}},
            QJsonObject{{"id", "done"}, {"due", "2025-05-01T00:00:00.000Z"}, {"status", "completed"}},
            QJsonObject{{"id", "hidden"}, {"due", "2025-05-01T00:00:00.000Z"}, {"hidden", true}},
            QJsonObject{{"id", "nodue"}},
            QJsonObject{{"id", "gone"}, {"due", "2025-05-01T00:00:00.000Z"}, {"deleted", true}},
            QJsonObject{{"id", "forced"}, {"due", "2025-05-01T00:00:00.000Z"}, {"deleted", true}, {"forceListed", true}}}}}}},
    };
    QString error;
    QVERIFY2(google_->loadScenario(scenario, &error), qPrintable(error));
    token_ = google_->mintAccessToken();
}

void TestFakeGoogle::encodedSegmentsStayOneSegment()
{
    // The list id "a/b" can only be reached with its slash encoded. Sent raw, it splits into extra
    // segments and the route gives 404.
    const Reply reply = client_->get("/tasks/v1/lists/a%2Fb/tasks", token_);
    QCOMPARE(reply.status, 200);
    // requests() records every request, and the last entry is the one just sent.
    const LoggedRequest logged = google_->requests().constLast();
    QCOMPARE(logged.rawTarget, QByteArray("/tasks/v1/lists/a%2Fb/tasks"));
    QCOMPARE(logged.segments, (QStringList{"tasks", "v1", "lists", "a/b", "tasks"}));
    QCOMPARE(client_->get("/tasks/v1/lists/a/b/tasks", token_).status, 404);
    QCOMPARE(client_->get("/tasks/v1/users/%40me/lists", token_).status, 200);
    QCOMPARE(client_->get("/calendar/v3/calendars/me%40example.com/events", token_).status, 200);
}

// Five events at the calendar's page size of 2 arrive as pages of 2, 2 and 1. maxResults=250 does
// not enlarge the pages. The cap of ten pages stops the loop if tokens never run out.
void TestFakeGoogle::eventPaging()
{
    const QByteArray query = "/calendar/v3/calendars/primary/events?timeMin=2025-01-01T00:00:00Z"
                             "&timeMax=2025-02-01T00:00:00Z&singleEvents=true&orderBy=startTime&maxResults=250";
    QStringList seen;
    QByteArray target = query;
    int pages = 0;
    QString token;
    do {
        const Reply reply = client_->get(target, token_);
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.json().contains("items"));
        seen += reply.ids();
        token = reply.json().value("nextPageToken").toString();
        // On the last pass this builds a target with an empty pageToken, but the loop ends before
        // it is sent.
        target = query + "&pageToken=" + QUrl::toPercentEncoding(token);
        ++pages;
    } while (!token.isEmpty() && pages < 10);
    QCOMPARE(pages, 3);
    QCOMPARE(seen, (QStringList{"e0", "e1", "e2", "e3", "e4"}));

    const QString first = client_->get(query, token_).json().value("nextPageToken").toString();
    // A token only serves the query that made it.
    QByteArray otherWindow = query;
    // Changing timeMax changes the query the token was bound to, so the server refuses the token
    // with 400.
    otherWindow.replace("timeMax=2025-02-01", "timeMax=2025-03-01");
    QCOMPARE(client_->get(otherWindow + "&pageToken=" + first.toLatin1(), token_).status, 400);
    QCOMPARE(client_->get(query + "&pageToken=garbage", token_).status, 400);
    // orderBy=startTime without singleEvents=true is refused.
    QCOMPARE(client_->get("/calendar/v3/calendars/primary/events?orderBy=startTime", token_).status, 400);
}

// A "+" sent unencoded reads as a space, so only a client that encodes the
// token gets the next page.
void TestFakeGoogle::pageTokensWithAPlus()
{
    // This is the baseline list of tasks, paged one at a time, collected before plus-prefixed
    // tokens are turned on.
    const QByteArray tasks = "/tasks/v1/lists/a%2Fb/tasks?maxResults=1";
    const QJsonArray everyTask = client_->items(tasks, token_);
    QVERIFY(everyTask.size() > 2);
    // Options are copied, edited and set back; only later requests see the change.
    Options options = google_->options();
    options.plusInPageTokens = true;
    google_->setOptions(options);
    const QByteArray query = "/calendar/v3/calendars/primary/events?singleEvents=true&orderBy=startTime";
    // The first page holds e0 and e1, so the token points at e2 and e3.
    const QString token = client_->get(query, token_).json().value("nextPageToken").toString();
    QVERIFY(token.startsWith(u'+'));
    const Reply encoded = client_->get(query + "&pageToken=" + QUrl::toPercentEncoding(token), token_);
    QCOMPARE(encoded.status, 200);
    QCOMPARE(encoded.ids(), (QStringList{"e2", "e3"}));
    // Sent raw, the "+" decodes to a space, the token no longer matches, and the request gets 400.
    QCOMPARE(client_->get(query + "&pageToken=" + token.toLatin1(), token_).status, 400);
    // items() encodes every token, so paging with plus-prefixed tokens still returns the same
    // tasks as the baseline.
    QCOMPARE(client_->items(tasks, token_), everyTask);
}

// Each target is relative to "/calendar/v3/calendars/". "ids" is the exact list expected, in
// order.
void TestFakeGoogle::eventWindow_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QStringList>("ids");
    // e1 runs 2025-01-11 09:00-10:00 UTC: an end on timeMin or a start on timeMax leaves it out.
    QTest::newRow("end equals timeMin") << QByteArray("primary/events?timeMin=2025-01-11T10:00:00Z&timeMax=2025-01-12T00:00:00Z")
                                        << QStringList{};
    QTest::newRow("start equals timeMax") << QByteArray("primary/events?timeMin=2025-01-11T00:00:00Z&timeMax=2025-01-11T09:00:00Z")
                                          << QStringList{};
    // "%2B01:00" is "+01:00", so timeMin is 09:59 UTC, one minute before e1 ends, and the window
    // overlaps it.
    QTest::newRow("overlap with offset") << QByteArray("primary/events?timeMin=2025-01-11T10:59:00%2B01:00&timeMax=2025-01-11T12:00:00%2B01:00")
                                         << QStringList{"e1"};
    // An all-day date begins at midnight in its calendar's zone (UTC+13 in March).
    QTest::newRow("all-day east of UTC") << QByteArray("nz%40group/events?timeMin=2025-03-09T10:00:00Z&timeMax=2025-03-09T12:00:00Z")
                                         << QStringList{"nzday"};
    // Its end date's midnight is 11:00 UTC on its own date, so a window that starts exactly then
    // leaves it out.
    QTest::newRow("all-day ended") << QByteArray("nz%40group/events?timeMin=2025-03-10T11:00:00Z&timeMax=2025-03-10T12:00:00Z")
                                   << QStringList{};
}

void TestFakeGoogle::eventWindow()
{
    QFETCH(QByteArray, target);
    QFETCH(QStringList, ids);
    const Reply reply = client_->get("/calendar/v3/calendars/" + target, token_);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.ids(), ids);
}

// These rows show the filter rules. A due time equal to dueMin is kept, but one equal to dueMax is
// left out, so due2 is missing from the first row. A deleted task is listed only with forceListed.
// A task without a due date appears only when no bound is given. Hidden tasks need showHidden. The
// order follows the scenario.
void TestFakeGoogle::taskFilters_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("due window, all shown") << QByteArray("dueMin=2025-05-01T00:00:00Z&dueMax=2025-05-02T00:00:00Z&showCompleted=true&showHidden=true")
                                           << QStringList{"due1", "done", "hidden", "forced"};
    QTest::newRow("completed left out") << QByteArray("dueMin=2025-05-01T00:00:00Z&dueMax=2025-05-03T00:00:00Z&showCompleted=false")
                                        << QStringList{"due1", "due2", "forced"};
    QTest::newRow("no bounds") << QByteArray("showHidden=true")
                               << QStringList{"due1", "due2", "done", "hidden", "nodue", "forced"};
}

void TestFakeGoogle::taskFilters()
{
    QFETCH(QByteArray, query);
    QFETCH(QStringList, ids);
    const Reply reply = client_->get("/tasks/v1/lists/a%2Fb/tasks?" + query, token_);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.ids(), ids);
}

void TestFakeGoogle::taskPagingOmitsItemsOnEmptyPage()
{
    // Six tasks match (see the "no bounds" row), so with maxResults=4 the pages hold 4 and then 2.
    Reply reply = client_->get("/tasks/v1/lists/a%2Fb/tasks?showHidden=true&maxResults=4", token_);
    QCOMPARE(reply.ids().size(), 4);
    const QByteArray next = QUrl::toPercentEncoding(reply.json().value("nextPageToken").toString());
    reply = client_->get("/tasks/v1/lists/a%2Fb/tasks?showHidden=true&maxResults=4&pageToken=" + next, token_);
    QCOMPARE(reply.ids(), (QStringList{"nodue", "forced"}));
    // The last page carries no nextPageToken.
    QVERIFY(!reply.json().contains("nextPageToken"));
    reply = client_->get("/tasks/v1/lists/a%2Fb/tasks?dueMin=2030-01-01T00:00:00Z", token_);
    QCOMPARE(reply.status, 200);
    // A filter that matches nothing still gives 200, but the body has no "items" key at all rather
    // than an empty array.
    QVERIFY(!reply.json().contains("items"));
}

void TestFakeGoogle::bearerAndScopes_data()
{
    QTest::addColumn<QStringList>("scopes");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    const QString readonly = scope::calendarReadonly;
    const QString events = scope::calendarEvents;
    const QString tasks = scope::tasks;
    // The calendar list needs the read-only calendar scope even when the events scope is granted,
    // while events can be read with the events scope alone.
    QTest::newRow("list needs readonly") << QStringList{events, tasks} << QByteArray("/calendar/v3/users/me/calendarList") << 403;
    QTest::newRow("events read with events scope") << QStringList{events} << QByteArray("/calendar/v3/calendars/primary/events") << 200;
    QTest::newRow("tasks need tasks") << QStringList{readonly, events} << QByteArray("/tasks/v1/users/@me/lists") << 403;
    // With no token the answer is 401 (not authenticated), whereas a token with the wrong scopes
    // gets 403.
    QTest::newRow("no token") << QStringList{} << QByteArray("/tasks/v1/users/@me/lists") << 401;
}

void TestFakeGoogle::bearerAndScopes()
{
    QFETCH(QStringList, scopes);
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    // An empty token makes Client send no Authorization header at all.
    const QString token = scopes.isEmpty() ? QString() : google_->mintAccessToken(scopes);
    QCOMPARE(client_->get(target, token).status, status);
}

void TestFakeGoogle::refreshGrant()
{
    const QString refresh = google_->mintRefreshToken({scope::tasks});
    // The refresh token is percent-encoded so that any "+", "&" or "=" in it survives form
    // decoding.
    const QByteArray form = "grant_type=refresh_token&client_id=vandrel-test-client&refresh_token=" + QUrl::toPercentEncoding(refresh);
    Reply reply = client_->send("POST", "/token", form, formType);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().value("scope").toString(), QString(scope::tasks));
    // A refresh grant returns the granted scope but no new refresh token.
    QVERIFY(!reply.json().contains("refresh_token"));
    const QString access = reply.json().value("access_token").toString();
    QCOMPARE(client_->get("/tasks/v1/users/@me/lists", access).status, 200);

    // The same form is refused when it is not labelled as form-urlencoded.
    QCOMPARE(client_->send("POST", "/token", form, "text/plain").status, 400);
    QCOMPARE(client_->send("POST", "/token", "grant_type=password&client_id=vandrel-test-client", formType)
                 .json().value("error").toString(), QStringLiteral("unsupported_grant_type"));

    // Revoking the refresh token makes later grants fail with invalid_grant.
    QCOMPARE(client_->send("POST", "/revoke", "token=" + QUrl::toPercentEncoding(refresh), formType).status, 200);
    reply = client_->send("POST", "/token", form, formType);
    QCOMPARE(reply.status, 400);
    QCOMPARE(reply.json().value("error").toString(), QStringLiteral("invalid_grant"));
    // Revoking the grant takes its access tokens along.
    QCOMPARE(client_->get("/tasks/v1/users/@me/lists", access).status, 401);
}

void TestFakeGoogle::authorizationCodeWithPkce()
{
    const QString verifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    // The challenge is derived from the verifier, and the fixed value below checks that
    // derivation.
    const QString challenge = s256Challenge(verifier);
    QCOMPARE(challenge, QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));  // RFC 7636 appendix B
    const QString redirect = QStringLiteral("http://127.0.0.1:5555/");
    QUrlQuery query;
    query.setQueryItems({{"client_id", "vandrel-test-client"}, {"redirect_uri", redirect}, {"response_type", "code"},
                         {"scope", allScopes().join(' ')}, {"code_challenge", challenge},
                         {"code_challenge_method", "S256"}, {"prompt", "consent"}, {"state", "st-1"}});
    // No bearer token is sent; the authorization endpoint answers with a redirect, not with JSON.
    const Reply page = client_->get("/o/oauth2/v2/auth?" + query.toString(QUrl::FullyEncoded).toLatin1(), {});
    QCOMPARE(page.status, 302);
    const QUrl location(QString::fromLatin1(page.location));
    QCOMPARE(location.toString(QUrl::RemoveQuery), redirect);
    const QUrlQuery answer(location);
    // state must be the first item of the redirect's query, not just present somewhere.
    QCOMPARE(answer.queryItems().constFirst().first, QStringLiteral("state"));
    QCOMPARE(answer.queryItemValue("state"), QStringLiteral("st-1"));
    QCOMPARE(answer.queryItemValue("scope", QUrl::FullyDecoded), allScopes().join(' '));
    const QString code = answer.queryItemValue("code", QUrl::FullyDecoded);
    QVERIFY(!code.isEmpty());

    // The lambda captures code by reference, so every call below exchanges the same code.
    const auto exchange = [&](const QString &withVerifier, const QString &withRedirect) {
        return client_->send("POST", "/token",
                             "grant_type=authorization_code&client_id=vandrel-test-client&code=" + QUrl::toPercentEncoding(code)
                                 + "&redirect_uri=" + QUrl::toPercentEncoding(withRedirect)
                                 + "&code_verifier=" + QUrl::toPercentEncoding(withVerifier),
                             formType);
    };
    // A wrong verifier is refused with its own error_description.
    QCOMPARE(exchange(verifier + "x", redirect).json().value("error_description").toString(),
             QStringLiteral("Invalid code verifier."));
    // A redirect_uri that differs from the authorization request's is refused with 400.
    QCOMPARE(exchange(verifier, QStringLiteral("http://127.0.0.1:5556/")).status, 400);
    const Reply tokens = exchange(verifier, redirect);
    QCOMPARE(tokens.status, 200);
    QVERIFY(tokens.json().value("refresh_token").isString());
    // A code can be exchanged only once; a second exchange gives invalid_grant.
    QCOMPARE(exchange(verifier, redirect).json().value("error").toString(), QStringLiteral("invalid_grant"));
}

void TestFakeGoogle::authorizationModes()
{
    const QByteArray base = "/o/oauth2/v2/auth?client_id=vandrel-test-client&redirect_uri=http%3A%2F%2F127.0.0.1%3A5555%2F"
                            "&response_type=code&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Ftasks"
                            "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=S256&state=s";
    Options options = google_->options();
    options.authMode = QStringLiteral("deny");
    google_->setOptions(options);
    // In "deny" mode the redirect carries state and error=access_denied and no code.
    QCOMPARE(client_->get(base, {}).location, QByteArray("http://127.0.0.1:5555/?state=s&error=access_denied"));
    options.authMode = QStringLiteral("nocode");
    google_->setOptions(options);
    QVERIFY(!client_->get(base, {}).location.contains("code="));

    // The checks below still run with "nocode" set, so their 400s come from validating the request
    // itself. They cover a redirect to a non-loopback host, the "plain" challenge method and a
    // repeated state parameter.
    QByteArray foreign = base;
    foreign.replace("127.0.0.1%3A5555", "example.com%3A5555");
    QCOMPARE(client_->get(foreign, {}).status, 400);
    QByteArray plain = base;
    plain.replace("S256", "plain");
    QCOMPARE(client_->get(plain, {}).status, 400);
    QCOMPARE(client_->get(base + "&state=t", {}).status, 400);
}

// The first PATCH shows the merge rules. A null value removes a field (colorId). Nested objects
// merge key by key: "keep" stays, "drop" goes and "prevColorId" is added. Fields the patch does
// not mention, such as start, are kept.
void TestFakeGoogle::patchMerges()
{
    QJsonObject created = client_->json("POST", "/calendar/v3/calendars/primary/events",
        QJsonObject{{"summary", "Lecture"}, {"colorId", "5"},
                    {"start", QJsonObject{{"dateTime", "2025-01-20T09:00:00Z"}, {"date", QJsonValue::Null}}},
                    {"end", QJsonObject{{"dateTime", "2025-01-20T10:00:00Z"}}},
                    {"extendedProperties", QJsonObject{{"private", QJsonObject{{"keep", "1"}, {"drop", "2"}}}}}},
        token_).json();
    const QByteArray path = "/calendar/v3/calendars/primary/events/" + created.value("id").toString().toLatin1();
    const Reply reply = client_->json("PATCH", path,
        QJsonObject{{"summary", "✓ Lecture"}, {"colorId", QJsonValue::Null},
                    {"extendedProperties", QJsonObject{{"private", QJsonObject{{"prevColorId", "5"}, {"drop", QJsonValue::Null}}}}}},
        token_);
    QCOMPARE(reply.status, 200);
    const QJsonObject event = reply.json();
    QCOMPARE(event.value("summary").toString(), QStringLiteral("✓ Lecture"));
    QVERIFY(!event.contains("colorId"));
    QCOMPARE(event.value("extendedProperties").toObject().value("private").toObject(),
             (QJsonObject{{"keep", "1"}, {"prevColorId", "5"}}));
    QCOMPARE(event.value("start").toObject().value("dateTime").toString(), QStringLiteral("2025-01-20T09:00:00Z"));
    // The last two PATCHes must be refused with 400: one sets colorId "12", the other puts the end
    // before the start.
    QCOMPARE(client_->json("PATCH", path, QJsonObject{{"colorId", "12"}}, token_).status, 400);
    QCOMPARE(client_->json("PATCH", path, QJsonObject{{"end", QJsonObject{{"dateTime", "2025-01-20T08:00:00Z"}}}}, token_).status, 400);
}

// COUNT=3 with BYDAY=MO,WE from a Monday gives Monday, Wednesday and the next Monday. Each
// instance id is the master id, "_" and the instance's UTC start. 10:00 at +01:00 is 09:00Z, and
// after the switch to summer time it is 08:00Z.
void TestFakeGoogle::weeklyRecurrence()
{
    const QJsonObject master = client_->json("POST", "/calendar/v3/calendars/primary/events",
        QJsonObject{{"summary", "Seminar"},
                    {"start", QJsonObject{{"dateTime", "2025-03-24T10:00:00+01:00"}, {"timeZone", "Europe/Berlin"}}},
                    {"end", QJsonObject{{"dateTime", "2025-03-24T11:00:00+01:00"}, {"timeZone", "Europe/Berlin"}}},
                    {"recurrence", QJsonArray{"RRULE:FREQ=WEEKLY;COUNT=3;BYDAY=MO,WE"}}},
        token_).json();
    const QString id = master.value("id").toString();
    QVERIFY(!id.isEmpty());
    const QByteArray list = "/calendar/v3/calendars/primary/events?timeMin=2025-03-20T00:00:00Z&timeMax=2025-04-30T00:00:00Z"
                            "&singleEvents=true&orderBy=startTime";
    const auto fieldOf = [](const QJsonArray &items, const char *key) {
        QStringList values;
        for (const QJsonValue &item : items)
            values.append(item.toObject().value(QLatin1String(key)).toString());
        return values;
    };
    QJsonArray items = client_->items(list, token_);
    // The week after the clocks change keeps 10:00 local time.
    QCOMPARE(fieldOf(items, "id"), (QStringList{id + "_20250324T090000Z", id + "_20250326T090000Z", id + "_20250331T080000Z"}));
    const QJsonObject first = items.first().toObject();
    QCOMPARE(first.value("recurringEventId").toString(), id);
    QCOMPARE(first.value("originalStartTime").toObject().value("dateTime").toString(), QStringLiteral("2025-03-24T10:00:00+01:00"));

    const QByteArray events = "/calendar/v3/calendars/primary/events/";
    // Patching one instance makes it an exception. The later patch of the master changes the other
    // two instances but not this one, which gives "Seminar B", "Moved", "Seminar B".
    QCOMPARE(client_->json("PATCH", events + (id + "_20250326T090000Z").toLatin1(), QJsonObject{{"summary", "Moved"}}, token_).status, 200);
    QCOMPARE(client_->json("PATCH", events + id.toLatin1(), QJsonObject{{"summary", "Seminar B"}}, token_).status, 200);
    QCOMPARE(fieldOf(client_->items(list, token_), "summary"), (QStringList{"Seminar B", "Moved", "Seminar B"}));

    // Deleting the master takes its instances with it: a single instance then reads as 410, and
    // the list is empty.
    QCOMPARE(client_->send("DELETE", events + id.toLatin1(), {}, {}, token_).status, 204);
    QCOMPARE(client_->get(events + (id + "_20250331T080000Z").toLatin1(), token_).status, 410);
    QVERIFY(client_->items(list, token_).isEmpty());
}

// For events, deleting twice gives 410 the second time and an unknown id gives 404. A deleted
// task, by contrast, gives 404.
void TestFakeGoogle::deleteThenGone()
{
    const QByteArray path = "/calendar/v3/calendars/primary/events/e1";
    QCOMPARE(client_->send("DELETE", path, {}, {}, token_).status, 204);
    QCOMPARE(client_->send("DELETE", path, {}, {}, token_).status, 410);
    QCOMPARE(client_->send("DELETE", "/calendar/v3/calendars/primary/events/nope", {}, {}, token_).status, 404);
    const QByteArray task = "/tasks/v1/lists/a%2Fb/tasks/due1";
    QCOMPARE(client_->json("PATCH", task, QJsonObject{{"status", "completed"}}, token_).json().value("status").toString(),
             QStringLiteral("completed"));
    // task() reads the server's store directly, so these checks see the stored field, not just the
    // reply.
    QVERIFY(google_->task("a/b", "due1").contains("completed"));
    // Setting completed to null removes the timestamp that marking the task completed had added.
    QCOMPARE(client_->json("PATCH", task, QJsonObject{{"status", "needsAction"}, {"completed", QJsonValue::Null}}, token_).status, 200);
    QVERIFY(!google_->task("a/b", "due1").contains("completed"));
    QCOMPARE(client_->get(task, token_).json().value("id").toString(), QStringLiteral("due1"));
    QCOMPARE(client_->send("DELETE", task, {}, {}, token_).status, 204);
    QCOMPARE(client_->send("DELETE", task, {}, {}, token_).status, 404);
    QCOMPARE(client_->get(task, token_).status, 404);
    QCOMPARE(client_->get("/tasks/v1/lists/a%2Fb/tasks/nope", token_).status, 404);
}

void TestFakeGoogle::faults()
{
    // The trailing 1 limits the fault to one matching request, so the next identical GET succeeds.
    google_->failRoute("GET", "/tasks/v1/users/*/lists", 500, "{}", 1);
    QCOMPARE(client_->get("/tasks/v1/users/@me/lists", token_).status, 500);
    QCOMPARE(client_->get("/tasks/v1/users/@me/lists", token_).status, 200);

    // Once, on a connection Qt has used before: Qt's own resends must not
    // turn the drop into a success.
    google_->dropRoute({}, "/calendar/**", 1);
    const Reply dropped = client_->get("/calendar/v3/users/me/calendarList", token_);
    QCOMPARE(dropped.status, 0);
    QVERIFY(dropped.error != QNetworkReply::NoError);
    QCOMPARE(google_->requests().constLast().rawTarget, QByteArray("/calendar/v3/users/me/calendarList"));
    // Exactly three requests are logged (the two task-list GETs and the dropped one), so the
    // dropped request was recorded only once.
    QCOMPARE(google_->requests().size(), 3);
    QCOMPARE(client_->get("/calendar/v3/calendars/primary/events", token_).status, 200);

    // The bound of 250 ms against a 300 ms stall leaves room for timer slack. The request still
    // gets an ordinary 400, because "x" is not a supported grant.
    google_->stallRoute("POST", "/token", 1, 300);
    QElapsedTimer clock;
    clock.start();
    const Reply late = client_->send("POST", "/token", "grant_type=x&client_id=vandrel-test-client", formType);
    QVERIFY(clock.elapsed() >= 250);
    QCOMPARE(late.status, 400);

    // Another route: the calendar list was dropped less than a second ago.
    const QByteArray lists = "/tasks/v1/users/@me/lists";
    const Reply whole = client_->get(lists, token_);
    QCOMPARE(whole.status, 200);
    // The trickle fault is built by hand and added with addFault; fields not set here keep their
    // defaults.
    Fault trickle;
    trickle.kind = Fault::Kind::Trickle;
    trickle.path = QString::fromLatin1(lists);
    trickle.pieces = 3;
    trickle.delayMs = 150;
    google_->addFault(trickle);
    clock.restart();
    const Reply slow = client_->get(lists, token_);
    QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(slow.status, 200);
    // A body sent in pieces must reassemble byte for byte into the body sent whole.
    QCOMPARE(slow.body, whole.body);
    QCOMPARE(google_->requests().constLast().status, 200);
    QCOMPARE(client_->get(lists, token_).status, 200);
}

void TestFakeGoogle::shippedScenariosLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("basic") << QStringLiteral("basic.json");
    QTest::newRow("demo") << QStringLiteral("demo.json");
}

// Each shipped file defines its own refresh token, "rt-basic" or "rt-demo", accepted for the
// client id the file sets. The check that the first calendar's id is the account's email ties the
// calendar list to accountEmail().
void TestFakeGoogle::shippedScenariosLoad()
{
    QFETCH(QString, file);
    QString error;
    QVERIFY2(google_->loadScenarioFile(QStringLiteral(FAKEGOOGLE_SCENARIOS "/") + file, &error), qPrintable(error));
    const QString refresh = file == QLatin1String("basic.json") ? QStringLiteral("rt-basic") : QStringLiteral("rt-demo");
    const Reply grant = client_->send("POST", "/token",
                                      "grant_type=refresh_token&client_id=" + google_->clientId().toLatin1()
                                          + "&refresh_token=" + refresh.toLatin1(),
                                      formType);
    QCOMPARE(grant.status, 200);
    const QString access = grant.json().value("access_token").toString();
    const QJsonArray calendars = client_->get("/calendar/v3/users/me/calendarList", access).json().value("items").toArray();
    QVERIFY(calendars.size() >= 3);
    QCOMPARE(calendars.first().toObject().value("id").toString(), google_->accountEmail());
    const QJsonArray events = client_->items("/calendar/v3/calendars/primary/events?singleEvents=true&orderBy=startTime", access);
    QVERIFY(!events.isEmpty());
    const QJsonArray lists = client_->get("/tasks/v1/users/@me/lists", access).json().value("items").toArray();
    QVERIFY(!lists.isEmpty());
}

QTEST_GUILESS_MAIN(TestFakeGoogle)
#include "tst_fakegoogle.moc"
