#pragma once

#include "Vandrel/main/views/ViewStyles.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace vandrel::views {

// One timer for a whole list: while the list paints, each row says when it
// next changes; the ticker then wakes once, at the earliest of those moments.
class CountdownTicker : public QObject
{
    Q_OBJECT

public:
    explicit CountdownTicker(Clock clock, QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Around a paint: forget the last moments, collect the new ones, arm.
    void begin();
    void note(const QDateTime &moment);
    void arm();

    QDateTime armedFor() const { return m_armedFor; }

signals:
    void due();

private:
    Clock m_clock;
    QTimer m_timer;
    QDateTime m_earliest;
    QDateTime m_armedFor;
};

} // namespace vandrel::views
