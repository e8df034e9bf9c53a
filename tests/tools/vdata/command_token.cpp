// vdata token: one access-token grant with the stored refresh token. Prints
// "ok", never the token, or the error's textual form.
#include "Command.h"

#include "Vandrel/data/Error.h"
#include "Vandrel/data/GoogleToken.h"

#include <QCoroTask>

#include <exception>

namespace {

struct Outcome {
    std::exception_ptr failure;
};

// QCoro::waitFor does not hand exceptions on; this keeps the failure instead.
QCoro::Task<Outcome> fetchAccessToken()
{
    try {
        co_await vandrel::GoogleToken::accessToken();
    } catch (...) {
        co_return Outcome{std::current_exception()};
    }
    co_return Outcome{};
}

int runToken(const QStringList &args)
{
    if (!args.isEmpty())
        return vdata::badInput(QStringLiteral("token takes no arguments"));
    const std::exception_ptr failure = QCoro::waitFor(fetchAccessToken()).failure;
    if (!failure) {
        vdata::printLine(QStringLiteral("ok"));
        return vdata::Ok;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const vandrel::Error &error) {
        vdata::printLine(error.describe());
    } catch (const std::exception &error) {
        vdata::printLine(QString::fromUtf8(error.what()));
    }
    return vdata::Failed;
}

const vdata::Registration registration({"token", "", runToken});

} // namespace
