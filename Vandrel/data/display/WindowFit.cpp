/*
 * Fits wanted window sizes to a screen's free area less a title-bar allowance, unless
 * setFittingArea has put a process-wide area in place of every screen's.
 */
#include "Vandrel/data/display/WindowFit.h"

#include <QScreen>

#include <algorithm>

namespace vandrel {

namespace {

QRect &chosenArea()
{
    // Starts as a null QRect, meaning no area has been set, so fittingArea uses the screen's.
    static QRect area;
    return area;
}

} // namespace

QSize fittedWindowSize(QSize wanted, const QRect &available)
{
    if (available.isEmpty())
        return wanted;
    // Wanting 1200×900 in a 1920×800 area gives 1200×760; the height never goes below 0.
    return {std::min(wanted.width(), available.width()),
            std::min(wanted.height(), std::max(0, available.height() - titleBarAllowance))};
}

QRect fittingArea(const QScreen *screen)
{
    if (chosenArea().isValid())
        return chosenArea();
    return screen ? screen->availableGeometry() : QRect();
}

QSize fittedWindowSize(QSize wanted, const QScreen *screen)
{
    return fittedWindowSize(wanted, fittingArea(screen));
}

void setFittingArea(const QRect &area)
{
    chosenArea() = area;
}

} // namespace vandrel
