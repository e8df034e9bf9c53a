#pragma once

#include "Vandrel/data/display/WindowFit.h"

#include <QRect>

// Fits every window to `area` while it lives, as on a screen of that free
// area; then to what was there before.
class ScopedFittingArea
{
public:
    explicit ScopedFittingArea(const QRect &area) : m_before(vandrel::fittingArea(nullptr))
    {
        vandrel::setFittingArea(area);
    }
    ~ScopedFittingArea() { vandrel::setFittingArea(m_before); }
    ScopedFittingArea(const ScopedFittingArea &) = delete;
    ScopedFittingArea &operator=(const ScopedFittingArea &) = delete;

private:
    QRect m_before;
};
