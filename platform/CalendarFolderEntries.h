#pragma once

// Internal to the local calendars: the .ics files of a calendar folder as
// listed, and what tells one version of a file from another.

#include "platform/RootConfinement.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>

#include <sys/stat.h>

namespace platform::vdir {

// What tells one version of a file from another: a file replaced within
// the same second by one of the same size still has another inode or ctime.
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modified = 0;
    qint64 changed = 0;

    friend bool operator==(const FileKey &, const FileKey &) = default;
};

FileKey keyOf(const struct stat &info);

// One .ics file of a calendar as listed: a regular file, or a link that
// resolves inside the root.
struct IcsEntry {
    QByteArray rawName;
    QString folder;
    QString identity; // its name, or for a link to elsewhere the resolved path
    QString target;   // a link's resolved path
    FileKey key;

    bool isLink() const { return !target.isEmpty(); }
    QString path() const { return folder + QLatin1Char('/') + QFile::decodeName(rawName); }
};

// The .ics files of a folder, by name; a file reached by several names once,
// under its first. Without `needKeys`, regular files are listed without their
// keys: they are about to be read, which tells them.
QList<IcsEntry> icsEntries(const QString &folder, const QString &canonicalFolder, bool needKeys,
                           const RootConfinement &confinement);
// The listing of a folder updated for the names that changed in it.
QList<IcsEntry> updatedEntries(QList<IcsEntry> entries, const QString &folder, const QString &canonicalFolder,
                               const QSet<QByteArray> &names, const RootConfinement &confinement);

} // namespace platform::vdir
