#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tessaly {

// Where a window at `window` goes, given the screens' available areas (which
// do not overlap): where it is while all of it shows on them, otherwise moved
// the least that puts it wholly inside the screen nearest to it (its top left
// corner inside when it is larger than that screen).
QPoint placedOnScreen(const QRect &window, const QList<QRect> &screens);

// The first places of windows of `sizes` where nothing places windows, one
// place per size, in `free` (a screen's available area). They fill columns
// from the top right, each window below the one before and a new column to
// the left when the next does not fit under it, so that none covers
// another. Where `free` cannot hold them so, they cascade from the top right
// instead, the tallest first, each next one a title row lower and further
// left, so each window's title row shows while the lower one lies above it.
QList<QPoint> firstPlacesInColumns(const QList<QSize> &sizes, const QRect &free);

// The height of a window's title row that a cascade leaves in sight.
inline constexpr int cascadeStep = 36;

} // namespace tessaly
