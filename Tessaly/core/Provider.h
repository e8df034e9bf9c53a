#pragma once

#include "Tessaly/core/Timeline.h"

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace tessaly {

// Answers the widget host: a placeholder at once, a snapshot of the cache,
// and timelines, for which a stale cache is first refreshed by a background
// sync raced against a time limit.
class Provider
{
public:
    using Clock = std::function<QDateTime()>;
    static constexpr std::chrono::milliseconds defaultRaceLimit{10'000};

    // `clock` and `zone` default to the real ones.
    explicit Provider(std::chrono::milliseconds raceLimit = defaultRaceLimit, Clock clock = {},
                      std::optional<QTimeZone> zone = std::nullopt);

    // The three sample items, signed in; reads nothing.
    CalendarEntry placeholder() const;
    // Everything loaded, with the signed-in test; no request.
    CalendarEntry snapshot() const;

    // Syncs first when signed in and the cache is missing or older than 900
    // seconds, for at most the race limit (a sync still waiting then is
    // cancelled and has ended before the build); then builds the family's
    // timeline from the cache. Exactly one result per call.
    QCoro::Task<Timeline> refreshAndBuildTimeline(WidgetFamily family) const;

    QDateTime now() const;
    QTimeZone zone() const { return m_zone; }

private:
    std::chrono::milliseconds m_raceLimit;
    Clock m_clock;
    QTimeZone m_zone;
};

} // namespace tessaly
