/*
 * Serves one HTTP request per connection on a loopback port. acceptConnections registers each
 * socket in m_pending with a head deadline. readRequest gathers bytes until the blank line that
 * ends the head, answerFor judges the request line and the state, and respond writes the whole
 * answer and hands the socket to a timer of its own. A 200 answer closes the listener before
 * callbackReceived is emitted, so every other unanswered socket is aborted first. m_activity is
 * one counter shared by acceptance and reads, and it ranks connections by how recently they sent
 * anything.
 */
#include "platform/LoopbackRedirectListener.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <limits>

namespace platform {

namespace {

// More than any browser's redirect needs; a longer head is refused.
constexpr qsizetype maxHeadSize = 16 * 1024;

// How long an answered connection may take to hand its answer over.
constexpr std::chrono::seconds answerTimeout{10};

// The blank line that ends a request head; only the bytes before it are parsed, and anything after
// it is ignored.
const QByteArray headEnd = QByteArrayLiteral("\r\n\r\n");

// Gives the value of the first item named `name`, or an empty string when there is none; an item
// with an empty value also gives empty, which is why the state check calls hasItem as well.
QString firstValue(const LoopbackRedirectListener::QueryItems &items, QLatin1String name)
{
    for (const auto &item : items) {
        if (item.first == name)
            return item.second;
    }
    return {};
}

bool hasItem(const LoopbackRedirectListener::QueryItems &items, QLatin1String name)
{
    for (const auto &item : items) {
        if (item.first == name)
            return true;
    }
    return false;
}

// Turns '+' into a space before percent-decoding, so a literal plus must arrive as %2B to survive:
// "a+b%2Bc" becomes "a b+c".
QByteArray decoded(QByteArray component)
{
    component.replace('+', ' ');
    return QByteArray::fromPercentEncoding(component);
}

// The page the browser shows once the sign-in's redirect has arrived.
QByteArray callbackPage(const LoopbackRedirectListener::QueryItems &items)
{
    // Stays empty when a code came, so the page only says the tab may be closed; without a code,
    // an access_denied error reads as cancelled and anything else as unfinished.
    QByteArray outcome;
    if (firstValue(items, QLatin1String("code")).isEmpty())
        outcome = firstValue(items, QLatin1String("error")) == QLatin1String("access_denied")
            ? "Sign-in was cancelled. "
            : "Sign-in did not finish. ";
    return "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Sign-in</title></head>\n"
           "<body><p>" + outcome + "You can close this tab.</p></body></html>\n";
}

} // namespace

struct LoopbackRedirectListener::Answer {
    int status;
    QByteArray reason;
    QByteArray body;
    QByteArray extraHeaders;
};

LoopbackRedirectListener::LoopbackRedirectListener(QString expectedState, QObject *parent)
    : QObject(parent), m_expectedState(std::move(expectedState))
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackRedirectListener::acceptConnections);
}

LoopbackRedirectListener::~LoopbackRedirectListener()
{
    close();
}

bool LoopbackRedirectListener::listen()
{
    // Port 0 asks the system for a free port; port() and redirectUri() mean something only after
    // this succeeds.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

bool LoopbackRedirectListener::isListening() const
{
    return m_server.isListening();
}

quint16 LoopbackRedirectListener::port() const
{
    return m_server.serverPort();
}

QUrl LoopbackRedirectListener::redirectUri() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port()));
}

QString LoopbackRedirectListener::errorString() const
{
    return m_server.errorString();
}

void LoopbackRedirectListener::close()
{
    m_server.close();
    // The keys are copied and the map cleared first, so no socket is still registered once close
    // returns; the sockets go later through deleteLater. Answered sockets are no longer in
    // m_pending and are left to finish.
    const auto sockets = m_pending.keys();
    m_pending.clear();
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
}

// Only the first '?' splits the path from the query; empty pairs from "&&" are skipped, a pair
// without '=' gets an empty value, and repeated names are kept in order: "/?a=1&&b&a=2" gives
// (a,1), (b,""), (a,2).
LoopbackRedirectListener::QueryItems LoopbackRedirectListener::queryItems(const QByteArray &target)
{
    QueryItems items;
    const qsizetype question = target.indexOf('?');
    if (question < 0)
        return items;
    const QByteArray query = target.mid(question + 1);
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        items.append({QString::fromUtf8(decoded(name)), QString::fromUtf8(decoded(value))});
    }
    return items;
}

// Only a size mismatch returns early; otherwise every byte's XOR is ORed in, so the loop always
// runs the full length.
bool LoopbackRedirectListener::constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

