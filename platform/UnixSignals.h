#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

namespace platform {

// Turns Unix signals into a Qt signal on the event loop of the thread that
// made the watch. The handler only writes the signal's number to a socket
// pair, which is safe at any moment; a notifier reads it on the event loop,
// where anything may be done. One watch at a time per process; the former
// handlers are restored when it ends.
class UnixSignalWatch : public QObject
{
    Q_OBJECT
public:
    explicit UnixSignalWatch(const QList<int> &signalNumbers, QObject *parent = nullptr);
    ~UnixSignalWatch() override;

    // Whether the handlers are in place.
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPending();

    QList<int> m_signals;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
