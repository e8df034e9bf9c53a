/*
 * Turns a caught exception into a sentence to show the student. userMessage checks the exception's
 * dynamic type in turn (network, auth, sign-in not kept, decode) and hands each to its own helper
 * or sentence. Any other type gets a generic retry sentence. The exception_ptr overload rethrows
 * to reach the same path. noKeyringMessage is the long form of the short no-keyring sentence.
 */
#include "Vandrel/data/messages/UserMessage.h"

#include "Vandrel/data/google/GoogleErrors.h"

namespace vandrel {

namespace {

// As short as a status line needs; noKeyringMessage() says it at length.
QString noKeyringSentence()
{
    return QStringLiteral("No keyring is running to keep the sign-in: start GNOME Keyring or KWallet.");
}

QString networkMessage(const NetworkError &error)
{
    // Cancelled and Other fall through to the general "Couldn't reach Google" sentence.
    switch (error.kind()) {
    case NetworkError::Kind::Offline:
        return QStringLiteral("You appear to be offline. Check your connection and try again.");
    case NetworkError::Kind::TimedOut:
        return QStringLiteral("Google took too long to respond. Please try again.");
    case NetworkError::Kind::Cancelled:
    case NetworkError::Kind::Other:
        break;
    }
    return QStringLiteral("Couldn't reach Google. Check your connection and try again.");
}

QString httpMessage(const AuthError &error)
{
    // The program's own client refused: no sign-in of the student's helps.
    if (error.oauthError() == QLatin1String("invalid_client"))
        return QStringLiteral(
            "Google refuses this build's OAuth client. See \"With a real Google account\" in the README.");
    const int status = error.status();
    if (status == 401)
        return QStringLiteral("Google sign-in needs renewing. Sign out and sign in again.");
    if (status == 403)
        return QStringLiteral(
            "Google refused access to your calendar. Sign out and sign in again, leaving calendar access ticked.");
    if (status == 429)
        return QStringLiteral("Google is receiving too many requests. Please try again in a few minutes.");
    // 503 gives the "having trouble" sentence; 404 falls through to the last line as "Google
    // returned an error (404)."
    if (status >= 500 && status <= 599)
        return QStringLiteral("Google is having trouble right now. Please try again later.");
    return QStringLiteral("Google returned an error (%1). Please try again.").arg(status);
}

QString authMessage(const AuthError &error)
{
    switch (error.kind()) {
    case AuthError::Kind::KeychainLocked:
        // A locked keychain splits in two: no keyring at all gets the short no-keyring sentence,
        // otherwise the student is asked to unlock.
        if (error.isNoKeyring())
            return noKeyringSentence();
        return QStringLiteral("Couldn't read the saved sign-in yet. Unlock your keyring and try again.");
    case AuthError::Kind::Http:
        return httpMessage(error);
    case AuthError::Kind::NoCode:
    case AuthError::Kind::NoRefreshToken:
        return QStringLiteral("Google didn't complete the sign-in. Please try again.");
    case AuthError::Kind::NotSignedIn:
        return QStringLiteral("Google sign-in expired. Please sign in again.");
    }
    // Reached only for a kind outside the listed enumerators, which gives an empty string.
    return {};
}

} // namespace

QString userMessage(const std::exception &error)
{
    if (const auto *network = dynamic_cast<const NetworkError *>(&error))
        return networkMessage(*network);
    if (const auto *auth = dynamic_cast<const AuthError *>(&error))
        return authMessage(*auth);
    if (const auto *notKept = dynamic_cast<const SignInNotKept *>(&error)) {
        if (notKept->isNoKeyring())
            return noKeyringSentence();
        return QStringLiteral(
            "Your keyring is locked or has no default keyring, so the sign-in was undone. Unlock it and try again.");
    }
    if (dynamic_cast<const DecodeError *>(&error))
        return QStringLiteral("Google sent something unexpected. Please try again.");
    return QStringLiteral("Something went wrong. Please try again.");
}

QString noKeyringMessage()
{
    return QStringLiteral("No keyring is running, and Vandrel keeps your Google sign-in only in one. Start a "
                          "keyring that offers the Secret Service, such as GNOME Keyring or KWallet, then sign in.");
}

QString userMessage(const std::exception_ptr &error)
{
    try {
        // A null pointer skips the rethrow and reaches the generic sentence; a thrown object that
        // is not a std::exception is caught by the catch-all and gets the same sentence.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return userMessage(caught);
    } catch (...) {
    }
    return QStringLiteral("Something went wrong. Please try again.");
}

} // namespace vandrel
