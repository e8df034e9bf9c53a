// The stand-in as a program, for scripts and the demo:
//   fakegoogle [--scenario FILE] [--client-id ID] [--port N] [--ignore-stdin]
// Prints "listening http://127.0.0.1:<port>" first, then serves until SIGTERM
// or until its standard input closes.

#include "fakegoogle/FakeGoogle.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Two ends of a socket pair that turn a signal into an event-loop quit: the handler writes one
// byte to end 1, and a notifier on end 0 calls quit(), which cannot be called safely from inside a
// signal handler. Both ends stay -1 when socketpair fails.
int signalPipe[2] = {-1, -1};

// Does nothing but write(2), which may be called from a signal handler. The result is discarded
// because the handler has no way to report a failure.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void quitOnSignals(QCoreApplication &app)
{
    // When the pair cannot be made, no handlers are installed, so SIGTERM and SIGINT keep their
    // default action and end the process at once.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// The command line's client id wins over the file's, and the build's id is filled in only when
// neither gives one. Every failure prints to stderr and returns false, and main then exits with 2.
bool loadScenario(fakegoogle::FakeGoogle &google, const QString &path, const QString &clientId)
{
    QJsonObject scenario;
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "fakegoogle: cannot read %s\n", qPrintable(path));
            return false;
        }
        QJsonParseError parseError;
        // A well-formed document that is not an object, such as an array, reports no parse error
        // and yields an empty object here.
        scenario = QJsonDocument::fromJson(file.readAll(), &parseError).object();
        if (parseError.error != QJsonParseError::NoError) {
            std::fprintf(stderr, "fakegoogle: %s: %s\n", qPrintable(path), qPrintable(parseError.errorString()));
            return false;
        }
    }
    if (!clientId.isEmpty())
        scenario.insert(QStringLiteral("clientId"), clientId);
    else if (!scenario.contains(QLatin1String("clientId")))
        scenario.insert(QStringLiteral("clientId"), QStringLiteral(VANDREL_BUILD_CLIENT_ID)); // what vdata and the demo send
    QString error;
    if (!google.loadScenario(scenario, &error)) {
        std::fprintf(stderr, "fakegoogle: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// read returns 0 at end of file and a negative value on error. Either way the notifier is disabled
// so it stops firing on a dead descriptor, and the app quits. Any data that was read is dropped;
// reading it only keeps the notifier from firing again for the same bytes.
void quitWhenStdinCloses(QCoreApplication &app)
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier, &app] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            notifier->setEnabled(false);
            app.quit();
        }
    });
}
}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fakegoogle"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback stand-in for the Google endpoints"));
    parser.addHelpOption();
    const QCommandLineOption scenario(QStringLiteral("scenario"), QStringLiteral("Scenario JSON file."), QStringLiteral("file"));
    const QCommandLineOption clientId(QStringLiteral("client-id"),
                                      QStringLiteral("OAuth client id to accept, over the scenario's (default: the build's)."), QStringLiteral("id"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (default: a free one)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption ignoreStdin(QStringLiteral("ignore-stdin"),
                                         QStringLiteral("Keep serving when standard input closes (for background jobs)."));
    parser.addOptions({scenario, clientId, port, ignoreStdin});
    parser.process(app);

    fakegoogle::FakeGoogle google;
    // With neither option given, no scenario is loaded and the server keeps its own defaults.
    if ((parser.isSet(scenario) || parser.isSet(clientId))
        && !loadScenario(google, parser.value(scenario), parser.value(clientId)))
        return 2;
    // The default "0", and any value toUInt cannot parse, both reach start as port 0.
    if (!google.start(quint16(parser.value(port).toUInt()))) {
        std::fprintf(stderr, "fakegoogle: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(port)));
        return 1;
    }
    // The port is printed and flushed before serving, so a script reading a piped stdout, which is
    // fully buffered, sees the line at once.
    std::printf("listening http://127.0.0.1:%u\n", unsigned(google.port()));
    std::fflush(stdout);
    quitOnSignals(app);
    if (!parser.isSet(ignoreStdin))
        quitWhenStdinCloses(app);
    return app.exec();
}
