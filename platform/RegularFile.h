#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

#include <sys/types.h>
#include <ctime>

namespace platform {

// Which version of a file is at a path. A file replaced by a rename into
// place is another inode, whatever its size and time; one written in place
// has another size or modification time, kept to the nanosecond.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t seconds = 0;
    long nanoseconds = 0;
    friend bool operator==(const FileVersion &, const FileVersion &) = default;
};

// The version of the file at `path`, its links followed; absent when nothing
// is there or it cannot be looked at.
std::optional<FileVersion> fileVersion(const QString &path);

// What reading a file gave.
struct FileContent {
    enum class Status { Read, Missing, Unreadable, TooLarge };
    Status status = Status::Missing;
    QByteArray bytes; // Read only
};

// The whole content of the regular file at `path`, which may hold at most
// `maxBytes`. Anything else in its place (a FIFO, a device, a folder) is
// Unreadable and is never waited on: opening a FIFO for reading would block
// until some writer came along. A larger file is TooLarge: nothing is
// allocated for its size, and one warning names it (again only once the file
// has changed).
FileContent readRegularFile(const QString &path, qint64 maxBytes);

// What reading the file would give, found without reading it; Read means it
// may be read. A file too large is reported as reading it would report it.
FileContent::Status regularFileStatus(const QString &path, qint64 maxBytes);

// Where a save of `path` lands: its links followed to the file they lead to,
// which may be missing (the save creates it). Absent, with the reason in
// `why`, when a save must not replace what is there: anything but a regular
// file (a device, a FIFO, a folder), or links that never end.
std::optional<QString> saveTarget(const QString &path, QString *why);

// Replaces the whole content of the file at `path` (at saveTarget's file)
// with `bytes` atomically: a reader sees the old content or the new, never a
// part. The file gets `permissions`. Absent when written; otherwise why
// nothing was replaced, in one line naming the file.
std::optional<QString> writeRegularFile(const QString &path, const QByteArray &bytes,
                                        QFileDevice::Permissions permissions = QFileDevice::ReadOwner
                                            | QFileDevice::WriteOwner);

} // namespace platform
