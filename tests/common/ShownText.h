#pragma once

// What a person reads where a program shows a text: in a label, a tooltip,
// a button, a menu entry of Qt's or of a StatusNotifier host, and how to
// tell a text shown whole or cut with "…" from one read as markup.

#include <QLabel>
#include <QString>
#include <QTextDocument>

namespace shown {

// A text as HTML would show it, or as it is when Qt would not read it so.
// Only parsed, never laid out: the pictures it names are not loaded.
inline QString asQtReads(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// What a label shows.
inline QString labelText(const QLabel &label)
{
    return asQtReads(label.text(), label.textFormat());
}

// A button's or Qt menu entry's text as shown: "&&" is one "&", any other
// "&" marks the letter after it and is not shown.
inline QString withoutMnemonics(const QString &text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

// A D-Bus menu label as a host shows it: "__" is one "_", any other "_"
// marks the access key and is not shown.
inline QString dbusMenuLabel(const QString &label)
{
    QString shown;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label.at(i) == u'_') {
            if (i + 1 < label.size() && label.at(i + 1) == u'_')
                shown += label.at(++i);
            continue;
        }
        shown += label.at(i);
    }
    return shown;
}

// The text without white space and zero-width spaces: where the lines of a
// wrapped or cut text break makes no difference to it.
inline QString unbroken(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (!c.isSpace() && c != QChar(0x200B))
            kept += c;
    }
    return kept;
}

// Whether `text` shows `written` at `at` as written: whole, or its start up
// to a "…" where it was cut. Line breaks and spaces are not compared.
inline bool showsAsWritten(const QString &text, qsizetype at, const QString &written)
{
    const QString rest = unbroken(text.mid(at));
    const QString whole = unbroken(written);
    if (rest.startsWith(whole))
        return true;
    const qsizetype cut = rest.indexOf(QChar(0x2026));
    return cut > 0 && whole.startsWith(rest.left(cut));
}

} // namespace shown
