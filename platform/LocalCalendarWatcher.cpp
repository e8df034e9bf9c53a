#include "platform/LocalCalendarWatcher.h"

#include "platform/RootConfinement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int settleMilliseconds = 200;
constexpr int unwatchedMilliseconds = 60'000;

// Folders under `path`; a link counts when it resolves inside the root, and
// is watched at its target, where the changes happen.
QStringList foldersIn(const QString &path, const RootConfinement &confinement)
{
    QStringList folders;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (!confinement.admits(entry))
            continue;
        folders.append(entry.isSymLink() ? entry.canonicalFilePath() : entry.absoluteFilePath());
    }
    return folders;
}

// The root and the folders at depth 1 and 2; while the root is missing, the
// folder that will hold it, so that its creation is seen.
QSet<QString> foldersToWatch(const QString &root)
{
    QSet<QString> folders;
    const QFileInfo rootInfo(root);
    if (!rootInfo.isDir()) {
        const QFileInfo parent(rootInfo.absolutePath());
        if (parent.isDir())
            folders.insert(parent.absoluteFilePath());
        return folders;
    }
    const RootConfinement confinement(root);
    folders.insert(rootInfo.absoluteFilePath());
    for (const QString &first : foldersIn(root, confinement)) {
        folders.insert(first);
        for (const QString &second : foldersIn(first, confinement))
            folders.insert(second);
    }
    return folders;
}

} // namespace

LocalCalendarWatcher::LocalCalendarWatcher(QString root, QObject *parent)
    : QObject(parent), m_root(std::move(root)), m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &LocalCalendarWatcher::settle);
    m_unwatched.setInterval(unwatchedMilliseconds);
    connect(&m_unwatched, &QTimer::timeout, this, &LocalCalendarWatcher::settle);
    if (m_fd >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &LocalCalendarWatcher::readNotices);
    }
    watchFolders();
}

LocalCalendarWatcher::~LocalCalendarWatcher()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

void LocalCalendarWatcher::watchFolders()
{
    const QSet<QString> wanted = foldersToWatch(m_root);
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        ::inotify_rm_watch(m_fd, it.value());
        it = m_watches.erase(it);
    }
    bool everyFolder = m_fd >= 0;
    for (const QString &folder : wanted) {
        if (m_fd < 0 || m_watches.contains(folder))
            continue;
        // Writes in place count too: not every program saves by a rename.
        const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                           IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE
                                               | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
                                               | IN_ONLYDIR);
        if (wd >= 0)
            m_watches.insert(folder, wd);
        else
            everyFolder = false;
    }
    if (everyFolder)
        m_unwatched.stop();
    else if (!m_unwatched.isActive())
        m_unwatched.start();
}

void LocalCalendarWatcher::readNotices()
{
    alignas(inotify_event) char buffer[16384];
    bool any = false;
    while (true) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        any = true;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            // A folder that went is watched afresh should it come back.
            if (event->mask & IN_IGNORED) {
                for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
                    if (it.value() == event->wd) {
                        m_watches.erase(it);
                        break;
                    }
                }
            }
        }
    }
    if (any)
        m_settle.start();
}

void LocalCalendarWatcher::settle()
{
    // New folders are watched before anyone reacts, so that a file written
    // into a just-created calendar is not missed.
    watchFolders();
    Q_EMIT changed();
}

} // namespace platform
