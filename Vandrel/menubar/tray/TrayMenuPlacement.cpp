#include "Vandrel/menubar/tray/TrayMenuPlacement.h"

#include <algorithm>

namespace vandrel::menubar {

namespace {

// `start` moved so that [start, start + length) lies in [low, high]; a length
// that does not fit starts at `low`, so the window's top or left stays seen.
int clampedStart(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length + 1));
}

} // namespace

QPoint menuWindowPosition(const QRect &icon, const QPoint &pointer, const QSize &size, const QRect &area)
{
    const QRect anchor = icon.isValid() ? icon : QRect(pointer, QSize(1, 1));
    const QPoint centre = anchor.center();
    QPoint position;
    if (anchor.right() < area.left() || anchor.left() > area.right()) {
        // A panel at the left or right edge: beside the icon, level with it.
        position.setX(anchor.right() < area.left() ? anchor.right() + 1 : anchor.left() - size.width());
        position.setY(centre.y() - size.height() / 2);
    } else {
        // Below an icon in the upper half, above one in the lower half.
        position.setX(centre.x() - size.width() / 2);
        position.setY(centre.y() < area.center().y() ? anchor.bottom() + 1 : anchor.top() - size.height());
    }
    return {clampedStart(position.x(), size.width(), area.left(), area.right()),
            clampedStart(position.y(), size.height(), area.top(), area.bottom())};
}

} // namespace vandrel::menubar
