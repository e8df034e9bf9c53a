#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tessaly {

// The text of an INI file as its bytes: values are looked up by key, and a
// change rewrites the one value it changes, so that every other byte (comments,
// blank lines, other encodings, spacing, keys written another way) stays as
// it was.
//
// Keys are named as QSettings names them: "name" for a key of [General] or
// of the lines before any section, "group/name" for a key of [group]; a "\"
// in a key of the file reads as "/".
class SettingsLines
{
public:
    explicit SettingsLines(QByteArray bytes = {});

    const QByteArray &bytes() const { return m_bytes; }

    // The value as its line holds it, blanks around it left out; of two
    // lines for one key, the later one. None when no line holds the key.
    std::optional<QByteArray> value(const QString &key) const;

    // The text with `key` set to `value` (one line's worth): the line that
    // holds the key gets the new value after its "=", a new key a line at
    // the end of its section, a new section one at the end of the text.
    SettingsLines withValue(const QString &key, const QByteArray &value) const;

private:
    struct Line {
        qsizetype valueStart = 0; // after "=" and the blanks after it
        qsizetype valueEnd = 0;   // before the blanks and "\r" that end the line
        qsizetype next = 0;       // of the line after it
        QString section;          // empty for [General]
        QString key;              // as named above; empty for a line that holds none
        bool heading = false;     // "[section]"
    };

    const Line *lineOf(const QString &key) const;
    QByteArray lineEnd() const;

    QByteArray m_bytes;
    QList<Line> m_lines;
};

} // namespace tessaly
