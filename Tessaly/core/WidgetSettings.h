#pragma once

#include "Tessaly/core/SettingsLines.h"
#include "Tessaly/core/WidgetFamily.h"

#include <QPoint>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace tessaly {

// The widget's own settings (the families shown, the windows' places) in
// `$XDG_CONFIG_HOME/Vandrel/tessaly.conf`, the owner's alone: the folder 0700,
// the file 0600. A file there that is not a regular file or holds more than
// maxFileBytes is left as it is and not used: nothing is remembered this run.
//
// The file holds INI lines as QSettings writes them, but each value is kept as
// the text of its line: a serialized payload is never decoded, and what is not
// a family name or a number is not used. The file is written only when what
// the widget remembers changes, and then only that value's text: every other
// byte stays as it was.
class WidgetSettings
{
public:
    static constexpr qint64 maxFileBytes = 1024 * 1024;
    // Farther than any screen reaches; a stored coordinate is held within it,
    // so that the placing arithmetic cannot overflow.
    static constexpr int maxCoordinate = 1 << 20;

    WidgetSettings();

    // The file's path, its folder made private first; empty when there is no
    // configuration folder or it cannot be made private.
    static QString filePath();
    bool isUsable() const { return !m_path.isEmpty(); }

    // The families remembered, in their order, each once; a name that is no
    // family is left out with a log line. Medium when none is left.
    QList<WidgetFamily> families() const;
    // The place remembered for the family's window; none when its value is
    // not two whole numbers.
    std::optional<QPoint> position(WidgetFamily family) const;

    // Remember the families shown, or a window's place: written only when
    // the file remembers other families (in any order) or another place.
    void rememberFamilies(const QList<WidgetFamily> &families);
    void rememberPosition(WidgetFamily family, const QPoint &place);

    // The value's text as its line holds it; empty when there is none.
    QString text(const QString &key) const;
    bool contains(const QString &key) const;
    // A list is stored as its items joined by ", ", a point as "@Point(x y)",
    // anything else as its text; written only when that text is new.
    void setValue(const QString &key, const QVariant &value);

    static QString positionKey(WidgetFamily family);

private:
    // Stores `text` under `key` unless the file, read again, holds a value
    // that `same` takes for it.
    void store(const QString &key, const QString &text, const std::function<bool(const QString &)> &same);

    QString m_path; // empty when the file is not used
    SettingsLines m_lines;
};
// A stored place read back: two whole numbers, each held within
// ±WidgetSettings::maxCoordinate; none for any other text.
std::optional<QPoint> storedPoint(const QString &text);

} // namespace tessaly
