#pragma once

#include <QCoroTask>

namespace tessaly {

// The widget's "Refresh Calendar" action: one background sync, whatever it
// gives. It asks for no reload; the host builds new timelines afterwards.
struct RefreshCalendarIntent {
    static constexpr char title[] = "Refresh Calendar";
    static QCoro::Task<> perform();
};

} // namespace tessaly
