#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include <QCoroTask>

#include <chrono>

class QNetworkAccessManager;

namespace vandrel {

// How long a Google request may go without any progress before it is given up.
inline constexpr std::chrono::seconds requestTimeout{15};

// An HTTP answer. status 0: an answer that carried no HTTP status.
struct HttpAnswer {
    int status = 0;
    QByteArray body;
};

// Sends one request through this thread's network access and waits for the
// answer. Redirects are not followed. Any HTTP status is an answer; a request
// that gets none (no connection, our time-out, a cancel) throws NetworkError.
QCoro::Task<HttpAnswer> exchange(QNetworkRequest request, QByteArray method, QByteArray body = {});

// Gives up every request of this thread that is still waiting; each fails
// with a cancelled NetworkError.
void abortPendingRequests();

// The thread's one long-lived network access manager. When the application
// object (or the thread) ends, requests still waiting are aborted, failing as
// cancelled, and their replies released before the manager goes.
QNetworkAccessManager &networkAccess();

} // namespace vandrel
