#pragma once

#include <QDeadlineTimer>
#include <QObject>

namespace vandrel {

// The application's way out, however it is quit (Ctrl+Q, File → Quit, the
// tray's Quit, the last window closed, a signal from the desktop, the display
// gone). Later starts are no longer taken; a change sent to Google (and what
// follows it) and a sign-out's revocation finish, or fail with their message,
// within a request's time-out, while a small window says what is still being
// saved. The changes Google has still not answered then, and those that
// failed meanwhile (their windows are closed), are kept to be named at the
// next start.
class QuitWait : public QObject
{
    Q_OBJECT
public:
    explicit QuitWait(QObject *parent = nullptr);

    // Runs the way out, once; `display` says whether a window can still be
    // shown. Without one it may come again while the wait runs, and waits on.
    void run(bool display);
    bool hasBegun() const { return m_begun; }

Q_SIGNALS:
    // The way out has begun: a later start must find no running copy here.
    void began();

private:
    void waitForWork(bool display);
    void keepWhatWasNotMade();

    bool m_begun = false;
    bool m_kept = false;
    QDeadlineTimer m_deadline;
};

} // namespace vandrel
