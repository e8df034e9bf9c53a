#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// What reading a file gave.
struct FileContent {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    QByteArray bytes; // Read only
};

// The whole content of the regular file at `path`. Anything else in its place
// (a FIFO, a device, a folder) is Unreadable and is never waited on: opening a
// FIFO for reading would block until some writer came along.
FileContent readRegularFile(const QString &path);

} // namespace platform
