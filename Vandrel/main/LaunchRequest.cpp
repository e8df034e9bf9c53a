/*
 * Reads a start's command line into a LaunchRequest, and turns that request into the one line a
 * later start sends to the running copy, and back. parseLaunchArguments skips Qt's own options,
 * keeps a valid item link and the background flag, and collects warnings or an error.
 * encodeRequest and decodeRequest use three line forms: "activate", "background" and "open "
 * followed by an encoded link. decodeRequest checks the link again with isItemLink. maxLinkSize
 * ties the parser's length limit to the single-instance message size.
 */
#include "Vandrel/main/LaunchRequest.h"

#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/data/texts/TerminalText.h"
#include "platform/SingleInstance.h"

namespace vandrel {

namespace {

const QStringList qtOptionsWithValue = {
    QStringLiteral("-platform"), QStringLiteral("-platformpluginpath"), QStringLiteral("-platformtheme"),
    QStringLiteral("-display"), QStringLiteral("-style"), QStringLiteral("-stylesheet"),
    QStringLiteral("-session"), QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowtitle"),
    QStringLiteral("-qwindowicon"), QStringLiteral("-name"), QStringLiteral("-title"),
    QStringLiteral("-geometry"), QStringLiteral("-icon"), QStringLiteral("-plugin"),
};
const QStringList qtFlags = {
    QStringLiteral("-reverse"), QStringLiteral("-widgetcount"), QStringLiteral("-nograb"),
    QStringLiteral("-dograb"), QStringLiteral("-sync"), QStringLiteral("-testability"),
};

// Qt takes its options with one dash or two.
bool isQtOption(const QStringList &options, const QString &argument)
{
    // mid(1) drops the first character, so "--style" matches "-style"; a one-dash option matches
    // directly.
    return options.contains(argument) || options.contains(argument.mid(1));
}

const QByteArray activateLine = "activate";
const QByteArray backgroundLine = "background";

// An argument as it may be shown on a terminal.
QString printable(const QString &argument)
{
    return terminalText(shortened(argument, 200));
}
const QByteArray openPrefix = "open ";

} // namespace

// Subtracting the 5 bytes of "open " keeps the whole line of any accepted link within the server's
// message limit.
const qsizetype maxLinkSize = platform::SingleInstanceServer::maxMessageSize - openPrefix.size();

QStringList programArguments(int argc, char **argv)
{
    QStringList arguments;
    // argv[0], the program's name, is skipped, and each argument is decoded from the local 8-bit
    // encoding.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

bool isHeadlessCommand(const QStringList &arguments)
{
    return !arguments.isEmpty()
        && (arguments.first() == QLatin1String("intent") || arguments.first() == QLatin1String("ask"));
}

bool asksForHelp(const QStringList &arguments)
{
    return arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"));
}

QString launchUsage()
{
    return QStringLiteral(
        "Usage: vandrel [--background] [quorlet://event?id=ID]\n"
        "       vandrel intent NAME [OPTIONS]\n"
        "       vandrel ask \"QUESTION\" [OPTIONS]\n");
}

QString launchHelpText()
{
    return launchUsage()
        + QStringLiteral(
        "\n"
        "Vandrel shows your timetable from Google Calendar and Google Tasks.\n"
        "\n"
        "  vandrel                       opens the window, or brings the running one forward\n"
        "  --background                  starts with the tray item only (the start at login)\n"
        "  quorlet://event?id=ID         opens the window on that item\n"
        "  intent, ask                   answer from the cached timetable without a window;\n"
        "                                see vandrel intent --help\n"
        "  -h, --help                    prints this text\n");
}

QString noGraphicalSessionLine(const QString &reason)
{
    return QStringLiteral("vandrel: the window needs a graphical session (%1)").arg(reason);
}

bool isItemLink(const QUrl &link)
{
    // The fully encoded text goes to eventIDFromDeepLink; a missing id and an empty id both fail
    // the test.
    const QString text = link.toString(QUrl::FullyEncoded);
    return link.isValid() && link.scheme() == QLatin1String("quorlet") && link.host() == QLatin1String("event")
        && !eventIDFromDeepLink(text).value_or(QString()).isEmpty();
}

LaunchRequest parseLaunchArguments(const QStringList &arguments)
{
    LaunchRequest request;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (isQtOption(qtOptionsWithValue, argument)) {
            // Also skips the option's value; when the option is the last argument, this simply
            // ends the loop.
            ++i;
            continue;
        }
        if (isQtOption(qtFlags, argument) || argument.startsWith(QLatin1String("-qmljsdebugger=")))
            continue;
        if (argument == QLatin1String("--background")) {
            request.background = true;
            continue;
        }
        // The prefix test ignores case, so an upper-case scheme is caught here and warned about
        // rather than reported as an unknown argument.
        if (argument.startsWith(QLatin1String("quorlet:"), Qt::CaseInsensitive)) {
            const QUrl link(argument, QUrl::StrictMode);
            // The length is measured on the encoded form, as it would be sent. An over-long link
            // is not kept, and a later error overwrites an earlier one.
            if (const qsizetype size = link.toEncoded().size(); size > maxLinkSize) {
                request.error = QStringLiteral("vandrel: the link is too long (%1 bytes; at most %2)")
                                    .arg(size)
                                    .arg(maxLinkSize);
                continue;
            }
            // Both tests are needed: the case-sensitive prefix rejects an upper-case scheme that
            // QUrl lower-cases, and isItemLink checks the host and the id.
            if (argument.startsWith(QLatin1String("quorlet:")) && isItemLink(link))
                request.link = link;
            else
                request.warnings.append(QStringLiteral("vandrel: ignoring a malformed link: %1").arg(printable(argument)));
            continue;
        }
        // A lone "-" is not an option and only draws a warning. Any longer word starting with a
        // dash is an error, with the usage under it.
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-')))
            request.error = QStringLiteral("vandrel: unknown option %1\n").arg(printable(argument))
                + launchUsage().trimmed();
        else
            request.warnings.append(
                QStringLiteral("vandrel: ignoring an unknown argument: %1").arg(printable(argument)));
    }
    return request;
}

QByteArray encodeRequest(const LaunchRequest &request)
{
    if (request.link)
        return openPrefix + request.link->toEncoded();
    return request.background ? backgroundLine : activateLine;
}

std::optional<LaunchRequest> decodeRequest(const QByteArray &line)
{
    if (line == activateLine)
        return LaunchRequest{};
    // The aggregate's order is link, background, warnings, error.
    if (line == backgroundLine)
        return LaunchRequest{std::nullopt, true, {}, {}};
    if (!line.startsWith(openPrefix))
        return std::nullopt;
    // Strict decoding followed by isItemLink rejects a malformed or non-item link, so any line
    // other than the three forms yields nullopt.
    const QUrl link = QUrl::fromEncoded(line.mid(openPrefix.size()), QUrl::StrictMode);
    if (!isItemLink(link))
        return std::nullopt;
    return LaunchRequest{link, false, {}, {}};
}

} // namespace vandrel
