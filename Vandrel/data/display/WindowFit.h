#pragma once

#include <QRect>
#include <QSize>

class QScreen;

namespace vandrel {

// Height the window manager adds above a window for its title bar, kept free
// when a window is sized to a screen.
inline constexpr int titleBarAllowance = 40;

// `wanted` made no larger than `available` (a screen less its panels) leaves
// room for, title bar included. A null area leaves it as it is.
QSize fittedWindowSize(QSize wanted, const QRect &available);

// The area windows on `screen` are fitted to: its free area (the screen less
// its panels), or the one set with setFittingArea().
QRect fittingArea(const QScreen *screen);
// `wanted` fitted to the free area of `screen`.
QSize fittedWindowSize(QSize wanted, const QScreen *screen);

// Fits every window to `area` instead of its screen's free area, as on a
// smaller screen; a null rect goes back to the screens.
void setFittingArea(const QRect &area);

} // namespace vandrel
