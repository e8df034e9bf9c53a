#pragma once

#include <QRect>
#include <QSize>

namespace vandrel {

// Height the window manager adds above a window for its title bar, kept free
// when a window is sized to a screen.
inline constexpr int titleBarAllowance = 40;

// `wanted` made no larger than `available` (a screen less its panels) leaves
// room for, title bar included. A null area leaves it as it is.
QSize fittedWindowSize(QSize wanted, const QRect &available);

} // namespace vandrel
