/*
 * Finds the running program's file as raw bytes, turns a byte path into text only when that text
 * encodes back to the same bytes, and joins names onto a program's folder while keeping them as
 * bytes.
 */
#include "platform/ProgramPath.h"

#include <QFile>

#include <climits>

#include <unistd.h>

namespace platform {

QByteArray runningProgramFile()
{
    QByteArray path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminator, and a result that fills the whole buffer may have been cut
    // short, so it is refused like an error.
    if (length <= 0 || length >= path.size())
        return {};
    path.truncate(length);
    return path;
}

std::optional<QString> pathAsText(const QByteArray &path)
{
    const QString text = QFile::decodeName(path);
    if (path.isEmpty() || QFile::encodeName(text) != path)
        return std::nullopt;
    return text;
}

QByteArray besideProgram(const QByteArray &program, const QByteArray &relative)
{
    const qsizetype slash = program.lastIndexOf('/');
    // A program name with no slash resolves from the current folder, e.g. "app" with "lib" gives
    // "./lib".
    const QByteArray folder = slash < 0 ? QByteArray(".") : program.left(slash);
    return folder + '/' + relative;
}

} // namespace platform
