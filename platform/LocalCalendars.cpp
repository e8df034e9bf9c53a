#include "platform/LocalCalendars.h"

#include "platform/ICalendarReader.h"
#include "platform/RootConfinement.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <variant>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

Q_LOGGING_CATEGORY(lcLocalCalendars, "platform.localcalendars")

namespace {

constexpr qint64 maxMetadataBytes = 4096;

// Names each bad file once per version of it, however often it is read.
void reportOnce(const QFileInfo &file, const QString &problem)
{
    static QMutex mutex;
    static QSet<QString> reported;
    const QString key = file.absoluteFilePath() + QLatin1Char('\n')
        + QString::number(file.lastModified().toMSecsSinceEpoch()) + QLatin1Char('\n') + problem;
    {
        QMutexLocker lock(&mutex);
        if (reported.contains(key))
            return;
        reported.insert(key);
    }
    qCWarning(lcLocalCalendars).noquote()
        << "Calendar file" << file.absoluteFilePath() + QLatin1Char(':') << problem;
}

QList<QFileInfo> subfolders(const QString &path, const RootConfinement &confinement)
{
    QList<QFileInfo> folders;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (confinement.admits(entry))
            folders.append(entry);
    }
    return folders;
}

std::optional<QString> readMetadata(const QString &folder, const QString &name,
                                    const RootConfinement &confinement)
{
    const QFileInfo info(folder + QLatin1Char('/') + name);
    if (!info.isFile() || !confinement.admits(info))
        return std::nullopt;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.read(maxMetadataBytes)).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool hasIcsFile(const QString &folder)
{
    QDirIterator it(folder, {QStringLiteral("*.ics")}, QDir::Files);
    return it.hasNext();
}

bool isCalendarFolder(const QString &folder)
{
    return QFileInfo::exists(folder + QLatin1String("/displayname"))
        || QFileInfo::exists(folder + QLatin1String("/color")) || hasIcsFile(folder);
}

LocalCalendar calendarAt(const QFileInfo &folder, const QString &id, const QString &account,
                         const RootConfinement &confinement)
{
    const QString path = folder.absoluteFilePath();
    LocalCalendar calendar;
    calendar.id = id;
    calendar.title = readMetadata(path, QStringLiteral("displayname"), confinement)
                         .value_or(folder.fileName());
    calendar.account = account;
    calendar.colour = readMetadata(path, QStringLiteral("color"), confinement);
    calendar.path = path;
    return calendar;
}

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

FileKey keyOf(const struct stat &info)
{
    return {info.st_dev, info.st_ino, info.st_size,
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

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
    if (type == DT_REG && !needKey) {
        ics.identity = QFile::decodeName(name);
        return ics;
    }
    struct stat info;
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

// The listing of a folder updated for the names that changed in it.
QList<IcsEntry> updatedEntries(QList<IcsEntry> entries, const QString &folder, const QString &canonicalFolder,
                               const QSet<QByteArray> &names, const RootConfinement &confinement)
{
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return {};
    entries.removeIf([&names](const IcsEntry &e) { return names.contains(e.rawName); });
    const QString ownPrefix = canonicalFolder + QLatin1Char('/');
    for (const QByteArray &name : names) {
        if (!isIcsName(name.constData(), size_t(name.size())))
            continue;
        if (std::optional<IcsEntry> ics = entryAt(dirFd, folder, ownPrefix, name, DT_UNKNOWN, true, confinement))
            entries.insert(std::lower_bound(entries.begin(), entries.end(), *ics, byName), std::move(*ics));
    }
    ::close(dirFd);
    dropRepeatedFiles(entries);
    return entries;
}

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

    FolderChanges() : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~FolderChanges()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderChanges(const FolderChanges &) = delete;
    FolderChanges &operator=(const FolderChanges &) = delete;

    // What changed in `folder` since the last call for it; everything at
    // the first, when it starts to be watched.
    Change take(const QString &folder)
    {
        collect();
        if (m_fd < 0)
            return {true, {}};
        if (!m_watches.contains(folder)) {
            const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                               IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE
                                                   | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
                                                   | IN_MOVE_SELF | IN_ONLYDIR);
            if (wd < 0)
                return {true, {}};
            m_watches.insert(folder, wd);
            m_folders.insert(wd, folder);
            m_changes.remove(folder);
            return {true, {}};
        }
        return m_changes.take(folder);
    }

private:
    void collect()
    {
        if (m_fd < 0)
            return;
        alignas(inotify_event) char buffer[16384];
        while (true) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    for (const QString &folder : m_folders)
                        m_changes[folder].everything = true;
                    continue;
                }
                const QString folder = m_folders.value(event->wd);
                if (folder.isEmpty())
                    continue;
                Change &change = m_changes[folder];
                if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                    // The folder itself went: watch it afresh when it is read again.
                    m_folders.remove(event->wd);
                    m_watches.remove(folder);
                    change.everything = true;
                } else if (event->len > 0) {
                    change.names.insert(QByteArray(event->name));
                } else {
                    change.everything = true;
                }
            }
        }
    }

    int m_fd;
    QHash<QString, int> m_watches;
    QHash<int, QString> m_folders;
    QHash<QString, Change> m_changes;
};

