#include "Vandrel/editing/HtmlText.h"

#include "Vandrel/data/model/NotesMarkup.h"

#include <QRegularExpression>

namespace vandrel {

namespace {

QString withoutTags(QString html)
{
    static const QRegularExpression anyTag(QStringLiteral("<[^>]+>"));
    return html.remove(anyTag);
}

QString decodedEntities(QString text)
{
    // &amp; first: "&amp;lt;" ends as "<", as the description's own reader does.
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return text;
}

// The address of a link's attributes as written, entities still encoded.
QString linkAddress(const QString &attributes)
{
    static const QRegularExpression href(QStringLiteral("\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = href.match(attributes);
    for (int group = 1; group <= 3; ++group)
        if (match.hasCaptured(group))
            return match.captured(group).trimmed();
    return {};
}

// Whether a link's text already says its address ("https://…" or, for
// "mailto:…", the e-mail alone).
bool textIsAddress(const QString &text, const QString &address)
{
    static const QString mailto = QStringLiteral("mailto:");
    return text == address
        || (address.startsWith(mailto, Qt::CaseInsensitive) && QStringView(address).mid(mailto.size()) == text);
}

// Each link's address written after its text in brackets, unless the text is
// the address: a notes edit sends the text back, and an address only the tag
// held would be lost at Google.
QString withLinkAddresses(const QString &html)
{
    static const QRegularExpression link(QStringLiteral("<a(\\s[^>]*)?>(.*?)</a\\s*>"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    QString result;
    qsizetype done = 0;
    for (auto it = link.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(html).mid(done, match.capturedStart() - done);
        done = match.capturedEnd();
        const QString inner = match.captured(2);
        const QString address = linkAddress(match.captured(1));
        const QString text = decodedEntities(withoutTags(inner)).trimmed();
        result += inner;
        if (address.isEmpty() || textIsAddress(text, decodedEntities(address)))
            continue;
        result += text.isEmpty() ? address : QStringLiteral(" (") + address + u')';
    }
    result += QStringView(html).mid(done);
    return result;
}

} // namespace

QString htmlToPlainText(const QString &notes)
{
    if (!notesAreHtml(notes))
        return notes;
    static const QRegularExpression lineBreak(QStringLiteral("<br[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    QString text = withLinkAddresses(notes);
    text.replace(lineBreak, QStringLiteral("\n"));
    text.replace(QStringLiteral("</p>"), QStringLiteral("\n\n"), Qt::CaseInsensitive);
    return decodedEntities(withoutTags(std::move(text))).trimmed();
}

QString editorNotesText(const std::optional<QString> &notes)
{
    return notes ? htmlToPlainText(*notes) : QString();
}

} // namespace vandrel
