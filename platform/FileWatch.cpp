/*
 * Watches the file's folder through FolderNotices and reads the notices when a QSocketNotifier
 * finds the descriptor readable. Only a batch holding a notice with no name, or with the file's
 * name, leads to taking the file's version again. It is compared with the one last seen, and
 * changed() is emitted once when they differ.
 */
#include "platform/FileWatch.h"

#include "platform/FolderNotices.h"
#include "platform/SharedOnThread.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QtDebug>

namespace platform {

FileWatch::FileWatch(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_name(QFile::encodeName(QFileInfo(m_path).fileName()))
    , m_seen(fileVersion(m_path))
    , m_notices(std::make_unique<FolderNotices>())
{
    if (m_notices->watch(QFileInfo(m_path).absolutePath()) < 0) {
        qWarning().noquote() << QStringLiteral("%1 is not followed: its folder cannot be watched").arg(m_path);
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_notices->descriptor(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FileWatch::readNotices);
}

FileWatch::~FileWatch()
{
    // The notifier is released before the FolderNotices whose descriptor it watches.
    m_notifier.reset();
}

std::shared_ptr<FileWatch> FileWatch::shared(const QString &path)
{
    return sharedOnThread<FileWatch>(path);
}

void FileWatch::readNotices()
{
    bool concerned = false;
    m_notices->readAll([this, &concerned](const FolderNotices::Notice &notice) {
        // The folder's other entries (a save's temporary file, the files
        // kept beside this one) leave it as it was.
        concerned = concerned || notice.name.isEmpty() || notice.name == m_name;
    });
    if (!concerned)
        return;
    // Absent when no file is at the path, so a removal and a later creation each count as a
    // change.
    const std::optional<FileVersion> now = fileVersion(m_path);
    if (now == m_seen)
        return;
    m_seen = now;
    Q_EMIT changed();
}

} // namespace platform
