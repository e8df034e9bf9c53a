#pragma once

#include <QString>

#include <optional>

namespace vandrel {

// Plain text from the HTML a Google Calendar description may hold: line
// breaks and paragraph ends become line breaks, other tags go, five entities
// are decoded, and the ends are trimmed.
QString htmlToPlainText(const QString &html);

// The editor's form: absent or empty notes give an empty text, and notes
// without a "<" come back exactly as they are (not even trimmed).
QString editorNotesText(const std::optional<QString> &notes);

} // namespace vandrel
