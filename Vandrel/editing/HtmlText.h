#pragma once

#include <QString>

#include <optional>

namespace vandrel {

// Plain text from notes: HTML notes as Google Calendar writes them lose their
// tags (line breaks and paragraph ends become line breaks; a link keeps its
// address in brackets after its text, unless the text is the address), five
// entities are decoded and the ends are trimmed; any other notes come back as
// typed.
QString htmlToPlainText(const QString &notes);

// The editor's form: absent notes give an empty text.
QString editorNotesText(const std::optional<QString> &notes);

} // namespace vandrel
