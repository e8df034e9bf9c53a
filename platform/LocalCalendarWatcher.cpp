#include "platform/LocalCalendarWatcher.h"

#include "platform/FolderNotices.h"
#include "platform/RootConfinement.h"
#include "platform/SharedOnThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include <sys/inotify.h>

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

// Where the folders are looked for after a change: one scan at a time,
// apart from the pools that read the calendars.
QThreadPool *scans()
{
    static QThreadPool *const pool = [] {
        static QThreadPool threads;
        threads.setMaxThreadCount(1);
        return &threads;
    }();
    return pool;
}

} // namespace

LocalCalendarWatcher::LocalCalendarWatcher(QString root, QObject *parent)
    : QObject(parent), m_root(std::move(root)), m_notices(std::make_unique<FolderNotices>())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &LocalCalendarWatcher::settle);
    m_unwatched.setInterval(unwatchedMilliseconds);
    connect(&m_unwatched, &QTimer::timeout, this, &LocalCalendarWatcher::settle);
    if (m_notices->descriptor() >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_notices->descriptor(), QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &LocalCalendarWatcher::readNotices);
    }
    connect(&m_scan, &QFutureWatcher<QSet<QString>>::finished, this, &LocalCalendarWatcher::scanned);
    // At once: what its holders read next must already be watched.
    watchFolders(foldersToWatch(m_root));
}

LocalCalendarWatcher::~LocalCalendarWatcher()
{
    m_notifier.reset();
}

std::shared_ptr<LocalCalendarWatcher> LocalCalendarWatcher::shared(const QString &root)
{
    return sharedOnThread<LocalCalendarWatcher>(root);
}

void LocalCalendarWatcher::watchFolders(const QSet<QString> &wanted)
{
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        m_notices->unwatch(it.value());
        it = m_watches.erase(it);
    }
    bool everyFolder = m_notices->descriptor() >= 0;
    for (const QString &folder : wanted) {
        if (m_notices->descriptor() < 0 || m_watches.contains(folder))
            continue;
        const int wd = m_notices->watch(folder);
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
    const bool any = m_notices->readAll([this](const FolderNotices::Notice &notice) {
        // A folder that went is watched afresh should it come back.
        if (notice.mask & IN_IGNORED) {
            for (auto it = m_watches.begin(); it != m_watches.end(); ++it) {
                if (it.value() == notice.watch) {
                    m_watches.erase(it);
                    break;
                }
            }
        }
    });
    if (any)
        m_settle.start();
}

void LocalCalendarWatcher::settle()
{
    if (m_scan.isRunning()) {
        m_scanAgain = true;
        return;
    }
    m_scan.setFuture(QtConcurrent::run(scans(), foldersToWatch, m_root));
}

void LocalCalendarWatcher::scanned()
{
    // New folders are watched before anyone reacts, so that a file written
    // into a just-created calendar is not missed.
    watchFolders(m_scan.result());
    if (std::exchange(m_scanAgain, false)) {
        settle();
        return;
    }
    Q_EMIT changed();
}

} // namespace platform
