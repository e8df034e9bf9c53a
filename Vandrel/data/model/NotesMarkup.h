#pragma once

#include <QString>

namespace vandrel {

// Whether notes are HTML as Google Calendar writes it: they hold a tag of
// its kind (br, p, a, b, i, u, s, ul, ol, li, div, span, strong, em, font;
// any case, with or without attributes), and every such element but a line
// break (`<br>`, `<BR/>`) or a self-closing one is closed, in order. Any
// other "<" is text the student typed: "Bring <laptop>", "a < b", "practise
// the <p> and <ul> tags".
bool notesAreHtml(const QString &notes);

} // namespace vandrel
