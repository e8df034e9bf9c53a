#pragma once

#include "Vandrel/main/GoogleCalendars.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>

// The main window's sentences and the rules that choose them; no widgets.
namespace vandrel::mainwindow {

// Days of the fetch window after the start of today.
inline constexpr int fetchDays = 124;

// "Updated 9:41 AM · 3 items": the time of `instant` in the locale's short
// form, the count of fetched Google items, never a singular.
QString updatedStatus(const QDateTime &instant, qsizetype count);

inline const QString keychainLockedStatus =
    QStringLiteral("Couldn't read the saved sign-in yet — unlock your keyring and try again.");
inline const QString signInExpiredStatus = QStringLiteral("Google sign-in expired. Please sign in again.");
// A refresh whose items could not be written to the cache: shown, never "Updated".
inline const QString cacheNotSavedStatus = QStringLiteral("Couldn't save your timetable on this computer.");

// True when there is a chip and every chip's calendar is hidden.
bool allCalendarsHidden(const QList<Chip> &chips, const QSet<QString> &hidden);

// The text of the signed-in window when nothing from today on is shown.
QString emptyStateText(const QList<Chip> &chips, const QSet<QString> &hidden);

// The message of the signed-out view; with no keyring to keep a sign-in in,
// what to start first.
QString signedOutMessage(bool justSignedOut, bool everywhere, bool keyringMissing = false);

// What a failed sign-in leaves in the status line: nothing for a cancelled
// or timed-out one, else "Sign-in failed. " and the error's sentence.
QString signInFailureStatus(const std::exception_ptr &error);
// Whether the failure is printed ("Sign-in failed: …"); a cancel is silent.
bool isSilentSignInFailure(const std::exception_ptr &error);

// Which controls the header shows and whether they take input.
struct HeaderState {
    bool showsRefresh = false;
    bool showsNew = false;
    bool enabled = true; // all four buttons, Settings and About included

    friend bool operator==(const HeaderState &, const HeaderState &) = default;
};
HeaderState headerState(bool signedIn, bool busy);

// The chip's tool tip and accessible value.
QString chipHelpText(const QString &name, bool shown);
QString chipAccessibleValue(bool shown);

// The hidden set after a click on a chip that was shown (hide) or hidden (show).
QSet<QString> toggledHiddenSet(QSet<QString> hidden, const QString &key, bool wasShown);

} // namespace vandrel::mainwindow
