/*
 * Reads, checks and replaces regular files through POSIX calls, and refuses anything else found at
 * a path. A read opens without blocking and judges the opened descriptor with fstat, while the
 * status check judges the path with stat; both go through statusOf, so they report alike. A
 * version made of device, inode, size and nanosecond modification time lets warnTooLarge warn once
 * per file version, through one process-wide table behind a mutex. A write first follows links one
 * at a time in saveTarget, so the save lands on the file a link leads to, and then writes through
 * QSaveFile.
 */
#include "platform/RegularFile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Closes the descriptor when the read ends, however it ends.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        // A failed open leaves -1, which must not be closed.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Two stats give equal versions only when device, inode, size and modification time down to the
// nanosecond all match.
FileVersion versionOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// Readers come back to the same file again and again (every settings value,
// every reload): one warning for each version of a file is enough.
void warnTooLarge(const QString &path, const struct stat &info, qint64 maxBytes)
{
    // Function statics, so one table is shared by every reader on every thread; the mutex guards
    // it.
    static QMutex mutex;
    static QHash<QString, FileVersion> warned;
    const FileVersion version = versionOf(info);
    {
        const QMutexLocker lock(&mutex);
        const auto found = warned.constFind(path);
        if (found != warned.constEnd() && *found == version)
            return;
        // Only the latest version is kept for each path, so a file that switches back and forth
        // between two versions warns again at each switch.
        warned.insert(path, version);
    }
    qWarning().noquote() << QStringLiteral("%1 is not read: it is larger than %2 bytes").arg(path).arg(maxBytes);
}

FileContent::Status statusOf(const QString &path, const struct stat &info, qint64 maxBytes)
{
    // Folders, devices, FIFOs and sockets all count as Unreadable; links were already followed by
    // stat or open.
    if (!S_ISREG(info.st_mode))
        return FileContent::Status::Unreadable;
    // A file of exactly maxBytes is still read, e.g. a limit of 10 admits a 10-byte file and
    // refuses an 11-byte one.
    if (info.st_size > maxBytes) {
        warnTooLarge(path, info, maxBytes);
        return FileContent::Status::TooLarge;
    }
    return FileContent::Status::Read;
}

} // namespace

std::optional<FileVersion> fileVersion(const QString &path)
{
    struct stat info {};
    // stat follows links, so this is the version of the file a link leads to.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return versionOf(info);
}

FileContent readRegularFile(const QString &path, qint64 maxBytes)
{
    // Non-blocking, so that a FIFO cannot hold us in open(); fstat then
    // refuses it on the very descriptor that was opened.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // Only a missing name counts as Missing; a denied permission, a link loop or any other error
    // counts as Unreadable.
    if (fd.get() < 0)
        return {errno == ENOENT ? FileContent::Status::Missing : FileContent::Status::Unreadable, {}};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return {FileContent::Status::Unreadable, {}};
    if (const FileContent::Status status = statusOf(path, info, maxBytes); status != FileContent::Status::Read)
        return {status, {}};

    FileContent content{FileContent::Status::Read, {}};
    // The fstat size has already passed the maxBytes check, so reserving it is bounded and spares
    // regrowth for a file of the expected size.
    content.bytes.reserve(qsizetype(info.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        // End of file returns what was gathered, which can be less than st_size if the file shrank
        // meanwhile.
        if (got == 0)
            return content;
        if (got < 0) {
            // A read interrupted by a signal is tried again, not reported.
            if (errno == EINTR)
                continue;
            return {FileContent::Status::Unreadable, {}};
        }
        // The file grew while it was read.
        if (content.bytes.size() + got > maxBytes) {
            // The warning reports the size gathered so far, e.g. a 10-byte limit crossed by reads
            // of 8 and then 4 bytes warns with 12, whatever size the file grew to.
            info.st_size = off_t(content.bytes.size() + got);
            warnTooLarge(path, info, maxBytes);
            return {FileContent::Status::TooLarge, {}};
        }
        content.bytes.append(buffer, qsizetype(got));
    }
}

FileContent::Status regularFileStatus(const QString &path, qint64 maxBytes)
{
    struct stat info {};
    // Unlike a read, this never opens the file: stat follows links and the mode alone decides, so
    // a FIFO is refused without any open.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? FileContent::Status::Missing : FileContent::Status::Unreadable;
    return statusOf(path, info, maxBytes);
}

std::optional<QString> saveTarget(const QString &path, QString *why)
{
    // As many links as the kernel follows in one path.
    constexpr int maxLinks = 40;
    QString target = path;
    // followed runs from 0 to 40, so a chain of up to 40 links that ends at a file is resolved,
    // and a 41st link leaves the loop with the reason that the links never end.
    for (int followed = 0; followed <= maxLinks; ++followed) {
        struct stat info {};
        // lstat does not follow links, so each link in the chain is seen and counted itself.
        if (::lstat(QFile::encodeName(target).constData(), &info) != 0) {
            // A missing end, including a link that points at nothing, is where the save creates
            // the file.
            if (errno == ENOENT)
                return target;
            *why = QStringLiteral("%1 is not written: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        if (S_ISREG(info.st_mode))
            return target;
        if (!S_ISLNK(info.st_mode)) {
            // Replacing it would swap a device or a FIFO for a file, or fail
            // on a folder after the work of writing.
            *why = target == path ? QStringLiteral("%1 is not written: it is not a regular file").arg(path)
                                  : QStringLiteral("%1 is not written: it leads to %2, which is not a regular file")
                                        .arg(path, target);
            return std::nullopt;
        }
        // Each pass reads a single link, so chains are followed one hop at a time and each hop
        // counts against maxLinks.
        target = QFileInfo(target).symLinkTarget();
    }
    *why = QStringLiteral("%1 is not written: its links never end").arg(path);
    return std::nullopt;
}

std::optional<QString> writeRegularFile(const QString &path, const QByteArray &bytes,
                                        QFileDevice::Permissions permissions)
{
    QString why;
    const std::optional<QString> target = saveTarget(path, &why);
    if (!target)
        return why;
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit, so
    // the old content stays whole until then.
    QSaveFile file(*target);
    // Error lines name the path as the caller gave it, not the resolved target.
    const auto failed = [&path, &file] {
        return QStringLiteral("%1 is not written: %2").arg(path, file.errorString());
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    // Set on the file being written, so the content that replaces the target carries these
    // permissions.
    file.setPermissions(permissions);
    if (file.write(bytes) != bytes.size()) {
        // The reason is taken before cancelWriting, which sets an error of its own and would
        // otherwise hide the write failure.
        const QString reason = failed();
        file.cancelWriting();
        return reason;
    }
    // A failed commit leaves the old content in place.
    if (!file.commit())
        return failed();
    return std::nullopt;
}

} // namespace platform
