#pragma once

#include <QString>

namespace vandrel {

// Whether notes are HTML: they hold a tag of the kind Google Calendar writes
// (br, p, a, b, i, u, s, ul, ol, li, div, span, strong, em, font), opening,
// closing or self-closing, in any case, with or without attributes. Any
// other "<" is text the student typed: "Bring <laptop>", "a < b".
bool notesAreHtml(const QString &notes);

} // namespace vandrel
