/*
 * Turns loopback TCP connections into a request/answer loop. Each accepted socket gets an
 * HttpConnection that buffers bytes, parses the head, waits for Content-Length body bytes and then
 * emits requestReady. It reads nothing further until the handler calls respond, respondInPieces or
 * drop. HttpServer only accepts sockets and forwards every connection's signal, so handlers
 * receive the connection to answer on. Malformed heads are answered through fail, which always
 * closes the connection afterwards.
 */
#include "fakegoogle/HttpServer.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace fakegoogle {

namespace {
// A head that reaches 64 KiB without its blank line gets 413; a Content-Length above 16 MiB gets
// 400.
constexpr qsizetype maxHeadSize = 64 * 1024;
constexpr qsizetype maxBodySize = 16 * 1024 * 1024;
}  // namespace

QByteArray HttpRequest::header(const QByteArray &name) const
{
    // Linear scan; with duplicate header names the first one wins.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpResponse HttpResponse::json(int status, const QJsonObject &body)
{
    return text(status, "application/json; charset=UTF-8",
                QJsonDocument(body).toJson(QJsonDocument::Compact));
}

HttpResponse HttpResponse::text(int status, const QByteArray &contentType, const QByteArray &body)
{
    HttpResponse response;
    response.status = status;
    // An empty content type adds no Content-Type header at all.
    if (!contentType.isEmpty())
        response.headers.append({"Content-Type", contentType});
    response.body = body;
    return response;
}

HttpResponse HttpResponse::apiError(int status, const QString &message, const QString &statusName)
{
    QJsonObject error{{"code", status}, {"message", message}};
    if (!statusName.isEmpty())
        error.insert("status", statusName);
    return json(status, QJsonObject{{"error", error}});
}

HttpResponse HttpResponse::oauthError(int status, const QString &error, const QString &description)
{
    QJsonObject body{{"error", error}};
    if (!description.isEmpty())
        body.insert("error_description", description);
    return json(status, body);
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Unlisted codes still send their number in the status line, only with this generic phrase.
    default: return "Status";
    }
}

HttpConnection::HttpConnection(QTcpSocket *socket, QObject *parent)
    : QObject(parent), socket_(socket)
{
    // Reparenting ties the socket's lifetime to the connection; on disconnect, deleteLater frees
    // both.
    socket_->setParent(this);
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void HttpConnection::readAvailable()
{
    buffer_.append(socket_->readAll());
    processBuffer();
}

void HttpConnection::processBuffer()
{
    // While a request is out unanswered, new bytes pile up in buffer_ unparsed, so pipelined
    // requests wait their turn.
    if (busy_)
        return;
    if (!headParsed_) {
        const qsizetype headEnd = buffer_.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer_.size() > maxHeadSize)
                fail(413, "request head too large");
            return;
        }
        if (!parseHead(headEnd))
            return;
    }
    // Bytes beyond bodyLength_ stay in buffer_ as the start of the next request.
    if (buffer_.size() < bodyLength_)
        return;
    pending_.body = buffer_.left(bodyLength_);
    buffer_.remove(0, bodyLength_);
    headParsed_ = false;
    busy_ = true;
    // pending_ is reset here so the next head starts from an empty request.
    const HttpRequest request = std::exchange(pending_, HttpRequest{});
    Q_EMIT requestReady(this, request);
}

bool HttpConnection::parseHead(qsizetype headEnd)
{
    const QList<QByteArray> lines = buffer_.left(headEnd).split('\n');
    // The +4 drops the blank line; lines are split on '\n' and trimmed, which removes each '\r'.
    buffer_.remove(0, headEnd + 4);
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // "GET /x HTTP/1.1" gives three parts; a target containing a space gives more and is refused.
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        fail(400, "malformed request line");
        return false;
    }
    pending_ = HttpRequest{};
    pending_.method = requestLine[0];
    pending_.target = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or starting with one, are skipped silently.
        if (colon <= 0)
            continue;
        pending_.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Any Transfer-Encoding value is refused, because the body length must come from
    // Content-Length.
    if (!pending_.header("Transfer-Encoding").isEmpty()) {
        fail(411, "chunked request bodies are not supported");
        return false;
    }
    bool ok = true;
    const QByteArray length = pending_.header("Content-Length");
    // No Content-Length means an empty body; a non-numeric value clears ok and gets 400.
    bodyLength_ = length.isEmpty() ? 0 : length.toLongLong(&ok);
    if (!ok || bodyLength_ < 0 || bodyLength_ > maxBodySize) {
        fail(400, "bad Content-Length");
        return false;
    }
    // HTTP/1.0 always closes after the answer, whatever its Connection header says.
    closeAfterResponse_ = pending_.header("Connection").compare("close", Qt::CaseInsensitive) == 0
                          || requestLine[2] == "HTTP/1.0";
    if (pending_.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
    headParsed_ = true;
    return true;
}

