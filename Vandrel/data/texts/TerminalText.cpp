#include "Vandrel/data/texts/TerminalText.h"

#include <QTextBoundaryFinder>

namespace vandrel {

namespace {

bool movesOrBreaksText(char16_t u)
{
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) // C0, DEL, C1
        || u == 0x061c                          // Arabic letter mark
        || u == 0x200e || u == 0x200f           // left-to-right and right-to-left marks
        || u == 0x2028 || u == 0x2029           // line and paragraph separators
        || (u >= 0x202a && u <= 0x202e)         // embeddings and overrides
        || (u >= 0x2066 && u <= 0x2069);        // isolates
}

} // namespace

QString terminalText(QString text)
{
    for (QChar &c : text) {
        if (movesOrBreaksText(c.unicode()))
            c = QLatin1Char(' ');
    }
    return text;
}

QString shortened(const QString &text, qsizetype maxLength)
{
    if (text.size() <= maxLength)
        return text;
    const QChar ellipsis(0x2026);
    // Only the start is searched (the text may be megabytes long); whether a
    // place is a boundary depends on what comes before it and the one
    // character after.
    const QString head = text.left(maxLength + 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, head);
    graphemes.setPosition(maxLength - 1);
    const qsizetype end = graphemes.isAtBoundary() ? graphemes.position() : graphemes.toPreviousBoundary();
    return text.left(qMax<qsizetype>(end, 0)) + ellipsis;
}

} // namespace vandrel
