#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace vandrel::EventStore {

// Tells when the cache file was replaced, by this process or another program
// (the answers, the widget, another window's refresh). Follows the shared
// folder, where every save renames a new file into place.
class CacheWatch : public QObject
{
    Q_OBJECT
public:
    explicit CacheWatch(QObject *parent = nullptr);

Q_SIGNALS:
    // The cache holds something else than when last told; a burst of writes
    // in the folder is told once.
    void changed();

private:
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);
    void check();

    QString m_path;
    Stamp m_seen;
    QFileSystemWatcher m_folder;
    QTimer m_settle;
};

} // namespace vandrel::EventStore
