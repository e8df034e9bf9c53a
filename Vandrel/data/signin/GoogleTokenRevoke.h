#pragma once

#include <QString>

#include <QCoroTask>

// Revoking a grant at Google's token endpoint, which only sign-out does.
namespace vandrel::GoogleToken {

// Asks Google to revoke `token`; never throws. A failure is logged in one
// line that never holds the token. A quit waits for it (WorkInFlight), so a
// sign-out everywhere still reaches Google when the student quits right
// after it.
QCoro::Task<> revoke(QString token);

} // namespace vandrel::GoogleToken
