#pragma once

// A small HTTP/1.1 server for the stand-in. QHttpServer (a preview in Qt 6.4)
// decodes the target before routing and answers every request at once; the
// stand-in needs the raw target, and must be able to hold an answer back or
// close the connection without one.

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace fakegoogle {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;
    QByteArray target;
    HeaderList headers;
    QByteArray body;

    // Case-insensitive; the first header of that name, empty when absent.
    QByteArray header(const QByteArray &name) const;
};

struct HttpResponse {
    int status = 200;
    HeaderList headers;
    QByteArray body;

    static HttpResponse json(int status, const QJsonObject &body);
    static HttpResponse text(int status, const QByteArray &contentType, const QByteArray &body);
    // Google's API error shape: {"error":{"code":…,"message":…[,"status":…]}}.
    static HttpResponse apiError(int status, const QString &message, const QString &statusName = {});
    // The OAuth endpoints' error shape: {"error":…[,"error_description":…]}.
    static HttpResponse oauthError(int status, const QString &error, const QString &description = {});
};

// One client connection. Requests on it are handled one at a time: the next
// one is read only after the current one was answered.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    explicit HttpConnection(QTcpSocket *socket, QObject *parent = nullptr);

    void respond(const HttpResponse &response);
    // The status line and headers at once, then the body in `pieces` parts,
    // one every `gapMs`.
    void respondInPieces(const HttpResponse &response, int pieces, int gapMs);
    // Closes the connection without an answer.
    void drop();

Q_SIGNALS:
    void requestReady(fakegoogle::HttpConnection *connection, const fakegoogle::HttpRequest &request);

private:
    void readAvailable();
    void processBuffer();
    bool parseHead(qsizetype headEnd);
    void fail(int status, const QByteArray &reason);
    QByteArray head(const HttpResponse &response) const;
    void finishResponse();

    QTcpSocket *socket_;
    QByteArray buffer_;
    bool busy_ = false;
    bool closeAfterResponse_ = false;
    bool headParsed_ = false;
    qsizetype bodyLength_ = 0;
    HttpRequest pending_;
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    explicit HttpServer(QObject *parent = nullptr);

    bool listen(quint16 port);
    void close();
    quint16 port() const;

Q_SIGNALS:
    void requestReady(fakegoogle::HttpConnection *connection, const fakegoogle::HttpRequest &request);

private:
    void acceptConnections();

    QTcpServer *server_;
};

QByteArray reasonPhrase(int status);

}  // namespace fakegoogle
