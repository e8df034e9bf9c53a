/*
 * Stores the calendar items as one JSON file, events.json, in the shared folder and reads them
 * back. Every function first resolves the path through fileURL; with no shared folder, save only
 * logs, load returns an empty list and the queries report nothing. save writes through QSaveFile,
 * so only a successful commit replaces the previous file.
 */
#include "Vandrel/data/EventCache.h"

#include "Vandrel/data/Error.h"
#include "Vandrel/data/SharedDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QtDebug>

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
    // Given in UTC, so comparisons with it don't depend on the local time zone.
    return modified.isValid() ? std::optional(modified.toUTC()) : std::nullopt;
}

QByteArray encode(const QList<CalendarEvent> &items)
{
    // Qt never escapes "/"; the file's form does. A slash can only occur
    // inside a string in compact JSON, so replacing every one is exact.
    return QJsonDocument(toJson(items)).toJson(QJsonDocument::Compact).replace("/", "\\/");
}

void save(const QList<CalendarEvent> &items)
{
    const std::optional<QString> path = fileURL();
    if (!path) {
        qWarning().noquote() << "EventStore: no App Group container";
        return;
    }
    QByteArray bytes;
    try {
        bytes = encode(items);
    } catch (const Error &error) {
        qWarning().noquote() << "EventStore save failed: " + error.describe();
        return;
    }
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "EventStore save failed: " + file.errorString();
        return;
    }
    // Readable and writable by the owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as a failure; cancelWriting discards the pending file so the old cache
    // stays as it was.
    if (file.write(bytes) != bytes.size()) {
        // The reason is taken before cancelWriting so the message reports the write's own error.
        const QString reason = file.errorString();
        file.cancelWriting();
        qWarning().noquote() << "EventStore save failed: " + reason;
        return;
    }
    // Only commit replaces the file; when it fails the earlier file remains.
    if (!file.commit())
        qWarning().noquote() << "EventStore save failed: " + file.errorString();
}

// Any failure (no folder, an unreadable file, bad JSON, a top level other than an array, or items
// that throw while decoding) gives an empty list, the same as an empty cache.
QList<CalendarEvent> load()
{
    const std::optional<QString> path = fileURL();
    if (!path)
        return {};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        return {};
    try {
        return eventsFromJson(document.array());
    } catch (const Error &) {
        return {};
    }
}

} // namespace vandrel::EventStore
