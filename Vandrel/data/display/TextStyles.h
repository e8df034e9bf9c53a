#pragma once

#include <QFont>
#include <QStringList>

#include <optional>

namespace vandrel {

// The named text styles of the views. Each is a size relative to the system
// font, so the whole interface follows the desktop's font setting.
enum class TextStyle {
    Title,
    Title2,
    Title3,
    Headline,
    Body,
    Callout,
    Subheadline,
    Footnote,
    Caption,
    Caption2,
};

// The style's font, based on `base` (the application's font when omitted).
// Headline is semibold unless `weight` says otherwise.
QFont textStyleFont(TextStyle style, std::optional<QFont::Weight> weight = std::nullopt);
QFont textStyleFont(TextStyle style, const QFont &base, std::optional<QFont::Weight> weight = std::nullopt);

// A font of `size` on the scale where body text is 13, for the few places
// that ask for a fixed size rather than a style.
QFont scaledFont(double size, QFont::Weight weight = QFont::Normal);
QFont scaledFont(double size, const QFont &base, QFont::Weight weight = QFont::Normal);

// `text` wrapped at words into at most `maxLines` lines of `width` (a word
// wider than the width is broken); when it does not fit, the last line ends
// with "…".
QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines);

} // namespace vandrel
