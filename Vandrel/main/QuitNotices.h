#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

class QWidget;

// What the student is told about changes a quit waits for, and about those it
// could not wait for.
namespace vandrel::quitting {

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

} // namespace vandrel::quitting
