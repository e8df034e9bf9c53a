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

// Makes the file at `path` the owner's alone: created empty with mode 0600
// when missing, narrowed to 0600 when it has other rights (a file found
// with wider ones, written under a loose umask). False when that failed
// or something other than a regular file is there.
bool makePrivateFile(const QString &path);

// Takes the lock file `lockPath` beside a private file, readable and writable
// by the owner alone; nullptr when it is not had within `timeout`.
std::unique_ptr<QLockFile> lockPrivately(const QString &lockPath, std::chrono::milliseconds timeout);

} // namespace platform
