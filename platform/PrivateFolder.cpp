#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

std::optional<QString> privateFolder(QStandardPaths::StandardLocation base, const QString &name)
{
    const QString root = QStandardPaths::writableLocation(base);
    if (root.isEmpty() || name.isEmpty())
        return std::nullopt;
    const QString path = QDir(root).filePath(name);
    if (QFileInfo(path).isDir())
        return path;
    if (!QDir().mkpath(root))
        return std::nullopt;
    // Created private from the start: it holds the timetable and the account.
    const auto privateMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QDir().mkdir(path, privateMode) && !QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

} // namespace platform
