// The one-shot loopback listener that receives the browser's sign-in redirect.
#include "platform/LoopbackRedirectListener.h"

#include "common/LoggedMessages.h"
#include "common/Sockets.h"

#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using platform::LoopbackRedirectListener;

namespace {

// The state every listener in these tests is built with; requests that must be accepted carry
// exactly this value, and the "last character" row differs from it only in its final character.
const QString state = QStringLiteral("expected-state_123");

// Sends `request` as it stands and returns everything the listener answered
// before it closed the connection.
QByteArray sendRaw(quint16 port, const QByteArray &request)
{
    // The answer can arrive in several pieces, so each readyRead appends to `answer`. The final
    // readAll picks up whatever is still buffered when the wait ends.
    QTcpSocket socket;
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    // The spy exists before connectToHost, so a listener that answers and closes at once is not
    // missed.
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(request);
    // If the socket is already unconnected, for example because the connection was refused or
    // closed before this check, the wait is skipped rather than spending the full three seconds.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        closed.wait(3000);
    return answer + socket.readAll();
}

QByteArray get(const QByteArray &target)
{
    // A minimal HTTP/1.1 head: the request line, two headers, and the empty line that ends the
    // head. The target goes in as given, so percent-encodings in the rows reach the listener
    // untouched.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: test\r\n\r\n";
}

int statusOf(const QByteArray &answer)
{
    // Takes the text up to the first CRLF and returns its second space-separated field as a
    // number, so "HTTP/1.1 404 Not Found" gives 404. An empty answer has only one field and gives
    // 0, as does a field that is not a number.
    const QList<QByteArray> statusLine = answer.left(answer.indexOf("\r\n")).split(' ');
    return statusLine.size() >= 2 ? statusLine[1].toInt() : 0;
}

std::unique_ptr<QTcpSocket> connectTo(quint16 port)
{
    // Heap-allocated, so the tests can keep many connected sockets in a vector and close them all
    // when it goes out of scope.
    auto socket = std::make_unique<QTcpSocket>();
    QSignalSpy connected(socket.get(), &QTcpSocket::connected);
    socket->connectToHost(QHostAddress::LocalHost, port);
    // Null means no connection within three seconds; callers check for it with QVERIFY.
    if (!connected.wait(3000))
        return nullptr;
    return socket;
}

bool isOpen(const QTcpSocket &socket)
{
    // Only an established connection counts. A socket the listener has dropped leaves
    // ConnectedState once its disconnect is processed.
    return socket.state() == QAbstractSocket::ConnectedState;
}

using sockettest::refusesConnections;

} // namespace

