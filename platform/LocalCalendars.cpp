#include "platform/LocalCalendars.h"

#include "platform/ICalendarReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

namespace platform {

Q_LOGGING_CATEGORY(lcLocalCalendars, "platform.localcalendars")

namespace {

constexpr qint64 maxMetadataBytes = 4096;

// A canonical folder and the test that keeps every read inside it.
class Confinement
{
public:
    explicit Confinement(const QString &root) : m_root(QFileInfo(root).canonicalFilePath()) {}

    bool isValid() const { return !m_root.isEmpty(); }

    // Entries that are not links stay where their folder is; a link counts
    // only when it resolves to a place inside the root.
    bool admits(const QFileInfo &entry) const
    {
        if (!entry.isSymLink())
            return true;
        return contains(entry.canonicalFilePath());
    }

    bool contains(const QString &canonical) const
    {
        if (canonical.isEmpty())
            return false;
        if (m_root == QLatin1String("/"))
            return true;
        return canonical == m_root || canonical.startsWith(m_root + QLatin1Char('/'));
    }

private:
    QString m_root;
};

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
        << "Calendar file" << file.absoluteFilePath() << "skipped:" << problem;
}

QList<QFileInfo> subfolders(const QString &path, const Confinement &confinement)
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
                                    const Confinement &confinement)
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
                         const Confinement &confinement)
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

void readCalendar(const LocalCalendar &calendar, const Confinement &confinement,
                  ICalendarReader &reader, QList<LocalEvent> &events)
{
    if (!confinement.contains(QFileInfo(calendar.path).canonicalFilePath()))
        return;
    const QFileInfoList files =
        QDir(calendar.path).entryInfoList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    for (const QFileInfo &info : files) {
        if (!confinement.admits(info))
            continue;
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            reportOnce(info, file.errorString());
            continue;
        }
        const std::optional<QString> problem = reader.addFile(file.readAll(), info.completeBaseName());
        if (problem)
            reportOnce(info, *problem);
    }
    const QList<ICalendarInstance> instances = reader.takeInstances();
    events.reserve(events.size() + instances.size());
    for (const ICalendarInstance &i : instances) {
        events.append({i.uid, i.title, i.location, i.notes, i.start, i.end, i.isAllDay, i.isFree,
                       calendar});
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
    const Confinement confinement(m_root);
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
    const Confinement confinement(m_root);
    if (!confinement.isValid() || calendars.isEmpty())
        return {};
    ICalendarReader reader(from, to);
    QList<LocalEvent> events;
    for (const LocalCalendar &calendar : calendars)
        readCalendar(calendar, confinement, reader, events);
    return events;
}

} // namespace platform
