#pragma once

#include "Vandrel/data/signin/SignInErrors.h"
#include "platform/LoopbackRedirectListener.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

namespace vandrel {

// One browser sign-in's wait for Google's redirect: the loopback listener,
// the time-out, and how the wait ended. It ends once, with the redirect or a
// cancellation; the listener is closed either way.
class SignInAttempt : public QObject
{
    Q_OBJECT
public:
    explicit SignInAttempt(std::chrono::milliseconds timeout, QObject *parent = nullptr);

    bool listen();
    QString listenError() const { return m_listener.errorString(); }
    QUrl redirectUri() const { return m_listener.redirectUri(); }
    QString state() const { return m_state; }

    // Starts the time-out.
    void startWaiting();
    // Ends the wait, or, once the redirect came, marks the rest of the sign-in
    // as not wanted any more. The first cancellation counts.
    void cancel(SignInCancelled::Reason reason);

    bool hasEnded() const { return m_ended; }
    std::optional<SignInCancelled::Reason> cancellation() const { return m_cancellation; }
    platform::LoopbackRedirectListener::QueryItems callbackItems() const { return m_callbackItems; }

Q_SIGNALS:
    void ended();

private:
    void end();

    QString m_state;
    platform::LoopbackRedirectListener m_listener;
    QTimer m_timeout;
    bool m_ended = false;
    std::optional<SignInCancelled::Reason> m_cancellation;
    platform::LoopbackRedirectListener::QueryItems m_callbackItems;
};

} // namespace vandrel
