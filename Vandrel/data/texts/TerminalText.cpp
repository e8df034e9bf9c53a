#include "Vandrel/data/texts/TerminalText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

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
    if (text.size() <= std::min(maxLength, maxClusterLength))
        return text; // no character in it can be too long
    const bool cut = text.size() > maxLength;
    // Only the start is searched (the text may be megabytes long); whether a
    // place is a boundary depends on what comes before it and the one
    // character after.
    const QString head = cut ? text.left(maxLength + 1) : text;
    const qsizetype room = cut ? maxLength - 1 : maxLength;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, head);
    QString kept;
    bool capped = false;
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > start; start = end, end = graphemes.toNextBoundary()) {
        qsizetype length = std::min(end - start, maxClusterLength);
        if (length < end - start) {
            capped = true;
            if (head[start + length - 1].isHighSurrogate())
                --length;
        }
        if (kept.size() + length > room)
            break;
        kept += QStringView(head).mid(start, length);
    }
    if (cut)
        return kept + QChar(0x2026);
    return capped ? kept : text;
}

} // namespace vandrel
