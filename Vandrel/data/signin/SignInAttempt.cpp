/*
 * Runs one sign-in wait. The time-out calls cancel, and a redirect stores its query items. Both
 * paths lead to end, whose body runs at most once: it stops the timer, closes the listener and
 * emits ended.
 */
#include "Vandrel/data/signin/SignInAttempt.h"

#include "Vandrel/data/signin/SignInRequest.h"

namespace vandrel {

SignInAttempt::SignInAttempt(std::chrono::milliseconds timeout, QObject *parent)
    : QObject(parent), m_state(makeSignInState()), m_listener(m_state)
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeout);
    // A time-out is a cancellation with reason TimedOut.
    connect(&m_timeout, &QTimer::timeout, this, [this] { cancel(SignInCancelled::Reason::TimedOut); });
    connect(&m_listener, &platform::LoopbackRedirectListener::callbackReceived, this,
            [this](const platform::LoopbackRedirectListener::QueryItems &items) {
                // The items are stored before end, so a slot on ended can already read them.
                m_callbackItems = items;
                end();
            });
}

bool SignInAttempt::listen()
{
    return m_listener.listen();
}

void SignInAttempt::startWaiting()
{
    // If the redirect came before this call, the timer is never started.
    if (!m_ended)
        m_timeout.start();
}

void SignInAttempt::cancel(SignInCancelled::Reason reason)
{
    // A later call keeps the first reason, and its end does nothing once ended.
    if (!m_cancellation)
        m_cancellation = reason;
    end();
}

void SignInAttempt::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_timeout.stop();
    m_listener.close();
    Q_EMIT ended();
}

} // namespace vandrel
