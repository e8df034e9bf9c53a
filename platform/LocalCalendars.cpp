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

struct IcsEntry {
    QByteArray name;
    bool isLink = false;
};

// readdir gives each entry's type without a stat call per file, which
// matters for calendars of thousands of files.
QList<IcsEntry> icsEntries(DIR *dir)
{
    QList<IcsEntry> entries;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || !name.endsWith(".ics"))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info;
            if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISREG(info.st_mode) ? DT_REG : S_ISLNK(info.st_mode) ? DT_LNK : DT_UNKNOWN;
        }
        if (type == DT_REG || type == DT_LNK)
            entries.append({name, type == DT_LNK});
    }
    std::sort(entries.begin(), entries.end(),
              [](const IcsEntry &a, const IcsEntry &b) { return a.name < b.name; });
    return entries;
}

// The whole content of a regular file, or why it could not be read.
std::variant<QByteArray, QString> readAll(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return QStringLiteral("skipped, ") + QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("skipped, not a regular file");
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char buffer[16384];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return bytes;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return QStringLiteral("skipped, ") + QString::fromLocal8Bit(std::strerror(errno));
        }
        bytes.append(buffer, got);
    }
}

// Opens an entry without following a link that could have appeared since
// the listing; a link is opened by its resolved path once that is known to
// lie inside the root. Non-blocking, so that a FIFO met there (or swapped in
// since the listing) cannot hold the caller in open(); readAll refuses it.
int openEntry(int dirFd, const QString &folder, const IcsEntry &entry,
              const RootConfinement &confinement)
{
    if (!entry.isLink)
        return ::openat(dirFd, entry.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const QFileInfo link(folder + QLatin1Char('/') + QFile::decodeName(entry.name));
    if (!confinement.admits(link)) {
        errno = 0;
        return -1;
    }
    return ::open(QFile::encodeName(link.canonicalFilePath()).constData(),
                  O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

void readCalendar(const LocalCalendar &calendar, const RootConfinement &confinement,
                  ICalendarReader &reader, QList<LocalEvent> &events)
{
    if (!confinement.contains(QFileInfo(calendar.path).canonicalFilePath()))
        return;
    DIR *dir = ::opendir(QFile::encodeName(calendar.path).constData());
    if (!dir)
        return;
    for (const IcsEntry &entry : icsEntries(dir)) {
        const int fd = openEntry(::dirfd(dir), calendar.path, entry, confinement);
        if (fd < 0) {
            // errno 0: a link out of the root, never read and not worth a line.
            if (errno != 0) {
                reportOnce(QFileInfo(calendar.path + QLatin1Char('/') + QFile::decodeName(entry.name)),
                           QStringLiteral("skipped, ") + QString::fromLocal8Bit(std::strerror(errno)));
            }
            continue;
        }
        std::variant<QByteArray, QString> content = readAll(fd);
        ::close(fd);
        const QString path = calendar.path + QLatin1Char('/') + QFile::decodeName(entry.name);
        if (const QString *problem = std::get_if<QString>(&content)) {
            reportOnce(QFileInfo(path), *problem);
            continue;
        }
        const std::optional<QString> problem =
            reader.addFile(std::move(std::get<QByteArray>(content)),
                           QFileInfo(QFile::decodeName(entry.name)).completeBaseName());
        if (problem)
            reportOnce(QFileInfo(path), *problem);
    }
    ::closedir(dir);
    QList<ICalendarInstance> instances = reader.takeInstances();
    events.reserve(events.size() + instances.size());
    for (ICalendarInstance &i : instances) {
        events.append({std::move(i.uid), std::move(i.title), std::move(i.location),
                       std::move(i.notes), i.start, i.end, i.isAllDay, i.isFree, calendar});
    }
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
    ICalendarReader reader(from, to);
    QList<LocalEvent> events;
    for (const LocalCalendar &calendar : calendars)
        readCalendar(calendar, confinement, reader, events);
    return events;
}

} // namespace platform
