#include "Tessaly/core/WindowPlacement.h"

#include <algorithm>
#include <limits>

namespace tessaly {

namespace {

qint64 area(const QRect &rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// The squared distance from a point to the nearest point of a rectangle.
qint64 distanceSquared(const QPoint &point, const QRect &rect)
{
    const qint64 dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
    const qint64 dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
    return dx * dx + dy * dy;
}

// The start that keeps [start, start + length) inside [low, low + room), or low when it cannot.
int clampedStart(int start, int length, int low, int room)
{
    return std::max(low, std::min(start, low + room - length));
}

} // namespace

QPoint placedOnScreen(const QRect &window, const QList<QRect> &screens)
{
    if (screens.isEmpty() || window.isEmpty())
        return window.topLeft();
    qint64 shown = 0;
    for (const QRect &screen : screens)
        shown += area(window.intersected(screen));
    // A window cut off by a screen's edge or a panel hides its countdowns
    // and Refresh, so only a wholly shown one stays where it is.
    if (shown >= area(window))
        return window.topLeft();

    const QPoint centre = window.center();
    const QRect *nearest = nullptr;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (const QRect &screen : screens) {
        if (screen.isEmpty())
            continue;
        const qint64 distance = distanceSquared(centre, screen);
        if (distance < nearestDistance) {
            nearest = &screen;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return window.topLeft();
    return QPoint(clampedStart(window.x(), window.width(), nearest->x(), nearest->width()),
                  clampedStart(window.y(), window.height(), nearest->y(), nearest->height()));
}

QPoint firstPlaceInColumn(QSize size, const QList<int> &above, const QRect &free)
{
    constexpr int margin = 24;
    constexpr int gap = 16;
    int top = free.top() + margin;
    for (const int height : above)
        top += height + gap;
    return placedOnScreen(QRect(QPoint(free.right() - size.width() - margin, top), size), {free});
}

} // namespace tessaly
