#include "Vandrel/menubar/MenuBarColours.h"

#include "Vandrel/data/display/DisplayColours.h"

namespace vandrel::menubar {

MenuBarColours MenuBarColours::from(const QPalette &palette)
{
    const QColor foreground = palette.color(QPalette::WindowText);
    // The countdowns are text: the accent as far as it reads on the window.
    const QColor countdowns = readableOn(palette.color(QPalette::Highlight), palette.color(QPalette::Window));
    return {countdowns, foreground, foreground, QColor(0xff, 0x95, 0x00), QColor(0xff, 0x3b, 0x30)};
}

QColor MenuBarColours::iconColour(IconTone tone) const
{
    switch (tone) {
    case IconTone::Idle: return iconIdle;
    case IconTone::Soon: return iconSoon;
    case IconTone::Now: return iconNow;
    }
    return iconIdle;
}

} // namespace vandrel::menubar
