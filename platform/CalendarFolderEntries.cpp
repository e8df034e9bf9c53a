/*
 * Lists the .ics files of a calendar folder with readdir, turning each name into an IcsEntry
 * through entryAt, which stats without following links and resolves a link only when the root
 * confinement admits it. Listings stay sorted by raw name, and when links are present, entries
 * sharing an identity are cut to the first. updatedEntries redoes only the changed names of an
 * earlier listing against a directory descriptor, inserting each at its sorted place. keyOf builds
 * from a stat result the FileKey both paths use.
 */
#include "platform/CalendarFolderEntries.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform::vdir {

namespace {

// Names starting with a dot are left out; the length check keeps the suffix compare inside the
// name.
bool isIcsName(const char *name, size_t length)
{
    return name[0] != '.' && length >= 4 && std::strcmp(name + length - 4, ".ics") == 0;
}

// The entry `name` of a calendar folder, when it is a regular file or a
// link that resolves inside the root.
// Without `needKey`, a regular file the folder listing vouches for is not
// asked for its key: it is about to be read, which tells it.
std::optional<IcsEntry> entryAt(int dirFd, const QString &folder, const QString &ownPrefix,
                                const QByteArray &name, unsigned char type, bool needKey,
                                const RootConfinement &confinement)
{
    IcsEntry ics;
    ics.rawName = name;
    ics.folder = folder;
    // The folder listing's type spares a stat here, but only when no key is asked for.
    if (type == DT_REG && !needKey) {
        ics.identity = QFile::decodeName(name);
        return ics;
    }
    struct stat info;
    // AT_SYMLINK_NOFOLLOW makes a link report itself, so every link goes through the confinement
    // check below.
    if (::fstatat(dirFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    if (S_ISLNK(info.st_mode)) {
        const QFileInfo link(ics.path());
        // A link out of the root is never read and not worth a line.
        if (!confinement.admits(link))
            return std::nullopt;
        ics.target = link.canonicalFilePath();
        if (::stat(QFile::encodeName(ics.target).constData(), &info) != 0)
            return std::nullopt;
        // A link resolving directly inside this folder (under ownPrefix, with no further slash) is
        // known by its target's file name, so it shares the identity of that sibling file;
        // elsewhere, its full resolved path. With ownPrefix /cal/work/, the target /cal/work/a.ics
        // gives identity a.ics.
        const QStringView tail = QStringView(ics.target).mid(ownPrefix.size());
        const bool inOwnFolder = ics.target.startsWith(ownPrefix) && !tail.contains(QLatin1Char('/'));
        ics.identity = inOwnFolder ? tail.toString() : ics.target;
    } else if (S_ISREG(info.st_mode)) {
        ics.identity = QFile::decodeName(name);
    } else {
        return std::nullopt;
    }
    ics.key = keyOf(info);
    return ics;
}

bool byName(const IcsEntry &a, const IcsEntry &b)
{
    return a.rawName < b.rawName;
}

// A file reached by several names is read once, under its first.
void dropRepeatedFiles(QList<IcsEntry> &entries)
{
    // Without links, identities are file names, which are already distinct in one folder, so the
    // pass is skipped.
    if (std::none_of(entries.begin(), entries.end(), [](const IcsEntry &e) { return e.isLink(); }))
        return;
    QSet<QString> seen;
    entries.removeIf([&seen](const IcsEntry &entry) {
        if (seen.contains(entry.identity))
            return true;
        seen.insert(entry.identity);
        return false;
    });
}

void putInOrder(QList<IcsEntry> &entries)
{
    std::sort(entries.begin(), entries.end(), byName);
    dropRepeatedFiles(entries);
}

} // namespace

FileKey keyOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino, info.st_size,
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

QList<IcsEntry> icsEntries(const QString &folder, const QString &canonicalFolder, bool needKeys,
                           const RootConfinement &confinement)
{
    QList<IcsEntry> entries;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    const QString ownPrefix = canonicalFolder + QLatin1Char('/');
    while (const dirent *entry = ::readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        if (!isIcsName(entry->d_name, length))
            continue;
        if (std::optional<IcsEntry> ics = entryAt(::dirfd(dir), folder, ownPrefix,
                                                  QByteArray(entry->d_name, qsizetype(length)),
                                                  entry->d_type, needKeys, confinement))
            entries.append(std::move(*ics));
    }
    ::closedir(dir);
    putInOrder(entries);
    return entries;
}

QList<IcsEntry> updatedEntries(QList<IcsEntry> entries, const QString &folder, const QString &canonicalFolder,
                               const QSet<QByteArray> &names, const RootConfinement &confinement)
{
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return {};
    // Every changed name is dropped first; those still present come back from the stat below, each
    // at its sorted place.
    entries.removeIf([&names](const IcsEntry &e) { return names.contains(e.rawName); });
    const QString ownPrefix = canonicalFolder + QLatin1Char('/');
    for (const QByteArray &name : names) {
        if (!isIcsName(name.constData(), size_t(name.size())))
            continue;
        // DT_UNKNOWN forces the stat, since no listing vouches for the type.
        if (std::optional<IcsEntry> ics = entryAt(dirFd, folder, ownPrefix, name, DT_UNKNOWN, true, confinement))
            entries.insert(std::lower_bound(entries.begin(), entries.end(), *ics, byName), std::move(*ics));
    }
    ::close(dirFd);
    dropRepeatedFiles(entries);
    return entries;
}

} // namespace platform::vdir
