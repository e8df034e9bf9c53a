/*
 * Wakes a list once, at the earliest moment its rows noted during a paint: begin clears it, note
 * keeps the least valid moment, and arm starts one single-shot precise timer for it, which emits
 * due.
 */
#include "Vandrel/main/views/CountdownTicker.h"

namespace vandrel::views {

CountdownTicker::CountdownTicker(Clock clock, QObject *parent) : QObject(parent), m_clock(std::move(clock))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_armedFor = {};
        emit due();
    });
}

void CountdownTicker::begin()
{
    m_earliest = {};
}

void CountdownTicker::note(const QDateTime &moment)
{
    if (moment.isValid() && (!m_earliest.isValid() || moment < m_earliest))
        m_earliest = moment;
}

void CountdownTicker::arm()
{
    if (!m_earliest.isValid()) {
        m_timer.stop();
        m_armedFor = {};
        return;
    }
    // Arming again for the same moment while the timer runs leaves it alone, so repeated paints do
    // not restart it.
    if (m_timer.isActive() && m_armedFor == m_earliest)
        return;
    m_armedFor = m_earliest;
    const qint64 wait = m_clock().msecsTo(m_earliest);
    // A few milliseconds late, so the moment has surely come when we look.
    m_timer.start(int(std::clamp<qint64>(wait + 5, 0, 24 * 3600 * 1000)));
}

} // namespace vandrel::views
