#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>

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
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

FileContent readRegularFile(const QString &path)
{
    // Non-blocking, so that a FIFO cannot hold us in open(); fstat then
    // refuses it on the very descriptor that was opened.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return {errno == ENOENT ? FileContent::Status::Missing : FileContent::Status::Unreadable, {}};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {FileContent::Status::Unreadable, {}};

    FileContent content{FileContent::Status::Read, {}};
    content.bytes.reserve(qsizetype(info.st_size));
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0)
            return content;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return {FileContent::Status::Unreadable, {}};
        }
        content.bytes.append(buffer, qsizetype(got));
    }
}

} // namespace platform
