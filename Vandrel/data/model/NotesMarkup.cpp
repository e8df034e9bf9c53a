#include "Vandrel/data/model/NotesMarkup.h"

#include <QRegularExpression>

namespace vandrel {

bool notesAreHtml(const QString &notes)
{
    if (!notes.contains(u'<'))
        return false;
    static const QRegularExpression tag(
        QStringLiteral("</?(?:br|p|a|b|i|u|s|ul|ol|li|div|span|strong|em|font)(?:\\s[^>]*)?/?>"),
        QRegularExpression::CaseInsensitiveOption);
    return tag.match(notes).hasMatch();
}

} // namespace vandrel