QByteArray HttpConnection::head(const HttpResponse &response) const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                     + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    // Content-Length and Connection are always written here, from the body size and
    // closeAfterResponse_, after the handler's headers.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += closeAfterResponse_ ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    return out + "\r\n";
}

void HttpConnection::respond(const HttpResponse &response)
{
    // Ignored when no request is pending, for example on a second answer, or when the socket is
    // gone.
    if (!busy_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    socket_->write(head(response) + response.body);
    finishResponse();
}

void HttpConnection::respondInPieces(const HttpResponse &response, int pieces, int gapMs)
{
    if (!busy_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    socket_->write(head(response));
    socket_->flush();
    // Example: a 10-byte body in 3 pieces gives size (10+2)/3 = 4 and count 3, so pieces of 4, 4
    // and 2 bytes. With 20 pieces for 5 bytes the clamp gives 5 one-byte pieces. An empty body
    // counts as one empty piece, sent after one gap.
    const qsizetype total = std::max<qsizetype>(response.body.size(), 1);
    const qsizetype size = (total + std::clamp<qsizetype>(pieces, 1, total) - 1) / std::clamp<qsizetype>(pieces, 1, total);
    const qsizetype count = (total + size - 1) / size;
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray piece = response.body.mid(i * size, size);
        const bool last = i + 1 == count;
        // Piece i is due after (i+1)*gapMs; the timers belong to the connection, so deleting it
        // cancels the rest.
        QTimer::singleShot(int((i + 1) * gapMs), this, [this, piece, last] {
            if (socket_->state() != QAbstractSocket::ConnectedState)
                return;
            socket_->write(piece);
            socket_->flush();
            if (last)
                finishResponse();
        });
    }
}

void HttpConnection::finishResponse()
{
    busy_ = false;
    if (closeAfterResponse_) {
        // Pending writes are still flushed; the disconnected signal then deletes the connection.
        socket_->disconnectFromHost();
        return;
    }
    // The handler may answer from inside requestReady; read on afterwards.
    QTimer::singleShot(0, this, &HttpConnection::processBuffer);
}

void HttpConnection::drop()
{
    // abort discards unsent data at once, so the client sees the connection closed without an
    // answer.
    busy_ = false;
    buffer_.clear();
    socket_->abort();
    deleteLater();
}

void HttpConnection::fail(int status, const QByteArray &reason)
{
    // Setting busy_ lets respond's guard pass although no request was emitted, and closing
    // afterwards means the rest of the buffer is never parsed.
    busy_ = true;
    closeAfterResponse_ = true;
    respond(HttpResponse::text(status, "text/plain; charset=UTF-8", reason + '\n'));
}

HttpServer::HttpServer(QObject *parent) : QObject(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

bool HttpServer::listen(quint16 port)
{
    // Binds IPv4 loopback only; port 0 lets the system choose, and port() then reports the chosen
    // one.
    return server_->listen(QHostAddress::LocalHost, port);
}

void HttpServer::close()
{
    server_->close();
    // A stopped server must look gone, also on connections kept alive.
    for (HttpConnection *connection : findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly))
        connection->drop();
}

quint16 HttpServer::port() const
{
    return server_->serverPort();
}

void HttpServer::acceptConnections()
{
    // Drains every waiting socket, since one newConnection signal may stand for several.
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        auto *connection = new HttpConnection(socket, this);
        // Each connection's signal is re-emitted unchanged, so handlers connect once, to the
        // server.
        connect(connection, &HttpConnection::requestReady, this, &HttpServer::requestReady);
    }
}

}  // namespace fakegoogle
