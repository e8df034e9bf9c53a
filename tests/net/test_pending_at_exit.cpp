// A request still waiting when the application object goes away ends as
// cancelled, so its coroutine finishes and frees what it holds (a leak
// checker saw the waiting coroutines and their Qt objects left behind).
// Its own main(): the test is the application's end.
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/data/google/HttpExchange.h"
#include "fakegoogle/FakeGoogle.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdio>
#include <optional>

namespace {

struct Ending {
    bool finished = false;
    std::optional<vandrel::NetworkError::Kind> failure;
};

QCoro::Task<> waitForAnswer(QUrl url, Ending *ending)
{
    try {
        co_await vandrel::exchange(QNetworkRequest(url), "GET");
    } catch (const vandrel::NetworkError &error) {
        ending->failure = error.kind();
    }
    ending->finished = true;
}

} // namespace

int main(int argc, char **argv)
{
    Ending ending;
    {
        QCoreApplication app(argc, argv);
        fakegoogle::FakeGoogle fake;
        if (!fake.start())
            return 2;
        const QString path = QStringLiteral("/tasks/v1/users/@me/lists");
        fake.stallRoute("GET", path, 1);
        QCoro::Task<> detached = waitForAnswer(fake.baseUrl().resolved(QUrl(path)), &ending);
        const QDeadlineTimer deadline(10000);
        while (fake.requests().isEmpty() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (fake.requests().isEmpty() || ending.finished) {
            std::fputs("the request was not left waiting\n", stderr);
            return 2;
        }
    }
    if (!ending.finished || ending.failure != vandrel::NetworkError::Kind::Cancelled) {
        std::fputs("the waiting request did not end as cancelled with the application\n", stderr);
        return 1;
    }
    return 0;
}
