#include "Vandrel/data/store/EventCache.h"

#include "Vandrel/data/model/Error.h"
#include "Vandrel/data/store/CacheOrder.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TimelineReload.h"
#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QMutex>
#include <QStringList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtDebug>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace vandrel::EventStore {

std::optional<QString> fileURL()
{
    const std::optional<QString> folder = sharedFolder();
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(QStringLiteral("events.json"));
}

bool exists()
{
    const std::optional<QString> path = fileURL();
    return path && QFileInfo::exists(*path);
}

std::optional<QDateTime> modificationDate()
{
    const std::optional<QString> path = fileURL();
    if (!path)
        return std::nullopt;
    const QFileInfo info(*path);
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    return modified.isValid() ? std::optional(modified.toUTC()) : std::nullopt;
}

namespace {

// An instant in the file's date form: the UTC day and the second within it.
struct UtcMoment {
    QDate day;
    qint64 secondOfDay = 0;
};

// Absent when the form cannot hold the instant: no instant at all, or a year
// that is not four digits. Writing such a date would fail the whole file.
std::optional<UtcMoment> utcMoment(const QDateTime &instant)
{
    if (!instant.isValid())
        return std::nullopt;
    const qint64 seconds = instant.toSecsSinceEpoch();
    const qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const QDate day = QDate::fromJulianDay(2440588 + days);
    if (day.year() < 1 || day.year() > 9999)
        return std::nullopt;
    return UtcMoment{day, seconds - days * 86400};
}

// "start", "end" or "start, end": the dates of `item` that cannot be written.
QString unwritableDates(const CalendarEvent &item)
{
    QStringList fields;
    if (!utcMoment(item.start))
        fields.append(QStringLiteral("start"));
    if (!utcMoment(item.end))
        fields.append(QStringLiteral("end"));
    return fields.join(QStringLiteral(", "));
}

// Writes the cache's JSON straight into bytes. Building QJsonObjects first
// costs several times more, and a 5,000-item window is saved after every
// refresh. The form is exactly that of toJson() through QJsonDocument (keys
// in Qt's sorted order, Qt's escapes) with "/" escaped as well.
class CacheWriter
{
public:
    explicit CacheWriter(qsizetype expectedSize) { m_out.reserve(expectedSize); }

    QByteArray take() { return std::move(m_out); }

    void begin(char bracket) { m_out += bracket; m_first = true; }
    void end(char bracket) { m_out += bracket; m_first = false; }
    void separate()
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
    }

    void key(const char *name)
    {
        separate();
        m_out += '"';
        m_out += name;
        m_out += "\":";
    }

    void field(const char *name, const QString &value)
    {
        key(name);
        string(value);
    }
    void field(const char *name, bool value)
    {
        key(name);
        m_out += value ? "true" : "false";
    }
    void field(const char *name, const QDateTime &value)
    {
        key(name);
        date(value);
    }
    template<typename T>
    void field(const char *name, const std::optional<T> &value)
    {
        if (value)
            field(name, *value);
    }

    void event(const CalendarEvent &e)
    {
        separate();
        begin('{');
        field("apiTaskID", e.apiTaskID);
        field("appleCalendar", e.appleCalendar);
        field("appleCalendarID", e.appleCalendarID);
        field("calendarColour", e.calendarColour);
        field("calendarName", e.calendarName);
        field("completed", e.completed);
        field("end", e.end);
        field("eventColour", e.eventColour);
        field("googleTask", e.googleTask);
        field("htmlLink", e.htmlLink);
        field("id", e.id);
        field("isAllDay", e.isAllDay);
        field("isFree", e.isFree);
        field("location", e.location);
        field("notes", e.notes);
        field("start", e.start);
        field("taskID", e.taskID);
        field("taskListID", e.taskListID);
        field("title", e.title);
        end('}');
    }

private:
    void hexEscape(char16_t unit)
    {
        static constexpr char digits[] = "0123456789abcdef";
        m_out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            m_out += digits[(unit >> shift) & 0xf];
    }

    void ascii(char16_t c)
    {
        switch (c) {
        case u'"': m_out += "\\\""; return;
        case u'\\': m_out += "\\\\"; return;
        case u'/': m_out += "\\/"; return;
        case u'\b': m_out += "\\b"; return;
        case u'\f': m_out += "\\f"; return;
        case u'\n': m_out += "\\n"; return;
        case u'\r': m_out += "\\r"; return;
        case u'\t': m_out += "\\t"; return;
        default:
            if (c < 0x20)
                hexEscape(c);
            else
                m_out += char(c);
        }
    }