class TestRedirectListener : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt's log output goes through testlog::remember, and acceptedCallback scans testlog::messages
    // for leaked secrets.
    void initTestCase() { qInstallMessageHandler(testlog::remember); }

    void listensOnLoopbackAtAFreePort()
    {
        LoopbackRedirectListener first(state);
        LoopbackRedirectListener second(state);
        // Two listeners open at once must get distinct ports, neither of them zero.
        QVERIFY(first.listen());
        QVERIFY(second.listen());
        QVERIFY(first.port() != 0);
        QVERIFY(first.port() != second.port());
        // The redirect URI uses the numeric loopback address, the listener's own port and a
        // trailing slash for the root path.
        QCOMPARE(first.redirectUri(), QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(first.port())));
    }

    // A request that does not count is answered and the wait goes on: the
    // genuine callback sent afterwards still gets through.
    void requestsThatDoNotCount_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");

        // The expected statuses: 400 for a missing, empty or wrong state and for text that is not
        // HTTP, 404 for any path but "/", 405 for any method but GET, and 431 for an oversized
        // head.
        QTest::newRow("wrong state") << get("/?state=forged&code=abc") << 400;
        QTest::newRow("state differing in the last character")
            << get("/?state=expected-state_124&code=abc") << 400;
        QTest::newRow("no state") << get("/?code=abc") << 400;
        QTest::newRow("empty state") << get("/?state=&code=abc") << 400;
        QTest::newRow("another path") << get("/callback?state=expected-state_123&code=abc") << 404;
        // "//" is a different path from "/", so this request gets 404 even though its state is
        // right.
        QTest::newRow("a path below the root") << get("//?state=expected-state_123&code=abc") << 404;
        QTest::newRow("favicon") << get("/favicon.ico") << 404;
        QTest::newRow("POST") << QByteArray("POST /?state=expected-state_123&code=abc HTTP/1.1\r\n"
                                            "Content-Length: 0\r\n\r\n")
                              << 405;
        QTest::newRow("HEAD") << QByteArray("HEAD /?state=expected-state_123&code=abc HTTP/1.1\r\n\r\n") << 405;
        QTest::newRow("not HTTP") << QByteArray("hello there\r\n\r\n") << 400;
        // 20000 bytes and no CRLF at all, so the listener must answer before any head has ended.
        QTest::newRow("head too large") << QByteArray("GET /?" + QByteArray(20000, 'a')) << 431;
    }

    void requestsThatDoNotCount()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);

        // Each row gets a fresh listener, so no earlier row can have used up the one accepted
        // callback.
        LoopbackRedirectListener listener(state);
        QSignalSpy received(&listener, &LoopbackRedirectListener::callbackReceived);
        QVERIFY(listener.listen());

        // The rejected request gets its status, but the listener keeps listening and emits
        // nothing.
        QCOMPARE(statusOf(sendRaw(listener.port(), request)), status);
        QVERIFY(listener.isListening());
        QCOMPARE(received.count(), 0);

        // Proves the wait really went on: the genuine callback sent next gets 200 and is reported
        // exactly once.
        QCOMPARE(statusOf(sendRaw(listener.port(), get("/?state=expected-state_123&code=genuine"))), 200);
        QCOMPARE(received.count(), 1);
    }

    // The first valid callback is reported with all its items, in order; the
    // page asks to close the tab, and the listener is gone.
    void acceptedCallback_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QStringList>("items"); // name=value, decoded

        // "%2F" and "%20" are decoded, and "+" becomes a space. The expected items follow the
        // query's order, and a repeated name is kept twice, as the "two codes" row checks.
        QTest::newRow("code")
            << QByteArray("/?state=expected-state_123&code=4%2F0Ab-c_d&scope=a+b%20c")
            << QStringList{"state=expected-state_123", "code=4/0Ab-c_d", "scope=a b c"};
        QTest::newRow("error instead of a code")
            << QByteArray("/?error=access_denied&state=expected-state_123")
            << QStringList{"error=access_denied", "state=expected-state_123"};
        QTest::newRow("two codes") << QByteArray("/?state=expected-state_123&code=first&code=second")
                                   << QStringList{"state=expected-state_123", "code=first", "code=second"};
        // The right state makes it the one valid callback even without a
        // code: the sign-in then ends at once rather than at its time-out.
        QTest::newRow("neither code nor error") << QByteArray("/?state=expected-state_123&scope=x")
                                                << QStringList{"state=expected-state_123", "scope=x"};
        QTest::newRow("empty code") << QByteArray("/?state=expected-state_123&code=")
                                    << QStringList{"state=expected-state_123", "code="};
    }

    void acceptedCallback()
    {
        QFETCH(QByteArray, target);
        QFETCH(QStringList, items);

        LoopbackRedirectListener listener(state);
        QSignalSpy received(&listener, &LoopbackRedirectListener::callbackReceived);
        QVERIFY(listener.listen());
        const quint16 port = listener.port();
        // Cleared after listen(), so only the messages logged while the callback is handled are
        // checked below.
        testlog::messages.clear();

        const QByteArray answer = sendRaw(port, get(target));
        QCOMPARE(statusOf(answer), 200);
        QVERIFY(answer.contains("You can close this tab."));
        QCOMPARE(received.count(), 1);
        QStringList reported;
        // The signal's first argument holds the decoded name/value pairs, which are taken apart
        // here with a structured binding.
        for (const auto &[name, value] : received.first().first().value<LoopbackRedirectListener::QueryItems>())
            reported.append(name + QLatin1Char('=') + value);
        QCOMPARE(reported, items);

        // After accepting a callback the listener stops listening, and nothing takes connections
        // on its port any more.
        QVERIFY(!listener.isListening());
        QVERIFY(refusesConnections(port));
        // No log line may carry the code parameter or the state value.
        for (const QString &message : std::as_const(testlog::messages))
            QVERIFY2(!message.contains(QLatin1String("code=")) && !message.contains(state), qPrintable(message));
    }

    // The page reaches the browser whole, also when the listener's owner
    // deletes it as soon as the callback is reported, as a sign-in that ends
    // there does; it says whether the sign-in was cancelled.
    void answerOutlivesTheListener_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("page");
        QTest::newRow("code") << QByteArray("/?state=expected-state_123&code=abc")
                              << QByteArray("<p>You can close this tab.</p>");
        QTest::newRow("consent refused") << QByteArray("/?error=access_denied&state=expected-state_123")
                                         << QByteArray("<p>Sign-in was cancelled. You can close this tab.</p>");
        QTest::newRow("another error") << QByteArray("/?error=invalid_scope&state=expected-state_123")
                                       << QByteArray("<p>Sign-in did not finish. You can close this tab.</p>");
        QTest::newRow("neither code nor error") << QByteArray("/?state=expected-state_123")
                                                << QByteArray("<p>Sign-in did not finish. You can close this tab.</p>");
    }

    void answerOutlivesTheListener()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, page);
        // A QPointer, so that once the slot has deleted the listener, `listener` reads as null,
        // which is checked after the request.
        QPointer<LoopbackRedirectListener> listener = new LoopbackRedirectListener(state);
        QVERIFY(listener->listen());
        // The listener itself is the slot's context object. It is deleted while it is still
        // emitting callbackReceived, just as an owner that ends the sign-in there would do.
        connect(listener, &LoopbackRedirectListener::callbackReceived, listener, [&listener] { delete listener; });

        // The port is read before the request is sent; after sendRaw returns, the listener no
        // longer exists.
        const QByteArray answer = sendRaw(listener->port(), get(target));
        QVERIFY(!listener);
        QCOMPARE(statusOf(answer), 200);
        // The head ends at the first empty line, and the body starts four bytes later.
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        QVERIFY(headEnd > 0);
        const QByteArray body = answer.mid(headEnd + 4);
        // Content-Length must equal the number of body bytes actually received, which shows the
        // whole page arrived even though the listener was already gone.
        QVERIFY2(answer.left(headEnd).contains("\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n"),
                 answer.constData());
        QVERIFY2(body.contains(page), body.constData());
        QVERIFY(body.endsWith("</html>\n"));
    }

    // A browser's idle or half-sent connection does not outlive the listener.
    void closeDropsUnansweredConnections()
    {
        LoopbackRedirectListener listener(state);
        QVERIFY(listener.listen());
        QTcpSocket socket;
        QSignalSpy connected(&socket, &QTcpSocket::connected);
        socket.connectToHost(QHostAddress::LocalHost, listener.port());
        QVERIFY(connected.wait(3000));
        // A request line without the empty line that ends the head, so the connection stays
        // unanswered.
        socket.write("GET /?state=expected-state_123&code=abc HTTP/1.1\r\n");
        // Gives the listener time to accept the connection and read the partial line before it is
        // closed.
        QTest::qWait(50);

        QSignalSpy closed(&socket, &QTcpSocket::disconnected);
        listener.close();
        // close() must actively disconnect the client; the client only waits.
        QVERIFY(closed.wait(3000));
        QVERIFY(!listener.isListening());
    }

    // At most sixteen unanswered connections are held; each one beyond them
    // takes the place of the one that has been quiet longest.
    void connectionsBeyondTheLimitDropTheQuietest()
    {
        LoopbackRedirectListener listener(state);
        QVERIFY(listener.listen());
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < LoopbackRedirectListener::maxConnections; ++i) {
            sockets.push_back(connectTo(listener.port()));
            QVERIFY(sockets.back());
            // Waiting until each connection is counted fixes the order in which they arrived, and
            // the step below relies on that order to know which one is quietest.
            QTRY_COMPARE(listener.unansweredConnections(), i + 1);
        }
        // The first one speaks, so the second is now the quietest.
        sockets[0]->write("GET /?state=");
        // After this write, the first socket's last activity is later than the second's.
        QVERIFY(sockets[0]->waitForBytesWritten(3000));
        QTest::qWait(50);

        QSignalSpy secondClosed(sockets[1].get(), &QTcpSocket::disconnected);
        // One connection past maxConnections. It must push out socket 1, while socket 0, sockets 2
        // onward, and the new one all stay open at the limit.
        sockets.push_back(connectTo(listener.port()));
        QVERIFY(sockets.back());
        QVERIFY(secondClosed.wait(3000));
        QTest::qWait(50);
        QCOMPARE(listener.unansweredConnections(), LoopbackRedirectListener::maxConnections);
        QVERIFY(isOpen(*sockets[0]));
        for (size_t i = 2; i < sockets.size(); ++i)
            QVERIFY2(isOpen(*sockets[i]), qPrintable(QString::number(i)));
    }

    // Many idle connections cannot shut the browser's redirect out.
    void floodOfIdleConnections()
    {
        LoopbackRedirectListener listener(state);
        QSignalSpy received(&listener, &LoopbackRedirectListener::callbackReceived);
        QVERIFY(listener.listen());
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 100; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            // All 100 connections are started without waiting, so they arrive in a burst.
            sockets.back()->connectToHost(QHostAddress::LocalHost, listener.port());
        }
        // Within ten seconds exactly maxConnections sockets must still be connected; the rest have
        // been dropped.
        QTRY_COMPARE_WITH_TIMEOUT(int(std::count_if(sockets.begin(), sockets.end(),
                                                    [](const auto &socket) { return isOpen(*socket); })),
                                  LoopbackRedirectListener::maxConnections, 10000);
        QCOMPARE(listener.unansweredConnections(), LoopbackRedirectListener::maxConnections);

        // The genuine redirect still gets through on a new connection even though every slot is
        // taken by an idle one.
        QCOMPARE(statusOf(sendRaw(listener.port(), get("/?state=expected-state_123&code=genuine"))), 200);
        QCOMPARE(received.count(), 1);
    }

    // A connection that does not finish its request head in time is closed;
    // the listener goes on waiting for the real redirect.
    void slowRequestHeadIsClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        // Each row leaves the head unfinished: no bytes at all, part of a request line, or
        // complete headers without the closing empty line.
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("half a request line") << QByteArray("GET /?state=expected-state_123&co");
        QTest::newRow("head without its blank line")
            << QByteArray("GET /?state=expected-state_123&code=abc HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }

    void slowRequestHeadIsClosed()
    {
        QFETCH(QByteArray, sent);
        LoopbackRedirectListener listener(state);
        QSignalSpy received(&listener, &LoopbackRedirectListener::callbackReceived);
        // The time allowed to finish a head is shortened to 200 ms and set before listen(), well
        // inside the 5-second wait below.
        listener.setHeadTimeout(std::chrono::milliseconds(200));
        QVERIFY(listener.listen());
        const auto socket = connectTo(listener.port());
        QVERIFY(socket);
        // Waiting until the connection is counted ensures the timeout applies to this very
        // connection.
        QTRY_COMPARE(listener.unansweredConnections(), 1);
        QSignalSpy closed(socket.get(), &QTcpSocket::disconnected);
        socket->write(sent);
        QVERIFY(closed.wait(5000));
        // The timed-out connection is removed from the count and reports nothing.
        QCOMPARE(listener.unansweredConnections(), 0);
        QCOMPARE(received.count(), 0);

        // The listener is still waiting after the timeout, and a real redirect is then accepted.
        QVERIFY(listener.isListening());
        QCOMPARE(statusOf(sendRaw(listener.port(), get("/?state=expected-state_123&code=genuine"))), 200);
        QCOMPARE(received.count(), 1);
    }

    void queryItems_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QStringList>("items");

        // A target without a query, or with an empty query, gives no items.
        QTest::newRow("none") << QByteArray("/") << QStringList{};
        QTest::newRow("empty query") << QByteArray("/?") << QStringList{};
        // "+" becomes a space, while "%2B" and "%26" decode to "+" and "&" without splitting the
        // pair, so decoding happens after the split.
        QTest::newRow("plus and percent") << QByteArray("/?a=x+y%2By%26") << QStringList{"a=x y+y&"};
        // A name without "=" gets an empty value. Only the first "=" separates name from value,
        // and empty pairs between "&"s are skipped.
        QTest::newRow("name without value") << QByteArray("/?flag&b=") << QStringList{"flag=", "b="};
        QTest::newRow("value holding =") << QByteArray("/?a=b=c") << QStringList{"a=b=c"};
        QTest::newRow("empty pairs skipped") << QByteArray("/?&a=1&&b=2&") << QStringList{"a=1", "b=2"};
        // Percent-encoded bytes are read as UTF-8.
        QTest::newRow("UTF-8") << QByteArray("/?n=%C3%BC") << QStringList{QStringLiteral("n=\u00fc")};
    }

    void queryItems()
    {
        QFETCH(QByteArray, target);
        QFETCH(QStringList, items);
        QStringList parsed;
        // queryItems is static, so parsing is tested without any listener or socket.
        for (const auto &[name, value] : LoopbackRedirectListener::queryItems(target))
            parsed.append(name + QLatin1Char('=') + value);
        QCOMPARE(parsed, items);
    }
};

// A core application without a GUI is enough for sockets, timers and signal spies.
QTEST_GUILESS_MAIN(TestRedirectListener)
#include "test_redirect_listener.moc"
