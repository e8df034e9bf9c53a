#pragma once

#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>

#include <memory>

namespace platform {

class FolderNotices;

// Tells when anything under a calendar root changes: a calendar or account
// folder added or removed, an .ics file added, removed, renamed or written
// in place. A burst of changes gives one signal, once the folders that came
// with it are watched; they are looked for away from the watcher's thread.
// While some folder cannot be watched (the kernel's limit reached), it
// tells every minute instead.
class LocalCalendarWatcher : public QObject
{
    Q_OBJECT

public:
    explicit LocalCalendarWatcher(QString root, QObject *parent = nullptr);
    ~LocalCalendarWatcher() override;

    // The one watcher of `root` on this thread, made at the first ask and
    // kept while anyone holds it: the windows, the tray and Settings share it.
    static std::shared_ptr<LocalCalendarWatcher> shared(const QString &root);

Q_SIGNALS:
    void changed();

private:
    void watchFolders(const QSet<QString> &wanted);
    void readNotices();
    void settle();
    void scanned();

    QString m_root;
    std::unique_ptr<FolderNotices> m_notices;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<QString, int> m_watches; // by folder
    QTimer m_settle;
    QTimer m_unwatched;
    QFutureWatcher<QSet<QString>> m_scan;
    bool m_scanAgain = false; // a burst came while the folders were looked for
};

} // namespace platform
