#pragma once

#include "platform/RegularFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSocketNotifier;

namespace platform {

class FolderNotices;

// Tells when the file at a path changes, however it is saved: replaced by a
// rename into place (as every settings file and the cache are), created,
// removed or written in place. Its folder is watched, so the watch outlives
// every replacement. A change is a new FileVersion: a rename of a file of
// the same size and time is told, and notices that left the file as it was
// are not.
class FileWatch : public QObject
{
    Q_OBJECT

public:
    explicit FileWatch(QString path, QObject *parent = nullptr);
    ~FileWatch() override;

    // The one watch of `path` on this thread, made at the first ask and kept
    // while anyone holds it.
    static std::shared_ptr<FileWatch> shared(const QString &path);

    const QString &path() const { return m_path; }
    // The version last told (or found at the start); absent while there is no file.
    std::optional<FileVersion> version() const { return m_seen; }
    // Whether the folder is watched: false when it is missing or the
    // kernel's limit is reached.
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // The file is another version than when last told; one signal for all
    // the notices read at once.
    void changed();

private:
    void readNotices();

    QString m_path;
    QByteArray m_name;
    std::optional<FileVersion> m_seen;
    std::unique_ptr<FolderNotices> m_notices;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace platform
