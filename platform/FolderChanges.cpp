/*
 * Keeps one watch per calendar folder and turns the kernel's notices into a pending Change per
 * folder, which take hands out and clears. Each take first drains waiting notices through collect,
 * so changes pile up between calls. A folder that is new to the watch list, whose watch cannot be
 * made, or whose notices cannot be had at all reports everything.
 */
#include "platform/FolderChanges.h"

#include <sys/inotify.h>

namespace platform::vdir {

FolderChanges::FolderChanges() = default;

FolderChanges::~FolderChanges() = default;

FolderChanges::Change FolderChanges::take(const QString &folder)
{
    collect();
    if (m_notices.descriptor() < 0)
        return {true, {}};
    if (!m_watches.contains(folder)) {
        const int wd = m_notices.watch(folder);
        if (wd < 0)
            return {true, {}};
        m_watches.insert(folder, wd);
        m_folders.insert(wd, folder);
        // Anything piled up while the folder was unwatched is dropped, since the everything
        // returned here already covers it.
        m_changes.remove(folder);
        return {true, {}};
    }
    return m_changes.take(folder);
}

void FolderChanges::collect()
{
    m_notices.readAll([this](const FolderNotices::Notice &notice) {
        // On overflow the kernel has lost notices, so every watched folder must be read in full.
        if (notice.mask & IN_Q_OVERFLOW) {
            for (const QString &folder : std::as_const(m_folders))
                m_changes[folder].everything = true;
            return;
        }
        const QString folder = m_folders.value(notice.watch);
        if (folder.isEmpty())
            return;
        Change &change = m_changes[folder];
        if (notice.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
            // The folder itself went: watch it afresh when it is read again.
            m_folders.remove(notice.watch);
            // Forgetting the watch makes the next take watch the folder afresh and report
            // everything.
            m_watches.remove(folder);
            change.everything = true;
        } else if (!notice.name.isEmpty()) {
            change.names.insert(notice.name);
        } else {
            change.everything = true;
        }
    });
}

} // namespace platform::vdir
