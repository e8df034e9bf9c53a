/*
 * Parses INI bytes once into a list of lines, each with its section, its QSettings-style key and
 * the byte range of its value, so that lookups and edits work on offsets into bytes that are never
 * reformatted. Lookups scan that list from the end; an edit splices the bytes and parses the
 * result again, which keeps every line's offsets right for the next call.
 */
#include "Tessaly/core/SettingsLines.h"

namespace tessaly {

namespace {

bool isBlank(char c)
{
    // Blanks are spaces, tabs and the "\r" of a CRLF line end; the "\n" itself never reaches here.
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

} // namespace

SettingsLines::SettingsLines(QByteArray bytes) : m_bytes(std::move(bytes))
{
    QString section;
    const QByteArrayView text(m_bytes);
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype newline = text.indexOf('\n', start);
        const qsizetype end = newline < 0 ? text.size() : newline;
        Line line;
        line.next = newline < 0 ? text.size() : newline + 1;
        const QByteArrayView content = trimmed(text.sliced(start, end - start));
        // A bracketed line counts as a heading even when it holds "="; "[General]" in any case
        // maps to the empty section, the same as the lines before any heading.
        if (content.startsWith('[') && content.endsWith(']')) {
            section = QString::fromUtf8(trimmed(content.sliced(1, content.size() - 2)));
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            line.heading = true;
        } else if (const qsizetype equals = content.indexOf('=');
                   equals > 0 && !content.startsWith(';') && !content.startsWith('#')) {
            // Only a line whose "=" is not its first character and that does not start with ";" or
            // "#" gets here; a "\" in the name becomes "/", so "a\b=1" under [g] is the key
            // "g/a/b".
            const QString name = QString::fromUtf8(trimmed(content.first(equals))).replace(u'\\', u'/');
            line.key = section.isEmpty() ? name : section + u'/' + name;
            // Offsets are into the whole text, not into the line, so they index m_bytes directly.
            qsizetype valueStart = (content.data() - text.data()) + equals + 1;
            while (valueStart < end && (text[valueStart] == ' ' || text[valueStart] == '\t'))
                ++valueStart;
            line.valueStart = valueStart;
            // For "k=  " the trimmed content ends right after "=", while the skip above runs past
            // the spaces, so the max gives an empty value that sits after them.
            line.valueEnd = std::max(valueStart, (content.data() - text.data()) + content.size());
        }
        line.section = section;
        m_lines.append(line);
        start = line.next;
    }
}

// Searching from the end makes the later of two lines for one key win.
const SettingsLines::Line *SettingsLines::lineOf(const QString &key) const
{
    for (auto it = m_lines.crbegin(); it != m_lines.crend(); ++it) {
        if (it->key == key)
            return &*it;
    }
    return nullptr;
}

QByteArray SettingsLines::lineEnd() const
{
    const qsizetype newline = m_bytes.indexOf('\n');
    // The first line decides: CRLF when its "\n" follows "\r", otherwise "\n", also for text with
    // no newline; newline > 0 keeps the index in range.
    return newline > 0 && m_bytes[newline - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

std::optional<QByteArray> SettingsLines::value(const QString &key) const
{
    const Line *line = lineOf(key);
    if (!line)
        return std::nullopt;
    return m_bytes.sliced(line->valueStart, line->valueEnd - line->valueStart);
}

SettingsLines SettingsLines::withValue(const QString &key, const QByteArray &value) const
{
    if (const Line *line = lineOf(key)) {
        QByteArray bytes = m_bytes;
        // Only the value's bytes are replaced; the name, the "=", the blanks around the value and
        // the line end stay as they were.
        bytes.replace(line->valueStart, line->valueEnd - line->valueStart, value);
        return SettingsLines(bytes);
    }
    const qsizetype slash = key.indexOf(u'/');
    const QString section = slash < 0 ? QString() : key.left(slash);
    // Below the section the name goes back to the file's form, "/" to "\", so "g/a/b" is written
    // as "a\b=" under [g].
    const QByteArray name = (slash < 0 ? key : key.mid(slash + 1).replace(u'/', u'\\')).toUtf8();
    const QByteArray eol = lineEnd();
    QByteArray bytes = m_bytes;
    // After the section's last key, or its heading when it has none yet.
    const Line *last = nullptr;
    for (const Line &line : m_lines) {
        if (line.section == section && (!line.key.isEmpty() || line.heading))
            last = &line;
    }
    if (last) {
        QByteArray added = name + '=' + value + eol;
        // When the section's last line ends the text without a newline, a line end goes first so
        // the new key starts its own line.
        if (last->next == bytes.size() && !bytes.endsWith('\n'))
            added.prepend(eol);
        bytes.insert(last->next, added);
        return SettingsLines(bytes);
    }
    // A section not yet in the text is appended after one blank line; the empty section is written
    // as [General].
    if (!bytes.isEmpty()) {
        if (!bytes.endsWith('\n'))
            bytes += eol;
        bytes += eol;
    }
    bytes += '[' + (section.isEmpty() ? QByteArray("General") : section.toUtf8()) + ']' + eol + name + '=' + value + eol;
    return SettingsLines(bytes);
}

} // namespace tessaly
