#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

class QWidget;

namespace vandrel {

namespace quitting {

// "Saving “Essay” to Google…", one line for each change still in flight,
// and when the application quits.
QString savingText(const QStringList &titles);
// "“Essay” may not have been saved.", one line for each change that Google
// had not made when the application ended.
QString unfinishedText(const QStringList &titles);

// The small window shown while a quit waits for changes in flight.
QWidget *createSavingNotice(const QStringList &titles);
// Names the changes an earlier run could not wait for; nothing when none was kept.
void showUnfinishedChanges(const QStringList &titles);

// How long a quit waits before it shows the notice: a change that ends at
// once needs no window.
inline constexpr std::chrono::milliseconds noticeDelay{300};

} // namespace quitting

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