    void string(QStringView text)
    {
        m_out += '"';
        const char16_t *p = text.utf16();
        const char16_t *const end = p + text.size();
        while (p < end) {
            const char16_t c = *p++;
            if (c < 0x80) {
                ascii(c);
            } else if (c < 0x800) {
                m_out += char(0xc0 | (c >> 6));
                m_out += char(0x80 | (c & 0x3f));
            } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
                const char32_t u = QChar::surrogateToUcs4(c, *p++);
                m_out += char(0xf0 | (u >> 18));
                m_out += char(0x80 | ((u >> 12) & 0x3f));
                m_out += char(0x80 | ((u >> 6) & 0x3f));
                m_out += char(0x80 | (u & 0x3f));
            } else if (QChar::isSurrogate(c)) {
                hexEscape(c); // a lone half of a pair has no UTF-8 form
            } else {
                m_out += char(0xe0 | (c >> 12));
                m_out += char(0x80 | ((c >> 6) & 0x3f));
                m_out += char(0x80 | (c & 0x3f));
            }
        }
        m_out += '"';
    }

    // Whole seconds in UTC, as formatInternetDateTime writes them. Only
    // items whose dates have that form reach the writer.
    void date(const QDateTime &instant)
    {
        const std::optional<UtcMoment> moment = utcMoment(instant);
        Q_ASSERT(moment);
        const QDate day = moment->day;
        const qint64 ofDay = moment->secondOfDay;
        char text[64];
        std::snprintf(text, sizeof text, "\"%04d-%02d-%02dT%02d:%02d:%02dZ\"", day.year(), day.month(),
                      day.day(), int(ofDay / 3600), int(ofDay / 60 % 60), int(ofDay % 60));
        m_out += text;
    }

    QByteArray m_out;
    bool m_first = true;
};

} // namespace

QByteArray encode(const QList<CalendarEvent> &items)
{
    CacheWriter writer(items.size() * 320 + 2);
    QStringList leftOut;
    writer.begin('[');
    for (const CalendarEvent &item : items) {
        // One item the file cannot hold must not cost every reader the rest.
        if (const QString dates = unwritableDates(item); !dates.isEmpty()) {
            leftOut.append(QStringLiteral("%1 (%2)").arg(item.id, dates));
            continue;
        }
        writer.event(item);
    }
    writer.end(']');
    if (!leftOut.isEmpty())
        qWarning().noquote() << "EventStore: not saved, dates that cannot be written: " + leftOut.join(QStringLiteral(", "));
    return writer.take();
}

namespace {

// What a write of the cache did.
struct Written {
    bool stored = false;
    bool changed = false; // the file held anything else before
};

Written writeItems(const QList<CalendarEvent> &items)
{
    const std::optional<QString> path = fileURL();
    if (!path) {
        qWarning().noquote() << "EventStore: no App Group container";
        return {};
    }
    const QByteArray bytes = encode(items);
    const platform::FileContent before = platform::readRegularFile(*path, maxFileBytes);
    const bool changed = before.status != platform::FileContent::Status::Read || before.bytes != bytes;
    if (const std::optional<QString> failure = platform::writeRegularFile(*path, bytes)) {
        qWarning().noquote() << "EventStore save failed: " + *failure;
        return {};
    }
    return {true, changed};
}

class Listener
{
public:
    void set(StoredItemsListener listener)
    {
        const QMutexLocker lock(&m_mutex);
        m_tell = std::move(listener);
    }
    void tell()
    {
        StoredItemsListener tell;
        {
            const QMutexLocker lock(&m_mutex);
            tell = m_tell;
        }
        if (tell)
            tell();
    }

private:
    QMutex m_mutex;
    StoredItemsListener m_tell = reloadAllTimelines;
};

Listener &listener()
{
    static Listener one;
    return one;
}

void tellIfChanged(const Written &written)
{
    if (written.changed)
        listener().tell();
}

} // namespace

void setStoredItemsListener(StoredItemsListener tell)
{
    listener().set(std::move(tell));
}

bool save(const QList<CalendarEvent> &items)
{
    const Written written = writeItems(items);
    tellIfChanged(written);
    return written.stored;
}

