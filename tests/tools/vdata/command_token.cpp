// vdata token: one access-token grant with the stored refresh token. Prints
// "ok", never the token, or the error's textual form.
#include "Command.h"

#include "Vandrel/data/google/GoogleToken.h"

namespace {

QCoro::Task<> fetchAccessToken()
{
    co_await vandrel::GoogleToken::accessToken();
    vdata::printLine(QStringLiteral("ok"));
}

int runToken(const QStringList &args)
{
    if (!args.isEmpty())
        return vdata::badInput(QStringLiteral("token takes no arguments"));
    return vdata::runTask(fetchAccessToken());
}

const vdata::Registration registration({"token", "", runToken});

} // namespace
