#pragma once

#include <QStandardPaths>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QLockFile;

namespace platform {

// `<base>/<name>/`, private to the user: created with mode 0700 when missing
// (so are its missing parents), and set to 0700 when it exists with other
// rights. Absent when the base location is unknown or the folder cannot be
// created or made private.
std::optional<QString> privateFolder(QStandardPaths::StandardLocation base, const QString &name);

// Creates the folder `path` and its missing parents for the owner alone
// (0700), whatever the umask; folders that exist keep their rights. False
// when a folder is still missing.
bool makePrivatePath(const QString &path);

// Makes the file at `path` the owner's alone: created empty with mode 0600
// when missing, narrowed to 0600 when it has other rights (a file found
// with wider ones, written under a loose umask). False when that failed
// or something other than a regular file is there.
bool makePrivateFile(const QString &path);

// QLockFile reads a lock file it finds whole, and would wait on a FIFO: what
// lies at `lockPath` and is not a small regular file (a huge one, a FIFO, a
// link) is no lock of ours and is removed, with one warning naming it. False
// when something is left there that is not a lock.
bool clearForeignLock(const QString &lockPath);

// Takes the lock file `lockPath` beside a private file, readable and writable
// by the owner alone; nullptr when it is not had within `timeout`.
std::unique_ptr<QLockFile> lockPrivately(const QString &lockPath, std::chrono::milliseconds timeout);

} // namespace platform
