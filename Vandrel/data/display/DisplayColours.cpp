/*
 * Parses and formats "#rrggbb" strings, resolves the light and dark accents against a palette, and
 * picks text colours that meet a contrast ratio. contrastRatio rests on the linear-light
 * conversion below. seenOver flattens a translucent colour onto its opaque fill before any
 * contrast is measured. textColourOn chooses between white and near-black, and readableOn bisects
 * a mix from a text colour towards a target until readableContrast is reached. The functions
 * taking no palette use the application's palette, or a default QPalette when no QGuiApplication
 * exists.
 */
#include "Vandrel/data/display/DisplayColours.h"

#include <QGuiApplication>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vandrel {

namespace {

// The six hex digits of a colour string, or absent.
std::optional<QRgb> parseHex(const std::optional<QString> &hex)
{
    // An absent string gives an absent colour without further checks.
    if (!hex)
        return std::nullopt;
    QStringView text(*hex);
    // Only spaces and tabs are trimmed, so a string ending in a newline keeps it and fails the
    // length check.
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    // Only one leading "#" is dropped: "##a1b2c3" is left with seven characters and is rejected.
    if (text.startsWith(QLatin1Char('#')))
        text = text.mid(1);
    if (text.size() != 6)
        return std::nullopt;
    for (const QChar c : text) {
        // The ASCII test comes first so that no wider character is narrowed into a byte that
        // isxdigit would accept.
        if (c.unicode() > 0x7f || !std::isxdigit(static_cast<unsigned char>(c.unicode())))
            return std::nullopt;
    }
    // Six checked digits always parse, giving 0xRRGGBB with a zero alpha byte; colourFromHex reads
    // only the three channels and makes the colour opaque.
    return text.toUInt(nullptr, 16);
}

// One 8-bit sRGB channel as linear light, for example 255 gives 1.0 and 10 gives 10/255/12.92,
// about 0.0030.
double linear(int byte)
{
    const double c = byte / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Clamps a 0..1 channel to 0..255; the negated test also maps NaN to 0, and 0.5 rounds to 128.
int component(double value)
{
    if (!(value > 0))
        return 0;
    return int(std::round(std::min(value, 1.0) * 255));
}

} // namespace

std::optional<QColor> colourFromHex(const std::optional<QString> &hex)
{
    const std::optional<QRgb> rgb = parseHex(hex);
    if (!rgb)
        return std::nullopt;
    return QColor::fromRgb(qRed(*rgb), qGreen(*rgb), qBlue(*rgb));
}

QColor textColourForHex(const std::optional<QString> &hex)
{
    return textColourForHex(hex, qGuiApp ? QGuiApplication::palette() : QPalette());
}

QColor textColourForHex(const std::optional<QString> &hex, const QPalette &palette)
{
    const std::optional<QColor> fill = colourFromHex(hex);
    // A string that is not a colour falls back to the palette's WindowText rather than to a
    // computed colour.
    return fill ? textColourOn(*fill) : palette.color(QPalette::WindowText);
}

Appearance appearanceOf(const QPalette &palette)
{
    // Equal lightness of window and text counts as Light.
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF()
        ? Appearance::Dark
        : Appearance::Light;
}

QColor adaptiveColour(Appearance appearance, Rgb dark, Rgb light)
{
    const Rgb &c = appearance == Appearance::Dark ? dark : light;
    // Rgb channels are 0..1 fractions; the result is always opaque.
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), 1.0f);
}

QColor AdaptiveColour::resolved(const QPalette &palette) const
{
    return adaptiveColour(appearanceOf(palette), m_dark, m_light);
}

QColor AdaptiveColour::resolved() const
{
    return resolved(qGuiApp ? QGuiApplication::palette() : QPalette());
}

const AdaptiveColour &orangeAccent()
{
    // Built once on first call and shared by every caller; the first Rgb is the dark form, the
    // second the light.
    static const AdaptiveColour colour({1.0, 0.62, 0.25}, {0.85, 0.40, 0.0});
    return colour;
}

const AdaptiveColour &greenAccent()
{
    static const AdaptiveColour colour({0.45, 0.82, 0.55}, {0.0, 0.30, 0.12});
    return colour;
}

const AdaptiveColour &redAccent()
{
    static const AdaptiveColour colour({1.0, 0.45, 0.42}, {0.55, 0.0, 0.0});
    return colour;
}

// Alpha is ignored, and the larger luminance always goes on top, so argument order does not
// matter: white against black gives (1 + 0.05) / (0 + 0.05) = 21.
double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const QColor rgb = c.toRgb();
        return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

namespace {

// Plain per-channel interpolation of sRGB values: t = 0 gives `from`, t = 1 gives `to`, always
// opaque.
QColor mixed(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

} // namespace

QColor seenOver(const QColor &colour, const QColor &under)
{
    // Black at 0.85 opacity over white comes out as channels of 0.15.
    return mixed(under.toRgb(), colour.toRgb(), colour.alphaF());
}

QColor textColourOn(const QColor &fill)
{
    const QColor white(Qt::white);
    const QColor nearBlack = QColor::fromRgbF(0, 0, 0, 0.85f);
    const double onWhite = contrastRatio(white, fill);
    // Near-black is measured as it shows over the fill, since contrastRatio ignores its alpha.
    const double onBlack = contrastRatio(seenOver(nearBlack, fill.toRgb()), fill);
    // When either candidate reaches 4.5:1 the better one wins, with ties going to white.
    if (std::max(onWhite, onBlack) >= readableContrast)
        return onWhite >= onBlack ? white : nearBlack;
    // Mid greys: neither reads; opaque black does.
    const QColor black(Qt::black);
    return onWhite >= contrastRatio(black, fill) ? white : black;
}

QColor readableOn(const QColor &text, const QColor &fill)
{
    // The default target is the chosen text colour as seen over the fill.
    return readableOn(text, fill, seenOver(textColourOn(fill), fill.toRgb()));
}

QColor readableOn(const QColor &text, const QColor &fill, const QColor &towards)
{
    const QColor base = fill.toRgb();
    const QColor from = seenOver(text, base);
    // Text that already reads is returned as given, translucency included; only the mixed result
    // is opaque.
    if (contrastRatio(from, base) >= readableContrast)
        return text;
    const QColor to = seenOver(towards, base);
    // The least mix that reads: the contrast grows along the way to `to`.
    double low = 0;
    double high = 1;
    // Sixteen halvings narrow t to within 1/65536. `high` only takes midpoints that read, so the
    // result is the least tested mix that reached the ratio, or the full target when none did.
    for (int step = 0; step < 16; ++step) {
        const double t = (low + high) / 2;
        (contrastRatio(mixed(from, to, t), base) >= readableContrast ? high : low) = t;
    }
    return mixed(from, to, high);
}

QColor readableSecondary(const QPalette &palette, QPalette::ColorRole background, QPalette::ColorRole foreground)
{
    // The placeholder colour is measured on `background` and moved towards `foreground`.
    return readableOn(palette.color(QPalette::PlaceholderText), palette.color(background), palette.color(foreground));
}

std::optional<QString> colourHex(const std::optional<QColor> &colour)
{
    // An invalid QColor is treated like no colour.
    if (!colour || !colour->isValid())
        return std::nullopt;
    // Extended RGB keeps components outside 0..1, which component then clamps, so a red of 1.0 is
    // written as "ff".
    const QColor rgb = colour->toExtendedRgb();
    return QString::asprintf("#%02x%02x%02x", component(rgb.redF()), component(rgb.greenF()),
                             component(rgb.blueF()));
}

} // namespace vandrel
