#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace platform {

// Tells when anything under a calendar root changes: a calendar or account
// folder added or removed, an .ics file added, removed or replaced by a
// rename (how vdir writers save). A burst of changes gives one signal.
class LocalCalendarWatcher : public QObject
{
    Q_OBJECT

public:
    explicit LocalCalendarWatcher(QString root, QObject *parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    void watchFolders();
    void noteChange();
    void settle();

    QString m_root;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
};

} // namespace platform
