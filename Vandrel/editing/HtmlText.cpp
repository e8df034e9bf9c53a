#include "Vandrel/editing/HtmlText.h"

#include "Vandrel/data/model/NotesMarkup.h"

#include <QRegularExpression>

namespace vandrel {

QString htmlToPlainText(const QString &notes)
{
    if (!notesAreHtml(notes))
        return notes;
    static const QRegularExpression lineBreak(QStringLiteral("<br[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression anyTag(QStringLiteral("<[^>]+>"));
    QString text = notes;
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(QStringLiteral("</p>"), QStringLiteral("\n\n"), Qt::CaseInsensitive);
    text.remove(anyTag);
    // &amp; first: "&amp;lt;" ends as "<", as the description's own reader does.
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return text.trimmed();
}

QString editorNotesText(const std::optional<QString> &notes)
{
    return notes ? htmlToPlainText(*notes) : QString();
}

} // namespace vandrel
