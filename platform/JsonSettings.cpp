/*
 * Keeps settings as one JSON object per file. Every read loads the file through readRegularFile
 * and decodes it, with a small per-process table by path that skips decoding when the bytes equal
 * the last ones decoded. Every write takes a lock file beside the settings file, reads the file
 * afresh, applies the change and writes the whole object back through writeRegularFile. The lock
 * timeout is one process-wide value used by both writers and moveDamagedAside. A file that reads
 * as damaged is never written over; moveDamagedAside is the way to clear it.
 */
#include "platform/JsonSettings.h"

#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QHash>
#include <QLockFile>
#include <QMutex>

#include <atomic>

namespace platform {

namespace {

// Atomic so that setLockTimeout may run on any thread while writers on others load the value.
std::atomic<std::chrono::milliseconds> lockTimeout{JsonSettings::defaultLockTimeout};

std::optional<QJsonObject> decodeObject(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A top-level array or scalar parses without error but is refused just like malformed text, so
    // `[1,2]` reads as damaged.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Each value read opens the file again, and it has mostly not changed since:
// comparing its bytes with the last ones decoded costs far less than decoding.
class LastDecoded
{
public:
    std::optional<QJsonObject> decode(const QString &path, const QByteArray &bytes)
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_files.constFind(path);
        // Failed decodes are kept too, with the object absent, so a damaged file is not parsed
        // again on each read while its bytes stay the same.
        if (found != m_files.constEnd() && found->bytes == bytes)
            return found->object;
        // A process uses a few settings files; tests make many.
        if (m_files.size() >= 16)
            m_files.clear();
        const std::optional<QJsonObject> object = decodeObject(bytes);
        m_files.insert(path, {bytes, object});
        return object;
    }

private:
    struct Decoded {
        QByteArray bytes;
        std::optional<QJsonObject> object;
    };
    QMutex m_mutex;
    QHash<QString, Decoded> m_files;
};

// The file's object; an empty object when the file does not exist, absent when
// it exists but cannot be read, is too large or is not a JSON object.
std::optional<QJsonObject> readObject(const QString &path)
{
    // A file above maxFileBytes comes back with a status other than Read and so reads as damaged.
    const FileContent content = readRegularFile(path, JsonSettings::maxFileBytes);
    // A missing file is an empty store, so the first setValue creates the file.
    if (content.status == FileContent::Status::Missing)
        return QJsonObject();
    if (content.status != FileContent::Status::Read)
        return std::nullopt;
    static LastDecoded lastDecoded;
    return lastDecoded.decode(path, content.bytes);
}

bool writeObject(const QString &path, const QJsonObject &object)
{
    const std::optional<QString> failure =
        writeRegularFile(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (failure)
        qWarning().noquote() << *failure;
    return !failure;
}

} // namespace

void JsonSettings::setLockTimeout(std::chrono::milliseconds timeout)
{
    lockTimeout = timeout;
}

std::optional<JsonSettings> JsonSettings::open(const QString &folder, const QString &fileName)
{
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    JsonSettings settings(QDir(folder).filePath(fileName));
    // Unlike at(), open reads the file at once and refuses a store that already reads as damaged.
    if (!readObject(settings.m_path))
        return std::nullopt;
    return settings;
}

std::optional<JsonSettings> JsonSettings::at(const QString &folder, const QString &fileName)
{
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    return JsonSettings(QDir(folder).filePath(fileName));
}

bool JsonSettings::isDamaged(const QString &folder, const QString &fileName)
{
    // A missing folder is not damaged, and neither is a missing file, since it reads as an empty
    // object.
    return QFileInfo(folder).isDir() && !readObject(QDir(folder).filePath(fileName));
}

std::optional<QString> JsonSettings::moveDamagedAside(const QString &folder, const QString &fileName,
                                                      const QString &asideName)
{
    const QString path = QDir(folder).filePath(fileName);
    // Under the writers' lock, so that a file another process has just
    // written afresh is never the one moved.
    const std::unique_ptr<QLockFile> lock = lockPrivately(path + QStringLiteral(".lock"), lockTimeout.load());
    // Checked again under the lock: between the caller's own isDamaged and here, another process
    // may have replaced the file with a good one.
    if (!lock || !isDamaged(folder, fileName))
        return std::nullopt;
    const QString aside = QDir(folder).filePath(asideName);
    // QFile::rename does not replace an existing file, so an earlier aside file stays and this
    // move fails.
    if (!QFile::rename(path, aside))
        return std::nullopt;
    return aside;
}

QJsonValue JsonSettings::value(const QString &key) const
{
    return values().value(key);
}

std::optional<bool> JsonSettings::boolValue(const QString &key) const
{
    const QJsonValue stored = value(key);
    // Types are not converted: a stored `1` gives an absent bool, not true, and a stored `true`
    // gives an absent string.
    return stored.isBool() ? std::optional(stored.toBool()) : std::nullopt;
}

std::optional<QString> JsonSettings::stringValue(const QString &key) const
{
    const QJsonValue stored = value(key);
    return stored.isString() ? std::optional(stored.toString()) : std::nullopt;
}

std::optional<QStringList> JsonSettings::stringListValue(const QString &key) const
{
    const QJsonValue stored = value(key);
    if (!stored.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : stored.toArray()) {
        // One element of another type makes the whole list absent: `["a", 2]` gives nothing rather
        // than `["a"]`.
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

QJsonObject JsonSettings::values() const
{
    // Reads the file each call; a damaged file gives an empty object, indistinguishable here from
    // a missing one.
    return readObject(m_path).value_or(QJsonObject());
}

template<typename Change>
bool JsonSettings::rewrite(Change change)
{
    // The lock makes read-change-write one step for every process sharing the
    // file; without it two writers of different keys could lose one change.
    const std::unique_ptr<QLockFile> lock = lockPrivately(m_path + QStringLiteral(".lock"), lockTimeout.load());
    if (!lock) {
        qWarning().noquote() << QStringLiteral("%1 is not written: its lock is held elsewhere").arg(m_path);
        return false;
    }
    // Read only after the lock is held, so the change applies to whatever another process wrote
    // last.
    std::optional<QJsonObject> object = readObject(m_path);
    if (!object) {
        QString why;
        // When saveTarget gives true, the warning names the unreadable contents; otherwise it
        // keeps the reason saveTarget wrote into `why`.
        if (saveTarget(m_path, &why))
            why = QStringLiteral("%1 is not written: it holds no settings that can be read").arg(m_path);
        qWarning().noquote() << why;
        return false;
    }
    // A change that alters nothing writes nothing and counts as success: removing an absent key
    // returns true and leaves the file untouched.
    if (!change(*object))
        return true;
    return writeObject(m_path, *object);
}

bool JsonSettings::setValue(const QString &key, const QJsonValue &value)
{
    // Undefined cannot be stored in JSON, so setting it removes the key.
    if (value.isUndefined())
        return remove(key);
    return rewrite([&](QJsonObject &object) {
        object.insert(key, value);
        return true;
    });
}

bool JsonSettings::remove(const QString &key)
{
    return rewrite([&](QJsonObject &object) {
        if (!object.contains(key))
            return false;
        object.remove(key);
        return true;
    });
}

} // namespace platform
