#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace platform {

// A small settings store kept as one JSON object in one file, so that values
// keep their types (a Bool stays a Bool, a list a list). Every read goes to
// the file (its bytes are decoded again only when they changed), every write
// replaces it whole and atomically under a lock, so that several processes
// can share it.
class JsonSettings
{
public:
    // The store in `<folder>/<fileName>`, absent when it cannot be opened:
    // the folder is missing, or the file exists but is not a readable JSON
    // object of at most maxFileBytes.
    static std::optional<JsonSettings> open(const QString &folder, const QString &fileName);
    // The store in `<folder>/<fileName>` whatever is there, absent only when
    // the folder is missing: reads of a file that cannot be read give
    // nothing, and writes to it fail with their line.
    static std::optional<JsonSettings> at(const QString &folder, const QString &fileName);

    // Whether `<folder>/<fileName>` is there but cannot be opened as the store
    // (open() gives none): unreadable, too large or not a JSON object.
    static bool isDamaged(const QString &folder, const QString &fileName);
    // Moves a damaged store's file, whole and unread, to `<folder>/<asideName>`,
    // never over a file there, so that the store opens empty. Says where it
    // went; absent when the file is not damaged or could not be moved.
    static std::optional<QString> moveDamagedAside(const QString &folder, const QString &fileName,
                                                   const QString &asideName);

    // Settings are small; a larger file reads as a damaged one.
    static constexpr qint64 maxFileBytes = 1024 * 1024;

    QString filePath() const { return m_path; }

    // How long a write waits for another writer to finish before it fails.
    static constexpr std::chrono::milliseconds defaultLockTimeout{5000};
    static void setLockTimeout(std::chrono::milliseconds timeout);

    // The stored value; Undefined when absent or when the file cannot be read.
    QJsonValue value(const QString &key) const;
    bool contains(const QString &key) const { return !value(key).isUndefined(); }
    // Typed reads: absent unless the stored value has exactly that type.
    std::optional<bool> boolValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<QStringList> stringListValue(const QString &key) const; // an array of strings only
    // Everything stored; empty when the file is missing or cannot be read.
    QJsonObject values() const;

    // Both return false, and leave the file as it was, when it could not be
    // written; one warning then says why, naming the file.
    bool setValue(const QString &key, const QJsonValue &value);
    bool remove(const QString &key);

private:
    explicit JsonSettings(QString path) : m_path(std::move(path)) {}
    // Applies `change` (which says whether it changed anything) to the stored object.
    template<typename Change>
    bool rewrite(Change change);

    QString m_path;
};

} // namespace platform