namespace {

// Long enough for another program's save of a large window.
constexpr std::chrono::milliseconds cacheLockTimeout(5000);

std::unique_ptr<QLockFile> lockCache(const QString &cachePath,
                                     std::chrono::milliseconds timeout = cacheLockTimeout)
{
    return platform::lockPrivately(cachePath + QStringLiteral(".lock"), timeout);
}

// Where a change is noted while another program holds the lock; every
// fetch's save reads it before writing.
QString unlockedChangePath(const QString &cachePath)
{
    return cachePath + QStringLiteral(".change");
}

// The order kept beside the cache, with a change noted without the lock.
CacheOrder currentOrder(const QString &cachePath)
{
    CacheOrder order = readOrder(orderPath(cachePath));
    order.changeCompleted = std::max(order.changeCompleted, readOrder(unlockedChangePath(cachePath)).changeCompleted);
    return order;
}

void recordChange(const QString &recordPath, qint64 at)
{
    writeOrder(recordPath, withChangeCompleted(readOrder(recordPath), at));
}

// The locked writes of this process, one at a time and in the order asked.
// The application's end waits for those asked before it (a sign-out's clear).
QThreadPool *lockedWrites()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        qAddPostRoutine([] { lockedWrites()->waitForDone(); });
        return threads;
    }();
    return pool;
}

// Removals that gave up waiting for the lock. The next locked write of this
// process takes their items out first, so that no fetch's save brings them
// back (a fetch keeps the cached items of a source it could not read).
class PendingRemovals
{
public:
    void add(const ItemFilter &removed)
    {
        const QMutexLocker lock(&m_mutex);
        m_filters.append(removed);
    }

    void clear()
    {
        const QMutexLocker lock(&m_mutex);
        m_filters.clear();
    }

    // Takes them out of the cache, under its lock; kept for the next write
    // when the cache could not be written.
    Written applyUnderLock()
    {
        const QMutexLocker lock(&m_mutex);
        if (m_filters.isEmpty())
            return {};
        QList<CalendarEvent> items = load();
        const auto removed = [this](const CalendarEvent &item) {
            return std::any_of(m_filters.begin(), m_filters.end(), [&item](const ItemFilter &f) { return f(item); });
        };
        if (items.removeIf(removed) == 0) {
            m_filters.clear();
            return {};
        }
        const Written written = writeItems(items);
        if (written.stored)
            m_filters.clear();
        return written;
    }

private:
    QMutex m_mutex;
    QList<ItemFilter> m_filters;
};

PendingRemovals &pendingRemovals()
{
    static PendingRemovals pending;
    return pending;
}

bool clearUnderLock(qint64 signedOut)
{
    pendingRemovals().clear();
    const std::optional<QString> path = fileURL();
    if (!path)
        return writeItems({}).stored;
    const std::unique_ptr<QLockFile> lock = lockCache(*path);
    if (!lock) {
        qWarning().noquote() << "EventStore: the cache is locked by another program; it is emptied without the lock";
        recordChange(unlockedChangePath(*path), signedOut);
        return writeItems({}).stored;
    }
    const bool cleared = writeItems({}).stored;
    recordChange(orderPath(*path), signedOut);
    return cleared;
}

// Taking items out waits for the lock, so it runs with the other locked
// writes, before any fetch's save asked after it.
Written removeUnderLock(const ItemFilter &removed)
{
    const std::optional<QString> path = fileURL();
    const std::unique_ptr<QLockFile> lock = path ? lockCache(*path) : nullptr;
    pendingRemovals().add(removed);
    if (path && !lock) {
        qWarning().noquote() << "EventStore: removed items stay in the cache until its next write: it is locked by "
                                "another program";
        return {};
    }
    return pendingRemovals().applyUnderLock();
}

// Whether the order record can be replaced. A fetch's items are stored only
// with their order, or a fetch that began earlier could replace them.
bool orderWritable(const QString &cachePath)
{
    QString why;
    if (platform::saveTarget(orderPath(cachePath), &why))
        return true;
    qWarning().noquote() << "EventStore: the fetch order could not be kept: " + why;
    return false;
}

