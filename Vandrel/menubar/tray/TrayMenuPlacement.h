#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vandrel::menubar {

// Where the menu window of `size` goes: next to the tray icon at `icon`, on
// the side away from the panel that holds it, and wholly inside `area` (the
// screen less its panels) when it fits. An icon whose place the tray does not
// tell (a null rectangle) is taken to be at `pointer`, where it was clicked.
QPoint menuWindowPosition(const QRect &icon, const QPoint &pointer, const QSize &size, const QRect &area);

} // namespace vandrel::menubar
