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

// Where a window of `size` first goes where nothing places windows: in a
// column at the top right of `free` (a screen's available area), below the
// windows whose heights are `above`, and wholly inside `free` where the
// column runs past its foot.
QPoint firstPlaceInColumn(QSize size, const QList<int> &above, const QRect &free);

} // namespace tessaly
