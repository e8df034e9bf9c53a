#include "platform/FolderChanges.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform::vdir {

FolderChanges::FolderChanges() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderChanges::~FolderChanges()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderChanges::Change FolderChanges::take(const QString &folder)
{
    collect();
    if (m_fd < 0)
        return {true, {}};
    if (!m_watches.contains(folder)) {
        const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                           IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE
                                               | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
                                               | IN_MOVE_SELF | IN_ONLYDIR);
        if (wd < 0)
            return {true, {}};
        m_watches.insert(folder, wd);
        m_folders.insert(wd, folder);
        m_changes.remove(folder);
        return {true, {}};
    }
    return m_changes.take(folder);
}

void FolderChanges::collect()
{
    if (m_fd < 0)
        return;
    alignas(inotify_event) char buffer[16384];
    while (true) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                for (const QString &folder : m_folders)
                    m_changes[folder].everything = true;
                continue;
            }
            const QString folder = m_folders.value(event->wd);
            if (folder.isEmpty())
                continue;
            Change &change = m_changes[folder];
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // The folder itself went: watch it afresh when it is read again.
                m_folders.remove(event->wd);
                m_watches.remove(folder);
                change.everything = true;
            } else if (event->len > 0) {
                change.names.insert(QByteArray(event->name));
            } else {
                change.everything = true;
            }
        }
    }
}

} // namespace platform::vdir
