/*
 * Feeds one mutex-guarded list from two sources. Qt log messages arrive through a handler that
 * also passes each one on to the handler installed before it. Bytes written to stdout and stderr
 * between begin() and end() go to an unlinked temporary file and are split into lines at end().
 * lines() and linesSince() read that list.
 */
#include "common/NetTestSupport.h"

#include <QDir>
#include <QMutex>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace nettest {

namespace {

QMutex mutex;
QStringList seen;
QtMessageHandler previousHandler = nullptr;

void remember(const QStringList &lines)
{
    QMutexLocker lock(&mutex);
    seen += lines;
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    remember({message});
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void LogCapture::installMessageHandler()
{
    previousHandler = qInstallMessageHandler(handler);
}

void LogCapture::begin()
{
    // Flushing first keeps output buffered before begin() out of the capture.
    std::fflush(stdout);
    std::fflush(stderr);
    char path[] = "/tmp/nettest-log-XXXXXX";
    m_file = mkstemp(path);
    if (m_file < 0)
        return;
    // Once unlinked, the file lives only as long as its descriptor.
    unlink(path);
    m_savedOut = dup(STDOUT_FILENO);
    m_savedErr = dup(STDERR_FILENO);
    dup2(m_file, STDOUT_FILENO);
    dup2(m_file, STDERR_FILENO);
}

void LogCapture::end()
{
    if (m_file < 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(m_savedOut, STDOUT_FILENO);
    dup2(m_savedErr, STDERR_FILENO);
    close(m_savedOut);
    close(m_savedErr);

    QByteArray text;
    // The writes left the offset at the end, so it is rewound before reading.
    lseek(m_file, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t n; (n = read(m_file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    close(m_file);
    m_file = -1;

    // Text captured from both streams goes back out on stdout.
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
    // Empty lines are dropped, so an index given to linesSince counts only non-empty lines and log
    // messages.
    remember(QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

QStringList LogCapture::lines()
{
    QMutexLocker lock(&mutex);
    return seen;
}

QStringList LogCapture::linesSince(qsizetype first, const QString &prefix)
{
    QStringList found;
    const QStringList all = lines();
    for (qsizetype i = first; i < all.size(); ++i) {
        if (all[i].startsWith(prefix))
            found << all[i];
    }
    return found;
}

} // namespace nettest
