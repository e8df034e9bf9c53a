#pragma once

#include "Vandrel/data/model/Error.h"

#include <QString>
#include <QStringList>

namespace vandrel {

// A browser sign-in that ended before Google answered: the student cancelled
// it, it waited too long, or a newer sign-in took its place. Callers treat it
// as silent, unlike a failure.
class SignInCancelled : public Error
{
public:
    enum class Reason { Cancelled, TimedOut, Superseded };

    explicit SignInCancelled(Reason reason) : m_reason(reason) {}
    Reason reason() const { return m_reason; }

    // "signInCancelled(timedOut)"
    QString describe() const override;

private:
    Reason m_reason;
};

// The browser sign-in could not start on this computer.
class SignInFailed : public Error
{
public:
    enum class Kind { Listen, Browser };

    SignInFailed(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}
    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }

    // "signInFailed(listen: <text>)"
    QString describe() const override;

private:
    Kind m_kind;
    QString m_text;
};

// A sign-out that deleted the token (so the student is signed out) but left
// shared settings keys behind that it could not remove.
class SignOutIncomplete : public Error
{
public:
    explicit SignOutIncomplete(QStringList keys) : m_keys(std::move(keys)) {}
    QStringList keys() const { return m_keys; }

    // "signOutIncomplete(grantedScopes, googleAccountEmail)"
    QString describe() const override;

private:
    QStringList m_keys;
};

} // namespace vandrel
