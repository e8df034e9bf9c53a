#include "platform/LocalCalendarWatcher.h"

#include "platform/RootConfinement.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace platform {

namespace {

constexpr int settleMilliseconds = 200;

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
    : QObject(parent), m_root(std::move(root))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &LocalCalendarWatcher::settle);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &LocalCalendarWatcher::noteChange);
    watchFolders();
}

void LocalCalendarWatcher::watchFolders()
{
    const QSet<QString> wanted = foldersToWatch(m_root);
    const QStringList watched = m_watcher.directories();
    QStringList stale;
    for (const QString &path : watched) {
        if (!wanted.contains(path))
            stale.append(path);
    }
    if (!stale.isEmpty())
        m_watcher.removePaths(stale);
    QStringList added;
    for (const QString &path : wanted) {
        if (!watched.contains(path))
            added.append(path);
    }
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

void LocalCalendarWatcher::noteChange()
{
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
