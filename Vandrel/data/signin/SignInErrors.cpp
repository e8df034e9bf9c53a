/*
 * Builds the one-line descriptions of the sign-in errors: the error's name with its detail in
 * parentheses.
 */
#include "Vandrel/data/signin/SignInErrors.h"

namespace vandrel {

QString SignInCancelled::describe() const
{
    switch (m_reason) {
    case Reason::Cancelled:
        return QStringLiteral("signInCancelled(cancelled)");
    case Reason::TimedOut:
        return QStringLiteral("signInCancelled(timedOut)");
    case Reason::Superseded:
        return QStringLiteral("signInCancelled(superseded)");
    }
    // Reached only when m_reason holds a value outside the three enumerators, since every case
    // returns.
    return QStringLiteral("signInCancelled");
}

QString SignInFailed::describe() const
{
    // Any kind other than Listen is written as "browser".
    const QLatin1String what = m_kind == Kind::Listen ? QLatin1String("listen") : QLatin1String("browser");
    return QStringLiteral("signInFailed(%1: %2)").arg(what, m_text);
}

QString SignOutIncomplete::describe() const
{
    return QStringLiteral("signOutIncomplete(%1)").arg(m_keys.join(QStringLiteral(", ")));
}

} // namespace vandrel
