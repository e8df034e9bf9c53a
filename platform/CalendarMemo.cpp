/*
 * Reads one calendar file into a ParseJob, and folds finished jobs into a calendar's CalendarMemo.
 * parse opens the entry, reads it whole under the size cap, and records the key stat saw, the
 * parsed contents and their UIDs. update stores each job by identity, then either patches the memo
 * in place when the files and their UIDs are unchanged, or rebuilds files, positions and instances
 * from the new listing, reusing the instances of UIDs no job touched. Either way, combineTouched
 * has the reader combine each touched UID again from every file holding it.
 */
#include "platform/CalendarMemo.h"

#include "platform/LocalCalendars.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <variant>

#include <fcntl.h>
#include <unistd.h>

namespace platform::vdir {

namespace {

// The whole content of a regular file of at most `limit` bytes, or why it
// could not be read.
std::variant<QByteArray, QString> readAll(int fd, struct stat *info)
{
    // The stat is taken on the open descriptor, so type and size belong to the file actually read,
    // not to what the listing saw.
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
        // The size is checked again while reading, as the file may have grown since the stat.
        if (bytes.size() + got > LocalCalendarFolder::maxFileBytes)
            return tooLarge;
        bytes.append(buffer, got);
    }
}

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
        // Position zero is the hash's default for a UID with no slot; the stored positions are
        // one-based.
        if (position == 0)
            continue;
        QList<ICalendarInstance> &instances = memo.instances[position - 1];
        // The running count follows the replaced list: a UID going from 3 instances to 1 lowers it
        // by 2.
        memo.count -= instances.size();
        instances = combined.value(uid);
        memo.count += instances.size();
    }
}

} // namespace

void parse(ParseJob &job, const ICalendarReader &reader)
{
    // The listing's key stands unless the read succeeds; a failed job carries it with its problem.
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
    // A file named abc.def.ics passes abc.def to the reader as the fallback UID.
    const QString fallbackUid = QFileInfo(QFile::decodeName(job.entry.rawName)).completeBaseName();
    job.parsed = reader.read(std::get<QByteArray>(content), fallbackUid);
    job.uids = ICalendarReader::uids(job.parsed);
}

void update(CalendarMemo &memo, QList<IcsEntry> &entries, const QList<const ParseJob *> &jobs,
            const ICalendarReader &reader)
{
    // sameOrder starts true only when the new listing has the memo's identities at the same
    // positions.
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
            // A file with no earlier parse is new to the calendar, so the files must be rebuilt.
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
        // Each dropped file's UIDs are touched so that they are combined again without it.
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
            // The first file holding a UID gives it the next slot; a fresh entry's zero default
            // marks a UID not yet placed.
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
    // The parsed files carry over as they are; only files, positions, instances and count are
    // rebuilt.
    fresh.parsed = std::move(memo.parsed);
    memo = std::move(fresh);
    // Touched UIDs got empty slots above; they are filled here, which also adds their counts.
    combineTouched(memo, touched, reader);
}

} // namespace platform::vdir