// The whole content of a regular file of at most `limit` bytes, or why it
// could not be read.
std::variant<QByteArray, QString> readAll(int fd, struct stat *info)
{
    if (::fstat(fd, info) != 0)
        return QStringLiteral("skipped, ") + QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(info->st_mode))
        return QStringLiteral("skipped, not a regular file");
    const QString tooLarge = QStringLiteral("skipped, larger than %1 MiB")
                                 .arg(LocalCalendarFolder::maxFileBytes / (1024 * 1024));
    if (info->st_size > LocalCalendarFolder::maxFileBytes)
        return tooLarge;
    QByteArray bytes;
    bytes.reserve(qsizetype(info->st_size));
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return bytes;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return QStringLiteral("skipped, ") + QString::fromLocal8Bit(std::strerror(errno));
        }
        if (bytes.size() + got > LocalCalendarFolder::maxFileBytes)
            return tooLarge;
        bytes.append(buffer, got);
    }
}

// One file to parse, and what came of it.
struct ParseJob {
    int folderFd = -1;
    IcsEntry entry;
    FileKey key;
    ICalendarFile parsed;
    QStringList uids;
    qsizetype index = 0; // in its calendar's listing
};

// Opens an entry without following a link that could have appeared since
// the listing; a link is opened by its resolved path, known to lie inside
// the root. Non-blocking, so that a FIFO met there (or swapped in since the
// listing) cannot hold the reader in open(); readAll refuses it.
void parse(ParseJob &job, const ICalendarReader &reader)
{
    job.key = job.entry.key;
    const int fd = job.entry.isLink()
        ? ::open(QFile::encodeName(job.entry.target).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
        : ::openat(job.folderFd, job.entry.rawName.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        job.parsed.problem = QStringLiteral("skipped, ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    struct stat info;
    std::variant<QByteArray, QString> content = readAll(fd, &info);
    ::close(fd);
    if (const QString *problem = std::get_if<QString>(&content)) {
        job.parsed.problem = *problem;
        return;
    }
    job.key = keyOf(info);
    const QString fallbackUid = QFileInfo(QFile::decodeName(job.entry.rawName)).completeBaseName();
    job.parsed = reader.read(std::get<QByteArray>(content), fallbackUid);
    job.uids = ICalendarReader::uids(job.parsed);
}

struct ParsedFile {
    FileKey key;
    ICalendarFile parsed;
    QStringList uids;
};

// What the last read of one calendar folder found. Events of one UID may
// span files, so what the files add is kept by UID: a changed file costs
// the UIDs it held and holds, not the whole calendar.
struct CalendarMemo {
    bool listed = false;
    QList<IcsEntry> entries; // a folder with links in it is listed again at every read
    bool hasLinks = false;
    struct File {
        QString identity;
        FileKey key;
        QStringList uids;
    };
    QList<File> files;                         // in listing order
    QHash<QString, ParsedFile> parsed;         // by identity
    QList<QList<ICalendarInstance>> instances; // of each UID, in the order the UIDs first appear
    QHash<QString, qsizetype> positions;       // of each UID in instances, plus one
    qsizetype count = 0;                       // of all instances
};

// Combines again the events of the touched UIDs that the files still hold.
void combineTouched(CalendarMemo &memo, const QSet<QString> &touched, const ICalendarReader &reader)
{
    if (touched.isEmpty())
        return;
    QList<ICalendarFile> holding;
    for (const CalendarMemo::File &file : std::as_const(memo.files)) {
        if (std::any_of(file.uids.begin(), file.uids.end(), [&](const QString &uid) { return touched.contains(uid); }))
            holding.append(memo.parsed.value(file.identity).parsed);
    }
    const QHash<QString, QList<ICalendarInstance>> combined = reader.combine(touched, holding);
    for (const QString &uid : touched) {
        const qsizetype position = memo.positions.value(uid);
        if (position == 0)
            continue;
        QList<ICalendarInstance> &instances = memo.instances[position - 1];
        memo.count -= instances.size();
        instances = combined.value(uid);
        memo.count += instances.size();
    }
}

// Brings a calendar's memo up to its new listing: takes in the files just
// parsed, forgets the files gone, and combines again the UIDs they touched.
void update(CalendarMemo &memo, QList<IcsEntry> &entries, const QList<const ParseJob *> &jobs,
            const ICalendarReader &reader)
{
    bool sameOrder = memo.files.size() == entries.size();
    for (qsizetype i = 0; sameOrder && i < entries.size(); ++i)
        sameOrder = memo.files[i].identity == entries[i].identity;

    QSet<QString> touched;
    const auto touch = [&touched](const QStringList &uids) {
        for (const QString &uid : uids)
            touched.insert(uid);
    };
    for (const ParseJob *job : jobs) {
        const auto old = memo.parsed.constFind(job->entry.identity);
        if (old == memo.parsed.constEnd()) {
            sameOrder = false;
        } else {
            sameOrder = sameOrder && old->uids == job->uids;
            touch(old->uids);
        }
        touch(job->uids);
        memo.parsed.insert(job->entry.identity, {job->key, job->parsed, job->uids});
        entries[job->index].key = job->key; // what the read found, when the listing did not ask
    }

    if (sameOrder) {
        // The same files holding the same UIDs: only the contents changed.
        for (const ParseJob *job : jobs)
            memo.files[job->index].key = job->key;
        combineTouched(memo, touched, reader);
        return;
    }

    // Identities are unique in a listing: more kept than listed means some went.
    if (memo.parsed.size() > entries.size()) {
        QSet<QString> listed;
        listed.reserve(entries.size());
        for (const IcsEntry &entry : std::as_const(entries))
            listed.insert(entry.identity);
        memo.parsed.removeIf([&](const auto &kept) {
            if (listed.contains(kept.key()))
                return false;
            touch(kept.value().uids);
            return true;
        });
    }
    CalendarMemo fresh;
    fresh.files.reserve(entries.size());
    fresh.instances.reserve(memo.instances.size());
    fresh.positions.reserve(memo.positions.size());
    for (const IcsEntry &entry : std::as_const(entries)) {
        const auto kept = memo.parsed.constFind(entry.identity);
        if (kept == memo.parsed.constEnd())
            continue;
        fresh.files.append({entry.identity, entry.key, kept->uids});
        for (const QString &uid : kept->uids) {
            qsizetype &position = fresh.positions[uid];
            if (position > 0)
                continue;
            fresh.instances.emplaceBack();
            position = fresh.instances.size();
            // An untouched UID has the same events in the same files as before.
            const qsizetype before = memo.positions.value(uid);
            if (before > 0 && !touched.contains(uid)) {
                fresh.instances.last() = memo.instances[before - 1];
                fresh.count += fresh.instances.last().size();
            }
        }
    }
    fresh.parsed = std::move(memo.parsed);
    memo = std::move(fresh);
    combineTouched(memo, touched, reader);
}

// Everything kept between reads, for one window and one local zone.
struct ReadState {
    QDateTime from;
    QDateTime to;
    QByteArray localZone;
    std::unique_ptr<ICalendarReader> reader;
    QHash<QString, CalendarMemo> calendars; // by canonical folder path
};

FolderChanges &folderChanges()
{
    static FolderChanges changes;
    return changes;
}

QMutex stateMutex;
ReadState readState;

ReadState &stateFor(const QDateTime &from, const QDateTime &to)
{
    const QByteArray localZone = QTimeZone::systemTimeZoneId();
    if (!readState.reader || readState.from != from || readState.to != to || readState.localZone != localZone) {
        readState.calendars.clear();
        readState.from = from;
        readState.to = to;
        readState.localZone = localZone;
        readState.reader = std::make_unique<ICalendarReader>(from, to);
    }
    return readState;
}

} // namespace

QString defaultLocalCalendarRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QLatin1String("/calendars");
}

LocalCalendarFolder::LocalCalendarFolder(QString root) : m_root(std::move(root)) {}

QList<LocalCalendar> LocalCalendarFolder::calendars() const
{
    const RootConfinement confinement(m_root);
    if (!confinement.isValid())
        return {};
    QList<LocalCalendar> calendars;
    for (const QFileInfo &first : subfolders(m_root, confinement)) {
        const QString firstPath = first.absoluteFilePath();
        if (isCalendarFolder(firstPath))
            calendars.append(calendarAt(first, first.fileName(), QString(), confinement));
        for (const QFileInfo &second : subfolders(firstPath, confinement)) {
            if (isCalendarFolder(second.absoluteFilePath())) {
                const QString id = first.fileName() + QLatin1Char('/') + second.fileName();
                calendars.append(calendarAt(second, id, first.fileName(), confinement));
            }
        }
    }
    std::stable_sort(calendars.begin(), calendars.end(),
                     [](const LocalCalendar &a, const LocalCalendar &b) { return a.id < b.id; });
    return calendars;
}

QList<LocalEvent> LocalCalendarFolder::events(const QList<LocalCalendar> &calendars,
                                              const QDateTime &from, const QDateTime &to) const
{
    const RootConfinement confinement(m_root);
    if (!confinement.isValid() || calendars.isEmpty())
        return {};
    QMutexLocker lock(&stateMutex);
    ReadState &state = stateFor(from.toUTC(), to.toUTC());

    // List every calendar and find the files that are new or changed.
    struct Listed {
        QString folder; // canonical; empty when the calendar is not read
        QList<IcsEntry> entries;
        bool changed = false;
        int fd = -1; // the folder, while its files are read
    };
    QList<Listed> listed;
    QList<ParseJob> jobs;
    for (const LocalCalendar &calendar : calendars) {
        Listed &one = listed.emplace_back();
        const QString folder = QFileInfo(calendar.path).canonicalFilePath();
        if (!confinement.contains(folder))
            continue;
        one.folder = folder;
        CalendarMemo &memo = state.calendars[folder];
        const FolderChanges::Change change = folderChanges().take(folder);
        if (change.everything || memo.hasLinks || !memo.listed)
            one.entries = icsEntries(calendar.path, folder, memo.listed, confinement);
        else if (!change.names.isEmpty())
            one.entries = updatedEntries(std::move(memo.entries), calendar.path, folder, change.names, confinement);
        else
            one.entries = memo.entries;
        one.changed = memo.files.size() != one.entries.size();
        for (qsizetype i = 0; i < one.entries.size(); ++i) {
            const IcsEntry &entry = one.entries[i];
            if (!one.changed && (memo.files[i].identity != entry.identity || !(memo.files[i].key == entry.key)))
                one.changed = true;
            const auto kept = memo.parsed.constFind(entry.identity);
            if (kept == memo.parsed.constEnd() || !(kept->key == entry.key)) {
                if (one.fd < 0)
                    one.fd = ::open(QFile::encodeName(calendar.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                jobs.append({one.fd, entry, {}, {}, {}, i});
            }
        }
    }

    const ICalendarReader &reader = *state.reader;
    // One file, the usual change, is read here: waking the pool costs more.
    if (jobs.size() == 1)
        parse(jobs.first(), reader);
    else
        QtConcurrent::blockingMap(jobs, [&reader](ParseJob &job) { parse(job, reader); });
    for (const Listed &one : std::as_const(listed)) {
        if (one.fd >= 0)
            ::close(one.fd);
    }

    QHash<QString, QList<const ParseJob *>> done; // by folder
    for (const ParseJob &job : std::as_const(jobs)) {
        if (job.parsed.problem)
            reportOnce(QFileInfo(job.entry.path()), *job.parsed.problem);
        done[job.entry.folder].append(&job);
    }

    QList<LocalEvent> events;
    for (qsizetype c = 0; c < calendars.size(); ++c) {
        Listed &one = listed[c];
        if (one.folder.isEmpty())
            continue;
        CalendarMemo &memo = state.calendars[one.folder];
        QList<IcsEntry> entries = std::move(one.entries);
        if (one.changed)
            update(memo, entries, done.value(entries.isEmpty() ? QString() : entries.first().folder), reader);
        memo.listed = true;
        memo.hasLinks = std::any_of(entries.begin(), entries.end(), [](const IcsEntry &e) { return e.isLink(); });
        memo.entries = std::move(entries);
        const LocalCalendar &calendar = calendars[c];
        events.reserve(events.size() + memo.count);
        for (const QList<ICalendarInstance> &ofUid : std::as_const(memo.instances)) {
            for (const ICalendarInstance &i : ofUid)
                events.append({i.uid, i.title, i.location, i.notes, i.start, i.end, i.isAllDay, i.isFree, calendar});
        }
    }
    return events;
}

void LocalCalendarFolder::forgetParsedFiles()
{
    QMutexLocker lock(&stateMutex);
    readState = ReadState();
}

} // namespace platform
