#pragma once

#include <QObject>

namespace platform {

// Whether a StatusNotifierItem host (a tray that shows items over D-Bus) is
// on the session bus, followed as the desktop's watcher comes and goes and
// as hosts register with it: a tray may start long after the program.
class StatusNotifierWatch : public QObject
{
    Q_OBJECT

public:
    explicit StatusNotifierWatch(QObject *parent = nullptr);

    // Read once when made, so that a start can tell at once.
    bool isHostRegistered() const { return m_hostRegistered; }

Q_SIGNALS:
    void hostRegisteredChanged(bool registered);

private Q_SLOTS:
    // Asks the watcher again; also the slot of its host signals.
    void ask();

private:
    void setHostRegistered(bool registered);

    bool m_hostRegistered = false;
    // Counts the questions and the departures, so that a late answer from a
    // watcher that has gone since changes nothing.
    quint64 m_asked = 0;
};

} // namespace platform
