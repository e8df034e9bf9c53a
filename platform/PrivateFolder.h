#pragma once

#include <QStandardPaths>
#include <QString>

#include <optional>

namespace platform {

// `<base>/<name>/`, created with mode 0700 when missing. Absent when the base
// location is unknown or the folder cannot be created.
std::optional<QString> privateFolder(QStandardPaths::StandardLocation base, const QString &name);

} // namespace platform
