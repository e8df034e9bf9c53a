#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The running program's file as the file system names it: the raw bytes of
// `/proc/self/exe`, which need not be text. Empty when it cannot be read.
QByteArray runningProgramFile();

// `path` as text, when the text names the same bytes again; none for a name
// that is not valid in the file system's encoding (a desktop entry, which is
// UTF-8, could not name it either).
std::optional<QString> pathAsText(const QByteArray &path);

// The file `relative` names from the folder of the program file `program`,
// kept as bytes so that a folder whose name is not text still resolves.
QByteArray besideProgram(const QByteArray &program, const QByteArray &relative);

} // namespace platform
