#pragma once

// Stored files as the tests look at them: their permission bits, the umask
// they are made under, and files larger than a reader may take.

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTest>

#include <sys/stat.h>

namespace teststand {

// The permission bits as the file system holds them; -1 when there is no file.
inline int posixMode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Sets the process's umask for one scope.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_previous;
};

// Makes the file at `path` `size` bytes long. Up to a gigabyte it is padded
// with spaces after what it holds, so that it still reads as it did, only too
// long; beyond, it is made sparse, which costs no disk.
inline void growTo(const QString &path, qint64 size)
{
    QFile file(path);
    if (size > 1024 * 1024 * 1024) {
        QVERIFY(file.resize(size));
        return;
    }
    QVERIFY(file.open(QIODevice::Append));
    const qint64 padding = size - file.size();
    QCOMPARE(file.write(QByteArray(padding, ' ')), padding);
}

// The one warning that names a stored file larger than it may be.
inline QRegularExpression tooLargeWarning(const QString &path, qint64 limit)
{
    return QRegularExpression(QStringLiteral("^%1 is not read: it is larger than %2 bytes$")
                                  .arg(QRegularExpression::escape(path), QString::number(limit)));
}

} // namespace teststand
