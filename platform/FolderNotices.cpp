/*
 * Wraps one non-blocking inotify descriptor: watch adds a folder with a fixed event mask, and
 * readAll drains every waiting event and hands each to the callback as a Notice. When
 * inotify_init1 fails, m_fd stays negative, and watch, unwatch and readAll then do nothing or
 * report failure.
 */
#include "platform/FolderNotices.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

FolderNotices::FolderNotices() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderNotices::~FolderNotices()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FolderNotices::watch(const QString &folder)
{
    if (m_fd < 0)
        return -1;
    return ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                               IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM
                                   | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
}

void FolderNotices::unwatch(int watch)
{
    if (m_fd >= 0)
        ::inotify_rm_watch(m_fd, watch);
}

bool FolderNotices::readAll(const std::function<void(const Notice &)> &each)
{
    if (m_fd < 0)
        return false;
    // Aligned so that the inotify_event casts below are valid; the kernel packs events of varying
    // length back to back in it.
    alignas(inotify_event) char buffer[16384];
    bool any = false;
    while (true) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        // With IN_NONBLOCK, read returns -1 once nothing is waiting, and that ends the drain.
        if (got <= 0)
            return any;
        any = true;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Each event takes its header plus len bytes of name, which may include padding.
            at += ssize_t(sizeof(inotify_event) + event->len);
            each({event->wd, event->mask, event->len > 0 ? QByteArray(event->name) : QByteArray()});
        }
    }
}

} // namespace platform
