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
    QString path;     // as listed, for the log
    QString resolved; // the file it is, once per calendar
    QString fallbackUid;
    bool isLink = false;
    FileKey key;
};

// readdir gives each entry's type without a stat call per link-free folder
// on most file systems; the stat that tells changes is one call per file.
QList<IcsEntry> icsEntries(const QString &folder, const QString &canonicalFolder,
                           const RootConfinement &confinement)
{
    QList<IcsEntry> entries;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || !name.endsWith(".ics"))
            continue;
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString decoded = QFile::decodeName(name);
        IcsEntry ics;
        ics.path = folder + QLatin1Char('/') + decoded;
        ics.fallbackUid = QFileInfo(decoded).completeBaseName();
        if (S_ISLNK(info.st_mode)) {
            const QFileInfo link(ics.path);
            // A link out of the root is never read and not worth a line.
            if (!confinement.admits(link))
                continue;
            ics.isLink = true;
            ics.resolved = link.canonicalFilePath();
            if (::stat(QFile::encodeName(ics.resolved).constData(), &info) != 0)
                continue;
        } else if (S_ISREG(info.st_mode)) {
            ics.resolved = canonicalFolder + QLatin1Char('/') + decoded;
        } else {
            continue;
        }
        ics.key = keyOf(info);
        entries.append(ics);
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const IcsEntry &a, const IcsEntry &b) { return a.path < b.path; });
    // A file reached by several names is read once, under its first name.
    QSet<QString> seen;
    entries.removeIf([&seen](const IcsEntry &entry) {
        if (seen.contains(entry.resolved))
            return true;
        seen.insert(entry.resolved);
        return false;
    });
    return entries;
}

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
    IcsEntry entry;
    FileKey key;
    ICalendarFile parsed;
};

// Opens an entry without following a link that could have appeared since
// the listing; a link is opened by its resolved path, known to lie inside
// the root. Non-blocking, so that a FIFO met there (or swapped in since the
// listing) cannot hold the reader in open(); readAll refuses it.
void parse(ParseJob &job, const ICalendarReader &reader)
{
    job.key = job.entry.key;
    const QByteArray path = QFile::encodeName(job.entry.isLink ? job.entry.resolved : job.entry.path);
    const int fd = ::open(path.constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | (job.entry.isLink ? 0 : O_NOFOLLOW));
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
    job.parsed = reader.read(std::get<QByteArray>(content), job.entry.fallbackUid);
}

struct ParsedFile {
    FileKey key;
    ICalendarFile parsed;
};

// What the last read of one calendar folder found.
struct CalendarMemo {
    QList<std::pair<QString, FileKey>> files;
    QHash<QString, ParsedFile> parsed; // by resolved path
    QList<ICalendarInstance> instances;
};

// Everything kept between reads, for one window and one local zone.
struct ReadState {
    QDateTime from;
    QDateTime to;
    QByteArray localZone;
    std::unique_ptr<ICalendarReader> reader;
    QHash<QString, CalendarMemo> calendars; // by canonical folder path
};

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
    };
    QList<Listed> listed;
    QList<ParseJob> jobs;
    for (const LocalCalendar &calendar : calendars) {
        Listed &one = listed.emplace_back();
        const QString folder = QFileInfo(calendar.path).canonicalFilePath();
        if (!confinement.contains(folder))
            continue;
        one.folder = folder;
        one.entries = icsEntries(calendar.path, folder, confinement);
        const CalendarMemo &memo = state.calendars[folder];
        one.changed = memo.files.size() != one.entries.size();
        for (qsizetype i = 0; i < one.entries.size(); ++i) {
            const IcsEntry &entry = one.entries[i];
            if (!one.changed && (memo.files[i].first != entry.resolved || !(memo.files[i].second == entry.key)))
                one.changed = true;
            const auto kept = memo.parsed.constFind(entry.resolved);
            if (kept == memo.parsed.constEnd() || !(kept->key == entry.key))
                jobs.append({entry, {}, {}});
        }
    }

    const ICalendarReader &reader = *state.reader;
    QtConcurrent::blockingMap(jobs, [&reader](ParseJob &job) { parse(job, reader); });

    QHash<QString, const ParseJob *> done;
    for (const ParseJob &job : std::as_const(jobs)) {
        if (job.parsed.problem)
            reportOnce(QFileInfo(job.entry.path), *job.parsed.problem);
        done.insert(job.entry.resolved, &job);
    }

    QList<LocalEvent> events;
    for (qsizetype c = 0; c < calendars.size(); ++c) {
        const Listed &one = listed[c];
        if (one.folder.isEmpty())
            continue;
        CalendarMemo &memo = state.calendars[one.folder];
        if (one.changed) {
            CalendarMemo fresh;
            QList<ICalendarFile> files;
            for (const IcsEntry &entry : one.entries) {
                ParsedFile file;
                if (const ParseJob *job = done.value(entry.resolved))
                    file = {job->key, job->parsed};
                else
                    file = memo.parsed.value(entry.resolved);
                fresh.files.append({entry.resolved, file.key});
                fresh.parsed.insert(entry.resolved, file);
                files.append(file.parsed);
            }
            fresh.instances = reader.combine(files);
            memo = std::move(fresh);
        }
        const LocalCalendar &calendar = calendars[c];
        events.reserve(events.size() + memo.instances.size());
        for (const ICalendarInstance &i : std::as_const(memo.instances))
            events.append({i.uid, i.title, i.location, i.notes, i.start, i.end, i.isAllDay, i.isFree, calendar});
    }
    return events;
}

void LocalCalendarFolder::forgetParsedFiles()
{
    QMutexLocker lock(&stateMutex);
    readState = ReadState();
}

} // namespace platform
