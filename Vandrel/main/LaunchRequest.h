#pragma once

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vandrel {

// What one start of `vandrel` asks of the running application: bring a main
// window forward, open an item's link in one, or (`--background`, the start
// at login) nothing but the tray item.
struct LaunchRequest {
    std::optional<QUrl> link;
    bool background = false;
    // One line per argument that was ignored, for the terminal.
    QStringList warnings;
    // A usage error, for the terminal (an unknown option's with the usage
    // under it): the start does nothing else and ends with status 2.
    QString error;

    // The same request: the warnings stay with the start that printed them.
    friend bool operator==(const LaunchRequest &a, const LaunchRequest &b)
    {
        return a.link == b.link && a.background == b.background;
    }
};

// The arguments after the program's name, as text.
QStringList programArguments(int argc, char **argv);

// Whether the first argument names a headless sub-command (`intent`, `ask`),
// which never reaches a window.
bool isHeadlessCommand(const QStringList &arguments);

// Whether the arguments ask for the help text (`--help` or `-h`), which is
// printed in place of any window.
bool asksForHelp(const QStringList &arguments);

// The forms the program takes, for a usage error; `--help` says more.
QString launchUsage();
// What the program accepts, for `--help`.
QString launchHelpText();

// The one line a window start prints, and ends on, without a display;
// `reason` says why there is none.
QString noGraphicalSessionLine(const QString &reason);

// The longest link a start takes, in bytes as encoded: with "open " before
// it, the longest line the running copy takes.
extern const qsizetype maxLinkSize;

// Reads the arguments after the program's name. A well-formed
// "quorlet://event?id=…" link is kept (the last one wins) and
// `--background` noted; any other word, a malformed link included, is
// ignored with one warning. An unknown option, or a link longer than
// `maxLinkSize`, is an error. Qt's own window options (-platform,
// -display, …) are left to Qt.
LaunchRequest parseLaunchArguments(const QStringList &arguments);

// Whether `link` is an item link: scheme "quorlet", host "event" and an
// "id" query item that is not empty.
bool isItemLink(const QUrl &link);

// The one line a later start sends to the running one, and its reading; a
// line that is not one of these reads as none. A link outweighs
// `--background`.
QByteArray encodeRequest(const LaunchRequest &request);
std::optional<LaunchRequest> decodeRequest(const QByteArray &line);

} // namespace vandrel
