#pragma once

#include <QString>

#include <QCoroTask>

#include <chrono>

// Revoking a grant at Google's token endpoint, which only sign-out does.
namespace vandrel::GoogleToken {

// Asks Google to revoke `token`; never throws. A failure is logged in one
// line that never holds the token.
QCoro::Task<> revoke(QString token);

// Revocations started and not yet ended.
int revocationsInFlight();
// Runs the event loop until no revocation is in flight, at most `limit`
// (a revocation gives up after its own time-out); returns whether none is left.
// The application calls it on its way out, so a sign-out everywhere still
// reaches Google when the student quits right after it.
bool waitForRevocations(std::chrono::milliseconds limit);

} // namespace vandrel::GoogleToken
