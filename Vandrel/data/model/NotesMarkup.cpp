/*
 * Tells HTML notes from typed text: it finds tags of known names and checks, with a stack of open
 * names, that they nest and all close.
 */
#include "Vandrel/data/model/NotesMarkup.h"

#include <QList>
#include <QRegularExpression>

namespace vandrel {

bool notesAreHtml(const QString &notes)
{
    if (!notes.contains(u'<'))
        return false;
    static const QRegularExpression tag(
        QStringLiteral("<(/?)(br|p|a|b|i|u|s|ul|ol|li|div|span|strong|em|font)(?:\\s[^>]*?)?(/?)>"),
        QRegularExpression::CaseInsensitiveOption);
    // Google closes every element it opens; a student who types "<p>"
    // seldom types its "</p>" after it.
    QList<QString> open;
    bool tagged = false;
    for (auto it = tag.globalMatch(notes); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        tagged = true;
        const QString name = match.captured(2).toLower();
        if (name == u"br" || !match.capturedView(3).isEmpty())
            continue;
        // An opening tag is pushed; a closing one must name the innermost open element, so
        // "<b><i></b>" counts as text.
        if (match.capturedView(1).isEmpty()) {
            open.append(name);
        } else if (!open.isEmpty() && open.last() == name) {
            open.removeLast();
        } else {
            return false;
        }
    }
    // Notes without any known tag, or with one left open, are text.
    return tagged && open.isEmpty();
}

} // namespace vandrel
