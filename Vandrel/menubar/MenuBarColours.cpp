#include "Vandrel/menubar/MenuBarColours.h"

namespace vandrel::menubar {

MenuBarColours MenuBarColours::from(const QPalette &palette)
{
    const QColor foreground = palette.color(QPalette::WindowText);
    return {palette.color(QPalette::Highlight), foreground, foreground, QColor(0xff, 0x95, 0x00), QColor(0xff, 0x3b, 0x30)};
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
