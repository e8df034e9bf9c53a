#include "platform/PrivateFolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr mode_t ownerOnly = 0700;

// Gives an existing folder exactly the owner's rights: it is ours, and one
// found with wider rights (made by hand, or under a loose umask) must not
// keep showing the timetable and the account to others.
bool makePrivate(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return (info.st_mode & 07777) == ownerOnly || ::chmod(native.constData(), ownerOnly) == 0;
}

} // namespace

bool makePrivatePath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.isRoot() || !makePrivatePath(info.absolutePath()))
        return false;
    // The umask may narrow the mode given to mkdir, never widen it; the
    // chmod then sets it exactly.
    const bool created = ::mkdir(QFile::encodeName(path).constData(), ownerOnly) == 0;
    return created ? makePrivate(path) : QFileInfo(path).isDir();
}

std::optional<QString> privateFolder(QStandardPaths::StandardLocation base, const QString &name)
{
    const QString root = QStandardPaths::writableLocation(base);
    if (root.isEmpty() || name.isEmpty())
        return std::nullopt;
    const QString path = QDir(root).filePath(name);
    if (!makePrivatePath(path) || !makePrivate(path))
        return std::nullopt;
    return path;
}

bool makePrivateFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking: a FIFO in its place must not hold us in open().
    const int fd = ::open(native.constData(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool done = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
        && ((info.st_mode & 07777) == 0600 || ::fchmod(fd, 0600) == 0);
    ::close(fd);
    return done;
}

bool clearForeignLock(const QString &lockPath)
{
    // A lock names a process, a program and a host in a few lines.
    constexpr off_t maxLockBytes = 4096;
    const QByteArray native = QFile::encodeName(lockPath);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISREG(info.st_mode) && info.st_size <= maxLockBytes)
        return true;
    const bool removed = ::unlink(native.constData()) == 0 || errno == ENOENT;
    qWarning().noquote() << lockPath << (removed ? "is no lock file: it is removed" : "is no lock file and stays");
    return removed;
}

std::unique_ptr<QLockFile> lockPrivately(const QString &lockPath, std::chrono::milliseconds timeout)
{
    if (!clearForeignLock(lockPath))
        return nullptr;
    auto lock = std::make_unique<QLockFile>(lockPath);
    if (!lock->tryLock(int(timeout.count())))
        return nullptr;
    // QLockFile creates the file with the umask's rights; it names this
    // process and host, which are the owner's business alone.
    QFile::setPermissions(lockPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return lock;
}

} // namespace platform
