#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Changes sent to Google that were still unanswered when the application
// ended, kept in its data folder so that the next start names them.
namespace vandrel::UnfinishedChanges {

// The file; absent without a data folder.
std::optional<QString> filePath();

// Adds `titles` to those kept. False, with one line naming the file, when
// they could not be written.
bool keep(const QStringList &titles);

// The titles kept, oldest first; they are forgotten once read.
QStringList take();

} // namespace vandrel::UnfinishedChanges
