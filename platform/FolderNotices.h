#pragma once

// The kernel's notices of changes in folders, read one way for whoever
// needs them: the calendar folders, and the folders of watched files.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

namespace platform {

// One inotify instance with the watch every folder gets: entries
// added, removed, renamed or written in place (not every program saves by a
// rename), and the folder itself going. Never blocks.
class FolderNotices
{
public:
    struct Notice {
        int watch = -1;
        std::uint32_t mask = 0;
        QByteArray name; // empty for the folder itself
    };

    FolderNotices();
    ~FolderNotices();
    FolderNotices(const FolderNotices &) = delete;
    FolderNotices &operator=(const FolderNotices &) = delete;

    // The descriptor to wait on; -1 when the kernel gave none.
    int descriptor() const { return m_fd; }
    // The watch of `folder`, or -1 when it cannot be watched (the kernel's
    // limit, a folder gone).
    int watch(const QString &folder);
    void unwatch(int watch);
    // Hands every notice waiting to `each`; false when there was none.
    bool readAll(const std::function<void(const Notice &)> &each);

private:
    int m_fd;
};

} // namespace platform
