/*
 * Routes Unix signals through one nonblocking socket pair shared by the whole process. The handler
 * writes each signal number as one byte. A QSocketNotifier on the other end drains the bytes on
 * the event loop and emits received once per byte. The pair and the replaced handlers live in
 * file-level state, so a second watch is refused while the pair is open. The destructor restores
 * the former handlers and closes the pair.
 */
#include "platform/UnixSignals.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The pair's ends: the handler writes to the first, the notifier reads the second.
int pipeEnds[2] = {-1, -1};
std::map<int, struct sigaction> formerActions;

void onSignal(int signalNumber)
{
    // Async-signal-safe only: write(2), and errno kept for whatever was interrupted.
    const int savedErrno = errno;
    // The number travels as a single byte and is read back through unsigned char.
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &number, 1);
    errno = savedErrno;
}

bool makePair()
{
    // Nonblocking, so neither a full buffer in the handler nor an empty one in readPending can
    // block.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pipeEnds) != 0) {
        qWarning().noquote() << QStringLiteral("Signals are not watched: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        pipeEnds[0] = pipeEnds[1] = -1;
        return false;
    }
    return true;
}

void closePair()
{
    for (int &end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

} // namespace

UnixSignalWatch::UnixSignalWatch(const QList<int> &signalNumbers, QObject *parent) : QObject(parent)
{
    if (pipeEnds[0] >= 0) {
        qWarning("Signals are already watched in this process");
        return;
    }
    if (!makePair())
        return;
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalWatch::readPending);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int number : signalNumbers) {
        struct sigaction former {};
        // A number that sigaction rejects is skipped, so m_signals lists only the handlers
        // actually installed, which are the ones the destructor restores.
        if (::sigaction(number, &action, &former) == 0) {
            formerActions[number] = former;
            m_signals.append(number);
        }
    }
}

UnixSignalWatch::~UnixSignalWatch()
{
    if (!m_notifier)
        return;
    for (const int number : m_signals) {
        ::sigaction(number, &formerActions[number], nullptr);
        formerActions.erase(number);
    }
    delete m_notifier;
    closePair();
}

void UnixSignalWatch::readPending()
{
    QByteArray numbers;
    char buffer[64];
    ssize_t got = 0;
    // Reads until the nonblocking end reports no more data, retrying any read cut short by a
    // signal.
    while ((got = ::read(pipeEnds[1], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        numbers.append(buffer, got > 0 ? qsizetype(got) : 0);
    // A receiver may end the watch.
    const QPointer<UnixSignalWatch> self(this);
    for (const char number : numbers) {
        if (!self)
            return;
        Q_EMIT received(static_cast<unsigned char>(number));
    }
}

} // namespace platform
