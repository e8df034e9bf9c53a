#include "Tessaly/core/WindowPlacement.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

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

namespace {

constexpr int margin = 24;
constexpr int gap = 16;

// The places of columns filled from the right of `free`, or none when the
// windows do not fit side by side.
std::optional<QList<QPoint>> placesInColumns(const QList<QSize> &sizes, const QRect &free)
{
    const QRect inside = free.adjusted(margin, margin, -margin, -margin);
    QList<QPoint> places;
    int right = inside.right() + 1; // the current column's right edge
    int columnWidth = 0;
    int top = inside.top();
    for (const QSize &size : sizes) {
        if (top != inside.top() && top + size.height() > inside.bottom() + 1) {
            right -= columnWidth + gap;
            columnWidth = 0;
            top = inside.top();
        }
        if (size.height() > inside.height() || right - size.width() < inside.left())
            return std::nullopt;
        places << QPoint(right - size.width(), top);
        columnWidth = std::max(columnWidth, size.width());
        top += size.height() + gap;
    }
    return places;
}

// The places of a cascade: the tallest window first (lowest in the stack),
// so the shorter ones that lie over it fit lower down.
QList<QPoint> placesInCascade(const QList<QSize> &sizes, const QRect &free)
{
    QList<int> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&sizes](int a, int b) { return sizes[a].height() > sizes[b].height(); });
    // The cascade's top, raised as far as needed for its foot to stay inside.
    int foot = 0;
    for (int step = 0; step < order.size(); ++step)
        foot = std::max(foot, step * cascadeStep + sizes[order[step]].height());
    const int top = clampedStart(free.top() + margin, foot, free.top(), free.height());
    QList<QPoint> places(sizes.size());
    for (int step = 0; step < order.size(); ++step) {
        const QSize size = sizes[order[step]];
        const int left = clampedStart(free.right() + 1 - margin - step * cascadeStep - size.width(), size.width(),
                                      free.left(), free.width());
        places[order[step]] = QPoint(left, top + step * cascadeStep);
    }
    return places;
}

} // namespace

QList<QPoint> firstPlacesInColumns(const QList<QSize> &sizes, const QRect &free)
{
    if (std::optional<QList<QPoint>> places = placesInColumns(sizes, free))
        return *places;
    return placesInCascade(sizes, free);
}

} // namespace tessaly
