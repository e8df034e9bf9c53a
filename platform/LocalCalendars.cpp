/*
 * Finds calendars in a folder tree and reads their events over a window. calendars() walks the
 * root and two levels below it, treating a folder as a calendar when it has a displayname or color
 * file or any .ics file; a calendar two levels down takes its parent's name as its account.
 * events() keeps one process-wide ReadState under stateMutex: a reader bound to the window and
 * local zone, and per calendar folder a CalendarMemo of its listing and parsed files. Each call
 * lists the folders, using FolderChanges to avoid full relisting, parses only files whose identity
 * or key changed, and rebuilds the events from the memos. A new window or zone, or
 * forgetParsedFiles, drops all of it.
 */
#include "platform/LocalCalendars.h"

#include "platform/CalendarFolderEntries.h"
#include "platform/CalendarMemo.h"
#include "platform/CalendarReads.h"
#include "platform/FolderChanges.h"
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

#include <fcntl.h>
#include <unistd.h>

namespace platform {

using namespace vdir;

Q_LOGGING_CATEGORY(lcLocalCalendars, "platform.localcalendars")

namespace {

// Metadata files are read only up to this many bytes; a longer displayname is cut there.
constexpr qint64 maxMetadataBytes = 4096;

// Names each bad file once per version of it, however often it is read.
void reportOnce(const QFileInfo &file, const QString &problem)
{
    static QMutex mutex;
    static QSet<QString> reported;
    // The key joins path, modification time and problem, so an edited file that still fails is
    // named again, and each distinct problem of one version is named once.
    const QString key = file.absoluteFilePath() + QLatin1Char('\n')
        + QString::number(file.lastModified().toMSecsSinceEpoch()) + QLatin1Char('\n') + problem;
    {
        QMutexLocker lock(&mutex);
        if (reported.contains(key))
            return;
        reported.insert(key);
    }
    // Logged after the mutex is released, so parse threads reporting at once wait only for the set
    // lookup.
    qCWarning(lcLocalCalendars).noquote()
        << "Calendar file" << file.absoluteFilePath() + QLatin1Char(':') << problem;
}

QList<QFileInfo> subfolders(const QString &path, const RootConfinement &confinement)
{
    QList<QFileInfo> folders;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Entries the confinement does not admit are left out, both as calendars and as account
        // folders to look inside.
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
    // Trimmed before the empty test, so a file of only whitespace counts as absent and the title
    // falls back to the folder's name.
    const QString text = QString::fromUtf8(file.read(maxMetadataBytes)).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool hasIcsFile(const QString &folder)
{
    QDirIterator it(folder, {QStringLiteral("*.ics")}, QDir::Files);
    // Only whether one match exists matters; hasNext answers that without listing the rest of the
    // folder.
    return it.hasNext();
}

bool isCalendarFolder(const QString &folder)
{
    // The || stops at the first hit, so the directory scan for .ics files runs only when neither
    // metadata file exists.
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

// Needs stateMutex held. The window is compared in UTC and the zone by id; any difference replaces
// the reader and drops every memo, since parsed instances depend on both.
ReadState &stateFor(const QDateTime &from, const QDateTime &to, const QTimeZone &local)
{
    const QByteArray localZone = local.id();
    if (!readState.reader || readState.from != from || readState.to != to || readState.localZone != localZone) {
        readState.calendars.clear();
        readState.from = from;
        readState.to = to;
        readState.localZone = localZone;
        readState.reader = std::make_unique<ICalendarReader>(from, to, local);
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
    // A root that cannot be confined gives no calendars rather than unchecked ones.
    if (!confinement.isValid())
        return {};
    QList<LocalCalendar> calendars;
    for (const QFileInfo &first : subfolders(m_root, confinement)) {
        const QString firstPath = first.absoluteFilePath();
        if (isCalendarFolder(firstPath))
            calendars.append(calendarAt(first, first.fileName(), QString(), confinement));
        for (const QFileInfo &second : subfolders(firstPath, confinement)) {
            if (isCalendarFolder(second.absoluteFilePath())) {
                // A nested calendar's id is account and folder joined by a slash, e.g. folder
                // "team" under "work" gives id "work/team" and account "work".
                const QString id = first.fileName() + QLatin1Char('/') + second.fileName();
                calendars.append(calendarAt(second, id, first.fileName(), confinement));
            }
        }
    }
    // Ids compare as strings, so "home", "work", "work/team" come out in that order whatever order
    // the folders were listed in.
    std::stable_sort(calendars.begin(), calendars.end(),
                     [](const LocalCalendar &a, const LocalCalendar &b) { return a.id < b.id; });
    return calendars;
}

QList<LocalEvent> LocalCalendarFolder::events(const QList<LocalCalendar> &calendars, const QDateTime &from,
                                              const QDateTime &to, const QTimeZone &local) const
{
    const RootConfinement confinement(m_root);
    if (!confinement.isValid() || calendars.isEmpty())
        return {};
    // Held for the whole read, parsing included: the reader and memos are shared, so concurrent
    // calls run one after another.
    QMutexLocker lock(&stateMutex);
    // Converted to UTC so that one window asked in different zones still reuses the same state.
    ReadState &state = stateFor(from.toUTC(), to.toUTC(), local);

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
        // An entry is added for every calendar, even one skipped below, so that listed[c] lines up
        // with calendars[c] in the loops after parsing.
        Listed &one = listed.emplace_back();
        const QString folder = QFileInfo(calendar.path).canonicalFilePath();
        // A calendar whose canonical path leaves the root keeps an empty folder and yields no
        // events.
        if (!confinement.contains(folder))
            continue;
        one.folder = folder;
        CalendarMemo &memo = state.calendars[folder];
        // take consumes the notices for this folder, so each is acted on once.
        const FolderChanges::Change change = folderChanges().take(folder);
        // A full listing when notices say everything changed, when the folder holds links (whose
        // targets can change without a notice here), or when it was never listed.
        if (change.everything || memo.hasLinks || !memo.listed)
            one.entries = icsEntries(calendar.path, folder, memo.listed, confinement);
        else if (!change.names.isEmpty())
            one.entries = updatedEntries(std::move(memo.entries), calendar.path, folder, change.names, confinement);
        else
            one.entries = memo.entries;
        // A different count means changed; with the same count, entries are compared position by
        // position on identity and key.
        one.changed = memo.files.size() != one.entries.size();
        for (qsizetype i = 0; i < one.entries.size(); ++i) {
            const IcsEntry &entry = one.entries[i];
            if (!one.changed && (memo.files[i].identity != entry.identity || !(memo.files[i].key == entry.key)))
                one.changed = true;
            const auto kept = memo.parsed.constFind(entry.identity);
            // Only a file with no parsed result under its current key becomes a job; every other
            // file reuses what the memo kept.
            if (kept == memo.parsed.constEnd() || !(kept->key == entry.key)) {
                if (one.fd < 0)
                    one.fd = ::open(QFile::encodeName(calendar.path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                // `i` is the entry's position in the listing, carried with the job.
                jobs.append({one.fd, entry, {}, {}, {}, i});
            }
        }
    }

    const ICalendarReader &reader = *state.reader;
    // One file, the usual change, is read here: waking the pool costs more.
    if (jobs.size() == 1)
        parse(jobs.first(), reader);
    else
        QtConcurrent::blockingMap(CalendarReads::pool(), jobs, [&reader](ParseJob &job) { parse(job, reader); });
    // Closed only after every job, in the pool as well, has finished.
    for (const Listed &one : std::as_const(listed)) {
        if (one.fd >= 0)
            ::close(one.fd);
    }
    // What an abandoned read parsed is cut short: it is neither kept nor named.
    if (CalendarReads::areAbandoned())
        return {};

    // Grouped by folder so that each calendar's update gets only its own results; the pointers
    // stay valid because `jobs` is not changed from here on.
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
        // Only a changed calendar is updated; its results are found through its first entry's
        // folder, and an empty calendar gets an empty list.
        if (one.changed)
            update(memo, entries, done.value(entries.isEmpty() ? QString() : entries.first().folder), reader);
        memo.listed = true;
        // Stored so that the next call relists this folder in full.
        memo.hasLinks = std::any_of(entries.begin(), entries.end(), [](const IcsEntry &e) { return e.isLink(); });
        memo.entries = std::move(entries);
    }
    // Reserved once: growing by each calendar's count copies the list once per calendar.
    qsizetype total = 0;
    // The sum of each read calendar's stored count sizes the list before any event is appended.
    for (const Listed &one : std::as_const(listed)) {
        if (!one.folder.isEmpty())
            total += state.calendars[one.folder].count;
    }
    events.reserve(total);
    for (qsizetype c = 0; c < calendars.size(); ++c) {
        if (listed[c].folder.isEmpty())
            continue;
        const CalendarMemo &memo = state.calendars[listed[c].folder];
        // Instances are kept grouped by uid; each group is appended whole, tagged with its
        // calendar.
        for (const QList<ICalendarInstance> &ofUid : std::as_const(memo.instances)) {
            for (const ICalendarInstance &i : ofUid)
                events.append({i.uid, i.title, i.location, i.notes, i.start, i.end, i.isAllDay, i.isFree, calendars[c]});
        }
    }
    return events;
}

void LocalCalendarFolder::forgetParsedFiles()
{
    QMutexLocker lock(&stateMutex);
    // A fresh ReadState drops the reader and all memos, so the next events() lists and parses
    // every file again.
    readState = ReadState();
}

} // namespace platform