// `removedOwed` tells whether removals still owed changed the file first.
FetchSave saveFetchedUnderLock(const QDateTime &began, const Compose &compose, bool &removedOwed)
{
    const std::optional<QString> path = fileURL();
    const std::unique_ptr<QLockFile> lock = path ? lockCache(*path) : nullptr;
    if (path && !lock) {
        qWarning().noquote() << "EventStore save failed: the cache is locked by another program";
        const QList<CalendarEvent> cached = load();
        return {FetchSaveOutcome::Failed, compose(cached), false};
    }
    // Removals still owed come out before anything else is stored.
    removedOwed = path && pendingRemovals().applyUnderLock().changed;
    const qint64 beganAt = began.toMSecsSinceEpoch();
    const auto superseded = [&path, beganAt] {
        return path && !mayReplace(currentOrder(*path), beganAt, QDateTime::currentMSecsSinceEpoch());
    };
    if (superseded())
        return {FetchSaveOutcome::Superseded, {}, false};

    FetchSave result{FetchSaveOutcome::Failed, compose(load()), false};
    // A change noted without the lock while this save read and composed.
    if (superseded())
        return {FetchSaveOutcome::Superseded, {}, false};
    if (path && !orderWritable(*path))
        return result;
    const Written written = writeItems(result.items);
    if (!written.stored)
        return result;
    result.changed = removedOwed || written.changed;
    if (path && !writeOrder(orderPath(*path),
                            withFetchStored(currentOrder(*path), beganAt, QDateTime::currentMSecsSinceEpoch())))
        return result;
    result.outcome = FetchSaveOutcome::Saved;
    return result;
}

} // namespace

FetchSave saveFetched(const QDateTime &began, const Compose &compose)
{
    bool removedOwed = false;
    const FetchSave result = saveFetchedUnderLock(began, compose, removedOwed);
    if (removedOwed || (result.outcome == FetchSaveOutcome::Saved && result.changed))
        listener().tell();
    return result;
}

QFuture<FetchSave> saveFetchedInBackground(const QDateTime &began, const Compose &compose)
{
    return QtConcurrent::run(lockedWrites(), [began, compose] { return saveFetched(began, compose); });
}

QFuture<void> noteRemoval(const ItemFilter &removed)
{
    noteChangeCompleted();
    return QtConcurrent::run(lockedWrites(), [removed] { tellIfChanged(removeUnderLock(removed)); });
}

void noteChangeCompleted()
{
    const std::optional<QString> path = fileURL();
    if (!path)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const std::unique_ptr<QLockFile> lock = lockCache(*path, std::chrono::milliseconds(0));
    recordChange(lock ? orderPath(*path) : unlockedChangePath(*path), now);
}

QFuture<bool> clearAfterSignOut(const QDateTime &signedOut)
{
    const qint64 at = signedOut.toMSecsSinceEpoch();
    return QtConcurrent::run(lockedWrites(), [at] {
        const bool cleared = clearUnderLock(at);
        // Told even when the cache held nothing: the student is signed out.
        listener().tell();
        return cleared;
    });
}

std::optional<StoredFetch> storedFetch()
{
    const std::optional<QString> path = fileURL();
    if (!path)
        return std::nullopt;
    const qint64 began = readOrder(orderPath(*path)).fetchBegan;
    if (began <= 0)
        return std::nullopt;
    const QDateTime beganAt = QDateTime::fromMSecsSinceEpoch(began, Qt::UTC);
    return StoredFetch{beganAt, modificationDate().value_or(beganAt)};
}

QList<CalendarEvent> load()
{
    return loadWithProblem().items;
}

namespace {

LoadResult decodeFile(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        return {{}, LoadProblem::Unreadable};
    try {
        return {eventsFromJson(document.array()), LoadProblem::None};
    } catch (const Error &) {
        return {{}, LoadProblem::Unreadable};
    }
}

// The window, the tray and every refresh read the same file, mostly
// unchanged. Comparing its bytes with the last ones decoded costs a fraction
// of decoding them again, and the items handed out share one copy.
class LastDecoded
{
public:
    LoadResult decode(const QByteArray &bytes)
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_result || bytes != m_bytes) {
            m_result = decodeFile(bytes);
            m_bytes = bytes;
        }
        return *m_result;
    }

private:
    QMutex m_mutex;
    QByteArray m_bytes;
    std::optional<LoadResult> m_result;
};

} // namespace

LoadResult loadWithProblem()
{
    const std::optional<QString> path = fileURL();
    if (!path)
        return {{}, LoadProblem::Missing};
    const platform::FileContent content = platform::readRegularFile(*path, maxFileBytes);
    if (content.status == platform::FileContent::Status::Missing)
        return {{}, LoadProblem::Missing};
    if (content.status != platform::FileContent::Status::Read)
        return {{}, LoadProblem::Unreadable};
    static LastDecoded lastDecoded;
    return lastDecoded.decode(content.bytes);
}

bool isCacheStale(const std::optional<QDateTime> &modified, const QDateTime &now)
{
    return !modified || modified->secsTo(now) > staleAfterSeconds
        || isAheadOfClock(modified->toMSecsSinceEpoch(), now.toMSecsSinceEpoch());
}

} // namespace vandrel::EventStore
