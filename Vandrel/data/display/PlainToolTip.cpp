/*
 * Plain text passes unchanged; anything Qt might read as HTML is escaped inside a paragraph that
 * keeps its spaces and line breaks.
 */
#include "Vandrel/data/display/PlainToolTip.h"

#include <QTextDocument>

namespace vandrel {

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
}

} // namespace vandrel