void LoopbackRedirectListener::acceptConnections()
{
    // Drains every queued connection, not just one per signal.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Local programs can open connections without end; only the
        // browser's redirect matters, and it arrives whole at once.
        if (m_pending.size() >= maxConnections)
            drop(quietestConnection());
        // Parented to the listener, so a socket still unanswered is deleted with it.
        socket->setParent(this);
        // A new connection takes the newest activity count, so it is the last to be chosen by
        // quietestConnection.
        m_pending.insert(socket, {{}, ++m_activity});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // disconnected deletes the socket and destroyed removes it from m_pending, so the map
        // never keeps a deleted socket.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });

        // The timer is the socket's child and dies with it; on timeout it drops the socket only if
        // it is still pending, because respond has already removed answered ones.
        auto *headDeadline = new QTimer(socket);
        headDeadline->setSingleShot(true);
        connect(headDeadline, &QTimer::timeout, this, [this, socket] {
            if (m_pending.contains(socket))
                drop(socket);
        });
        headDeadline->start(m_headTimeout);
    }
}

// A linear scan for the smallest lastActivity; an empty map gives nullptr, which drop ignores.
QTcpSocket *LoopbackRedirectListener::quietestConnection() const
{
    QTcpSocket *quietest = nullptr;
    quint64 since = std::numeric_limits<quint64>::max();
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it->lastActivity < since) {
            quietest = it.key();
            since = it->lastActivity;
        }
    }
    return quietest;
}

void LoopbackRedirectListener::drop(QTcpSocket *socket)
{
    if (!socket)
        return;
    m_pending.remove(socket);
    socket->abort();
    socket->deleteLater();
}

void LoopbackRedirectListener::readRequest(QTcpSocket *socket)
{
    // Sockets that were dropped or already answered are ignored.
    const auto it = m_pending.find(socket);
    if (it == m_pending.end())
        return;
    it->received.append(socket->readAll());
    // Every read raises the socket's rank, so a connection that keeps sending is not the one
    // dropped.
    it->lastActivity = ++m_activity;
    const qsizetype end = it->received.indexOf(headEnd);
    if (end < 0) {
        // A head is refused only while it is still unfinished past 16 KiB; one whose end arrives
        // within a larger read is still answered.
        if (it->received.size() > maxHeadSize)
            respond(socket, {431, "Request Header Fields Too Large", "Request too large.\n", {}});
        return;
    }
    const QByteArray head = it->received.left(end);
    QueryItems accepted;
    const Answer answer = answerFor(head, &accepted);
    respond(socket, answer);
    // Any other status leaves the listener open for the real redirect.
    if (answer.status != 200)
        return;
    // Closing before the emit means a receiver that deletes the listener finds nothing pending;
    // the answered socket was already detached by respond and lives on by itself.
    close();
    Q_EMIT callbackReceived(accepted);
}

LoopbackRedirectListener::Answer LoopbackRedirectListener::answerFor(const QByteArray &head,
                                                                      QueryItems *accepted) const
{
    const qsizetype lineEnd = head.indexOf("\r\n");
    // Expects exactly "METHOD TARGET HTTP/1.x"; a doubled space yields an empty part and fails the
    // count of three.
    const QList<QByteArray> requestLine = (lineEnd < 0 ? head : head.left(lineEnd)).split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return {400, "Bad Request", "Bad request.\n", {}};
    if (requestLine[0] != "GET")
        return {405, "Method Not Allowed", "Method not allowed.\n", "Allow: GET\r\n"};

    const QByteArray &target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    // The path before '?' must be exactly "/": "/x?state=..." gets 404 even with the right state.
    if ((question < 0 ? target : target.left(question)) != "/")
        return {404, "Not Found", "Not found.\n", {}};

    const QueryItems items = queryItems(target);
    // hasItem keeps an absent state from passing as an empty one.
    const bool stateMatches = hasItem(items, QLatin1String("state"))
        && constantTimeEquals(firstValue(items, QLatin1String("state")).toUtf8(), m_expectedState.toUtf8());
    // Only the sign-in's own redirect knows the state, so it is the one
    // valid callback even without a code: the sign-in then ends at once.
    if (!stateMatches)
        return {400, "Bad Request", "This is not the answer this sign-in is waiting for.\n", {}};

    *accepted = items;
    return {200, "OK", callbackPage(items), {}};
}

void LoopbackRedirectListener::respond(QTcpSocket *socket, const Answer &answer)
{
    // Removed from m_pending and cut off from readRequest first, so later bytes, the head deadline
    // and close no longer act on it.
    m_pending.remove(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // The answer outlives the listener, which its owner may delete as soon as
    // the callback is reported: the socket goes once the answer is out.
    socket->setParent(nullptr);
    // The socket is now parentless; this timer, owned by the socket, aborts and deletes it after
    // ten seconds unless disconnected has already deleted it.
    QTimer::singleShot(answerTimeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    const QByteArray type = answer.status == 200 ? "text/html; charset=utf-8" : "text/plain; charset=utf-8";
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
    response += "Content-Type: " + type + "\r\n";
    response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    // The explicit Content-Length and "Connection: close" let the browser read the whole answer
    // before disconnectFromHost closes the connection once the written bytes are sent.
    response += "Cache-Control: no-store\r\nConnection: close\r\n" + answer.extraHeaders + "\r\n";
    response += answer.body;
    socket->write(response);
    socket->flush();
    socket->disconnectFromHost();
}

} // namespace platform
