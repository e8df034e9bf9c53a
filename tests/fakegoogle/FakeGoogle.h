#pragma once

// A loopback stand-in for the Google endpoints Vandrel talks to: OAuth
// authorization, token and revocation, Calendar v3 and Tasks v1. It keeps its
// data in memory, serves HTTP/1.1 on 127.0.0.1 only, records every request and
// can be told to fail, stall or drop a route. Tests use it in process; the
// `fakegoogle` program serves the same thing plus a control plane under
// /_fake/ for scripts.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace fakegoogle {

namespace scope {
inline constexpr char calendarReadonly[] = "https://www.googleapis.com/auth/calendar.readonly";
inline constexpr char calendarEvents[] = "https://www.googleapis.com/auth/calendar.events";
inline constexpr char tasks[] = "https://www.googleapis.com/auth/tasks";
}  // namespace scope

// All three scopes the client asks for, in its order.
QStringList allScopes();

// One request as it reached the stand-in. Control-plane requests (/_fake/) are
// not logged.
struct LoggedRequest {
    QByteArray method;
    QByteArray rawTarget;   // exactly as sent: "/tasks/v1/lists/a%2Fb/tasks?x=1"
    QByteArray rawPath;     // the target up to "?", still encoded
    QStringList segments;   // rawPath split at "/" and then decoded, empty ones dropped
    QList<QPair<QString, QString>> query;  // decoded ("+" is a space), in order
    QByteArray authorization;  // the whole header value, "Bearer …"
    QByteArray contentType;
    QByteArray body;
    int status = 0;  // what was answered; 0 while unanswered, stalled or dropped

    // The first value of a query item, or a null QString when absent.
    QString queryValue(const QString &name) const;
    QStringList queryNames() const;
    // The body read as an HTML form (for /token and /revoke), decoded, in order.
    QList<QPair<QString, QString>> formItems() const;
    QString formValue(const QString &name) const;
    QJsonObject toJson() const;
};

// A planned misbehaviour of matching requests. `path` is matched against the
// encoded path without the query: "*" stands for any run of characters
// without "/", "**" for any run at all ("/calendar/v3/calendars/*/events").
struct Fault {
    enum class Kind { Respond, Stall, Drop, Trickle };
    static constexpr int always = -1;

    Kind kind = Kind::Respond;
    QByteArray method;  // empty matches every method
    QString path;
    int status = 500;
    QByteArray body;
    QByteArray contentType = "application/json; charset=UTF-8";
    int times = 1;      // how many matching requests it takes; `always` for all
    int delayMs = -1;   // Stall: answer normally after this long; -1 never answers.
                        // Trickle: the gap before each piece of the body
    int pieces = 3;     // Trickle: the normal answer's head at once, its body in this many pieces

    QJsonObject toJson() const;
    static Fault fromJson(const QJsonObject &json);
};

// Behaviour switches. A scenario sets them under "options"; tests may change
// them at any time.
struct Options {
    int pageSize = 0;  // caps every list page when above 0 (calendars may set their own)
    bool tokenOmitRefreshToken = false;  // code exchange answers without refresh_token
    bool tokenOmitScope = false;         // token answers without scope
    bool refreshGrantAddsRefreshToken = false;  // refresh grant also returns a new one
    QString authMode = QStringLiteral("grant");  // "grant", "deny" or "nocode"
    QStringList grantedScopes;  // the scopes the consent grants; empty grants all asked
    bool insertOmitId = false;  // event insert answers without "id"
    int deletedTaskStatus = 404;  // what a deleted task answers (404 or 410)
    bool omitCalendarListItems = false;
    bool omitTaskListItems = false;
    QString taskListsNextPageToken;  // added to the task-lists answer when set
    bool plusInPageTokens = false;  // page tokens carry a "+", which must reach us percent-encoded

    QJsonObject toJson() const;
    static Options fromJson(const QJsonObject &json);
    // Only the keys present in `json` change `base`.
    static Options fromJson(const QJsonObject &json, const Options &base);
};

class FakeGoogle : public QObject {
    Q_OBJECT
public:
    explicit FakeGoogle(QObject *parent = nullptr);
    ~FakeGoogle() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const;
    QUrl baseUrl() const;  // "http://127.0.0.1:<port>", for VANDREL_GOOGLE_BASE

    // Replaces all data with the scenario (format: tests/fakegoogle/README.md).
    // Tokens minted before stay valid only when the scenario lists them.
    bool loadScenario(const QJsonObject &scenario, QString *error = nullptr);
    bool loadScenarioFile(const QString &path, QString *error = nullptr);
    // Back to the last loaded scenario: data, options and tokens restored;
    // faults, issued tokens and codes and the request log cleared.
    void reset();

    QString accountEmail() const;
    QString clientId() const;
    Options options() const;
    void setOptions(const Options &options);

    // Faults
    void addFault(const Fault &fault);
    void failRoute(const QByteArray &method, const QString &path, int status,
                   const QByteArray &body, int times = 1);
    void stallRoute(const QByteArray &method, const QString &path, int times = 1,
                    int delayMs = -1);
    void dropRoute(const QByteArray &method, const QString &path, int times = 1);
    void clearFaults();

    // Tokens
    QString mintRefreshToken(const QStringList &scopes = allScopes());
    QString mintAccessToken(const QStringList &scopes = allScopes());
    void revokeToken(const QString &token);  // a refresh token takes its access tokens along
    void expireAccessTokens();
    // Every token and authorization code handed out so far, scenario tokens
    // included: for checking that none of them reaches a log.
    QStringList issuedSecrets() const;

    // The request log, oldest first.
    QList<LoggedRequest> requests() const;
    // The logged requests whose encoded path (without the query) is `rawPath`.
    QList<LoggedRequest> requestsTo(const QByteArray &rawPath) const;
    void clearRequests();

    // Current data: {"calendars":[{"id",…,"events":[…]}],"taskLists":[{"id",…,"tasks":[…]}]}.
    // Events include deleted ones with "_deleted": true.
    QJsonObject snapshot() const;
    // One stored resource, or an empty object.
    QJsonObject event(const QString &calendarId, const QString &eventId) const;
    QJsonObject task(const QString &listId, const QString &taskId) const;

Q_SIGNALS:
    void requestLogged(const fakegoogle::LoggedRequest &request);

private:
    class Private;
    std::unique_ptr<Private> d;
};

}  // namespace fakegoogle
