#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace tessaly {

// Where a window at `window` goes, given the screens' available areas (which
// do not overlap): where it is while all of it shows on them, otherwise moved
// the least that puts it wholly inside the screen nearest to it (its top left
// corner inside when it is larger than that screen).
QPoint placedOnScreen(const QRect &window, const QList<QRect> &screens);

} // namespace tessaly
