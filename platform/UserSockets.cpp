/*
 * Decides where a user's sockets may live and who is at a socket's other end. Folder checks use
 * lstat, so a symbolic link never passes for a folder. Peers are identified by the kernel's
 * SO_PEERCRED credentials. connectToListener sorts a path into the Listener cases, isHeldByUser
 * builds on it, and clearSocketPath frees a name that is not held.
 */
#include "platform/UserSockets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>

namespace platform {

namespace {

std::optional<struct stat> linkStatus(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// `<temp>/<name>-<uid>`, made for the owner alone. One that exists is used
// only when it is ours; a loose mode of ours is narrowed.
std::optional<QString> ownTempFolder(const QString &name)
{
    // E.g. name "app" and effective uid 1000 give "<temp>/app-1000".
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(name).arg(::geteuid()));
    const QByteArray native = QFile::encodeName(path);
    // An existing entry is accepted here and checked below, since someone else may have made it.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    const std::optional<struct stat> info = linkStatus(path);
    if (!info || !S_ISDIR(info->st_mode) || info->st_uid != ::geteuid())
        return std::nullopt;
    // A folder of ours with any group or other bits set is narrowed to 0700; a failure to do so
    // gives no folder.
    if ((info->st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return std::nullopt;
    return isPrivateFolder(path) ? std::optional(path) : std::nullopt;
}

} // namespace

bool isPrivateFolder(const QString &path, uid_t owner)
{
    const std::optional<struct stat> info = linkStatus(path);
    return info && S_ISDIR(info->st_mode) && info->st_uid == owner && (info->st_mode & 077) == 0;
}

std::optional<QString> userSocketFolder(const QString &name, const QString &fallbackFolder)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative or unset XDG_RUNTIME_DIR is passed over.
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return runtime;
    if (!fallbackFolder.isEmpty() && isPrivateFolder(fallbackFolder))
        return fallbackFolder;
    return ownTempFolder(name);
}

bool peerIsUser(const QLocalSocket &socket, uid_t owner)
{
    const qintptr descriptor = socket.socketDescriptor();
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    // A socket with no descriptor counts as not belonging to the user.
    return descriptor >= 0
        && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
        && credentials.uid == owner;
}

Listener connectToListener(QLocalSocket &socket, const QString &path, std::chrono::milliseconds timeout, uid_t owner)
{
    socket.connectToServer(path);
    if (socket.waitForConnected(int(timeout.count()))) {
        if (peerIsUser(socket, owner))
            return Listener::Ours;
        socket.abort();
        return Listener::Foreign;
    }
    // A listener that does not take the connection still holds the name.
    const bool busy = socket.error() == QLocalSocket::SocketTimeoutError;
    socket.abort();
    // A timeout means a listener holds the name but did not take the connection; any other error
    // means nothing listens.
    return busy ? Listener::Busy : Listener::None;
}

bool isHeldByUser(const QString &path, std::chrono::milliseconds timeout, uid_t owner)
{
    QLocalSocket probe;
    const Listener listener = connectToListener(probe, path, timeout, owner);
    return listener == Listener::Ours || listener == Listener::Busy;
}

bool clearSocketPath(const QString &path)
{
    const std::optional<struct stat> info = linkStatus(path);
    // When lstat fails because the entry is missing, the name is already free; any other failure,
    // such as no permission, gives false.
    if (!info)
        return errno == ENOENT;
    const QByteArray native = QFile::encodeName(path);
    if (!S_ISDIR(info->st_mode))
        return ::unlink(native.constData()) == 0;
    // rmdir succeeds only on an empty folder.
    if (::rmdir(native.constData()) == 0)
        return true;
    // Not ours to delete: what was put there stays, under another name.
    const QString aside = path + QStringLiteral(".moved-%1").arg(QDateTime::currentMSecsSinceEpoch());
    // The new name is the path followed by ".moved-" and the current milliseconds since the epoch.
    return ::rename(native.constData(), QFile::encodeName(aside).constData()) == 0;
}

} // namespace platform
