#pragma once

#include <QString>

// Outside text (item titles, arguments) as printed on a terminal.
namespace vandrel {

// Control characters (C0, DEL, C1) and the marks that would reorder or split
// what the terminal shows (bidirectional marks, embeddings, overrides and
// isolates; line and paragraph separators) as spaces, one for one.
QString terminalText(QString text);

// The most UTF-16 units a user-perceived character keeps in shortened():
// the rest of a longer one is a run of combining marks drawn over each other
// (emoji sequences and the clusters of every script stay well within it).
inline constexpr qsizetype maxClusterLength = 32;

// `text` when it has at most `maxLength` UTF-16 units; else its start, cut
// between two user-perceived characters, and "…", in at most `maxLength`.
// Either way a character longer than maxClusterLength keeps only its start.
QString shortened(const QString &text, qsizetype maxLength);

} // namespace vandrel
