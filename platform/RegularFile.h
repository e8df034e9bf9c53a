#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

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

} // namespace platform
