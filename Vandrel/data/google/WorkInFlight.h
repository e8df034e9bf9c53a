#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace vandrel {

// Work that must not be cut short when the application quits: a change the
// student asked for, on its way to Google with what follows it, or the
// revocation of a sign-out. One piece is counted for as long as its
// WorkInFlight lives. Used on the main thread only.
class WorkInFlight
{
public:
    // `title` names a change for the student (the item's title), should it
    // not be made while the application quits; work that is no change of
    // theirs has none.
    explicit WorkInFlight(QString title = QString());
    ~WorkInFlight();
    WorkInFlight(const WorkInFlight &) = delete;
    WorkInFlight &operator=(const WorkInFlight &) = delete;

    // Google made the change; what follows it (the refresh) may still run.
    void succeeded() { m_succeeded = true; }

    // Pieces begun and not yet ended.
    static int count();
    // The titles of the changes in flight that Google has not made yet, oldest first.
    static QStringList titles();
    // Runs the event loop until no piece is left, at most `limit` (each
    // request gives up after its own time-out); whether none is left. The
    // application calls it on its way out, however it is quit.
    static bool waitUntilDone(std::chrono::milliseconds limit);
    // The titles of the changes that failed while a wait ran (their windows
    // are gone by then), then of those still not made.
    static QStringList notMade();

private:
    QString m_title;
    bool m_succeeded = false;
};

} // namespace vandrel
