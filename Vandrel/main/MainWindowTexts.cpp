/*
 * Builds the main window's status, empty-state, signed-out and chip texts from plain values,
 * without widgets. emptyStateText uses allCalendarsHidden to choose its sentence, and
 * signInFailureStatus uses isSilentSignInFailure, so the two always agree on which failures stay
 * silent.
 */
#include "Vandrel/main/MainWindowTexts.h"

#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/data/signin/SignInErrors.h"
#include "Vandrel/data/texts/DisplayHelpers.h"

#include <algorithm>

namespace vandrel::mainwindow {

QString updatedStatus(const QDateTime &instant, qsizetype count)
{
    return QStringLiteral("Updated ") + shortTime(instant) + QStringLiteral(" \u00B7 ") + QString::number(count)
        + QStringLiteral(" items");
}

bool allCalendarsHidden(const QList<Chip> &chips, const QSet<QString> &hidden)
{
    // With no chips the result is false, although std::all_of over nothing would give true.
    if (chips.isEmpty())
        return false;
    return std::all_of(chips.begin(), chips.end(), [&](const Chip &chip) { return hidden.contains(chip.id); });
}

QString emptyStateText(const QList<Chip> &chips, const QSet<QString> &hidden)
{
    // An empty hidden set means nothing is filtered out, so this sentence wins before the chips
    // are checked.
    if (hidden.isEmpty())
        return QStringLiteral("Nothing scheduled in the next %1 days.").arg(fetchDays);
    if (allCalendarsHidden(chips, hidden))
        return QStringLiteral("All calendars are hidden. Click a calendar above to show it.");
    return QStringLiteral("Nothing to show. Some calendars are hidden — click them above to show them.");
}

QString signedOutMessage(bool justSignedOut, bool everywhere, bool keyringMissing)
{
    // A missing keyring outranks both other flags, even right after a sign-out.
    if (keyringMissing)
        return noKeyringMessage();
    if (!justSignedOut)
        return QStringLiteral("Sign in with your Google account to see your Vandrel, events and tasks.");
    if (everywhere)
        return QStringLiteral("You are signed out on all your devices, and Vandrel\u2019s access to your Google "
                              "account has been removed.");
    return QStringLiteral("You are signed out. Your cached items have been cleared.");
}

bool isSilentSignInFailure(const std::exception_ptr &error)
{
    try {
        // A null exception_ptr is never rethrown, so it returns false and is printed. Only
        // SignInCancelled, or a type derived from it, is silent.
        if (error)
            std::rethrow_exception(error);
    } catch (const SignInCancelled &) {
        return true;
    } catch (...) {
    }
    return false;
}

QString signInFailureStatus(const std::exception_ptr &error)
{
    if (isSilentSignInFailure(error))
        return QString();
    return QStringLiteral("Sign-in failed. ") + userMessage(error);
}

HeaderState headerState(bool signedIn, bool busy)
{
    // Refresh and New are both shown exactly when signed in; busy only takes away input.
    return HeaderState{signedIn, signedIn, !busy};
}

QString chipHelpText(const QString &name, bool shown)
{
    return (shown ? QStringLiteral("Hide %1 in this window") : QStringLiteral("Show %1 in this window")).arg(name);
}

QString chipAccessibleValue(bool shown)
{
    return shown ? QStringLiteral("Shown") : QStringLiteral("Hidden");
}

QSet<QString> toggledHiddenSet(QSet<QString> hidden, const QString &key, bool wasShown)
{
    // The set is taken by value, so the caller's copy is left unchanged; re-inserting an existing
    // key does nothing.
    if (wasShown)
        hidden.insert(key);
    else
        hidden.remove(key);
    return hidden;
}

} // namespace vandrel::mainwindow
