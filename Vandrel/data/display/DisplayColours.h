#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <optional>

// The colours that the views share. They need QtGui, so they live apart from
// the texts: a program that only formats texts does not load it.
namespace vandrel {

// "#rrggbb" (the "#" optional, spaces and tabs around ignored) as an opaque
// sRGB colour; absent for anything else.
std::optional<QColor> colourFromHex(const std::optional<QString> &hex);
// textColourOn the colour; the palette's text colour when `hex` is not a colour.
QColor textColourForHex(const std::optional<QString> &hex);
QColor textColourForHex(const std::optional<QString> &hex, const QPalette &palette);

// "#rrggbb" in lower case; none for no colour.
std::optional<QString> colourHex(const std::optional<QColor> &colour);

enum class Appearance { Light, Dark };
// Dark when the window colour is darker than its text.
Appearance appearanceOf(const QPalette &palette);

struct Rgb {
    double red = 0;
    double green = 0;
    double blue = 0;
};
QColor adaptiveColour(Appearance appearance, Rgb dark, Rgb light);

// A colour with a light and a dark form, resolved against a palette whenever
// it is drawn; views resolve it again when their palette changes.
class AdaptiveColour
{
public:
    constexpr AdaptiveColour(Rgb dark, Rgb light) : m_dark(dark), m_light(light) {}
    QColor resolved(const QPalette &palette) const;
    QColor resolved() const; // against the application's palette

private:
    Rgb m_dark;
    Rgb m_light;
};

// The contrast ratio of two opaque colours, from 1 (alike) to 21 (black on white).
double contrastRatio(const QColor &a, const QColor &b);

// The least contrast ratio at which text is drawn.
inline constexpr double readableContrast = 4.5;

// `colour` as it shows over the opaque `under`: its opacity blended in.
QColor seenOver(const QColor &colour, const QColor &under);

// Text drawn on a fill of `fill` (opaque): white, or black at 85 % opacity,
// whichever reads better on it; opaque black where neither reads at 4.5:1.
QColor textColourOn(const QColor &fill);

// The colour text meant to be `text` is drawn in on `fill` (opaque): `text`
// itself where it reads at 4.5:1 at least, else `text` as seen on the fill
// moved towards `towards` (by default textColourOn the fill) as little as
// gives 4.5:1, opaque.
QColor readableOn(const QColor &text, const QColor &fill);
QColor readableOn(const QColor &text, const QColor &fill, const QColor &towards);
// The colour for secondary text (captions, placeholders, hints) drawn on
// `background`: the palette's placeholder colour over it, moved towards
// `foreground` as far as is needed to be read (4.5:1 at least).
QColor readableSecondary(const QPalette &palette, QPalette::ColorRole background = QPalette::Window,
                         QPalette::ColorRole foreground = QPalette::WindowText);

const AdaptiveColour &orangeAccent();
const AdaptiveColour &greenAccent();
const AdaptiveColour &redAccent();

} // namespace vandrel
