#pragma once

#include <QString>

#include <chrono>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

class QLocalSocket;

// Where this user's local sockets live, and who is at their other end. A
// socket in a folder others can write to may be someone else's listener,
// which would receive what was meant for this user's own program.
namespace platform {

// Whether `path` is a folder itself (not a link to one), owned by `owner`,
// and closed to the group and to everyone else.
bool isPrivateFolder(const QString &path, uid_t owner = ::geteuid());

// A folder for this user's sockets: `$XDG_RUNTIME_DIR`, else
// `fallbackFolder` (none when empty), else `<temp>/<name>-<uid>`, created
// 0700; the first that is a private folder of this user. Absent when none is.
std::optional<QString> userSocketFolder(const QString &name, const QString &fallbackFolder);

// Whether the process at the other end of a connected local socket runs as
// `owner` (its credentials as the kernel gives them).
bool peerIsUser(const QLocalSocket &socket, uid_t owner);

// Who answered at a socket path.
enum class Listener {
    None,    // nothing listens: no file, a socket nobody listens on, or no socket at all
    Ours,    // connected, to a process of the expected user
    Foreign, // connected, to a process of another user
    Busy,    // something listens but takes no connection in time
};

// Connects `socket` to `path` within `timeout` and says who is there; the
// socket stays connected only for Ours.
Listener connectToListener(QLocalSocket &socket, const QString &path, std::chrono::milliseconds timeout,
                           uid_t owner = ::geteuid());

// Whether a listener of `owner` holds `path`, answering or not: a new
// listener must not take its place.
bool isHeldByUser(const QString &path, std::chrono::milliseconds timeout, uid_t owner = ::geteuid());

// Frees `path` for a new listener when nothing listens there: a socket
// file, any other file, a link or an empty folder is removed; a folder with
// content is moved aside. False when the name could not be freed.
bool clearSocketPath(const QString &path);

} // namespace platform
