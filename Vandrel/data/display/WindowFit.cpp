#include "Vandrel/data/display/WindowFit.h"

#include <algorithm>

namespace vandrel {

QSize fittedWindowSize(QSize wanted, const QRect &available)
{
    if (available.isEmpty())
        return wanted;
    return {std::min(wanted.width(), available.width()),
            std::min(wanted.height(), std::max(0, available.height() - titleBarAllowance))};
}

} // namespace vandrel
