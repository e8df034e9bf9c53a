#pragma once

// Internal to the local calendars: the kernel's notices of what changed in
// the calendar folders.

#include "platform/FolderNotices.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace platform::vdir {

// What changed in the calendar folders since they were last listed, from
// the kernel's change notices: the names of the entries, or everything when
// the notices were lost. A folder that cannot be watched has always changed.
class FolderChanges
{
public:
    struct Change {
        bool everything = false;
        QSet<QByteArray> names;
    };

    FolderChanges();
    ~FolderChanges();
    FolderChanges(const FolderChanges &) = delete;
    FolderChanges &operator=(const FolderChanges &) = delete;

    // What changed in `folder` since the last call for it; everything at
    // the first, when it starts to be watched.
    Change take(const QString &folder);

private:
    void collect();

    FolderNotices m_notices;
    QHash<QString, int> m_watches;
    QHash<int, QString> m_folders;
    QHash<QString, Change> m_changes;
};

} // namespace platform::vdir
