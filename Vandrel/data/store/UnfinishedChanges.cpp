/*
 * Keeps a JSON array of change titles in the application's data folder: keep reads what is already
 * there, appends the new titles and rewrites the whole file, while take reads the file and then
 * removes it. Reading is forgiving: any read that does not succeed, or bytes that are not a JSON
 * array, gives no titles.
 */
#include "Vandrel/data/store/UnfinishedChanges.h"

#include "Vandrel/data/store/SharedDefaults.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

namespace vandrel::UnfinishedChanges {

namespace {

// A few titles; anything larger is no record of ours.
constexpr qint64 maxRecordBytes = 256 * 1024;

QStringList read(const QString &path)
{
    const platform::FileContent content = platform::readRegularFile(path, maxRecordBytes);
    if (content.status != platform::FileContent::Status::Read)
        return {};
    QStringList titles;
    // Bytes that are not JSON give an empty array, and non-string elements are dropped:
    // ["a",3,"b"] reads as "a", "b".
    for (const QJsonValue title : QJsonDocument::fromJson(content.bytes).array()) {
        if (title.isString())
            titles.append(title.toString());
    }
    return titles;
}

} // namespace

std::optional<QString> filePath()
{
    const std::optional<QString> folder = appDataFolder();
    if (!folder)
        return std::nullopt;
    return QDir(*folder).filePath(QStringLiteral("unfinished-changes.json"));
}

bool keep(const QStringList &titles)
{
    const std::optional<QString> path = filePath();
    if (!path) {
        qWarning().noquote() << "Unfinished changes are not kept: there is no data folder";
        return false;
    }
    // A record that cannot be read counts as empty, so it is overwritten with only the new titles.
    const QStringList kept = read(*path) + titles;
    const QByteArray bytes = QJsonDocument(QJsonArray::fromStringList(kept)).toJson(QJsonDocument::Compact);
    if (const std::optional<QString> failure = platform::writeRegularFile(*path, bytes)) {
        qWarning().noquote() << "Unfinished changes are not kept: " + *failure;
        return false;
    }
    return true;
}

QStringList take()
{
    const std::optional<QString> path = filePath();
    if (!path)
        return {};
    const QStringList titles = read(*path);
    // The file is removed only when titles were read, so an empty or unreadable file stays in
    // place; the result of remove is not checked, so a file that is not removed is read again by
    // the next take.
    if (!titles.isEmpty())
        QFile::remove(*path);
    return titles;
}

} // namespace vandrel::UnfinishedChanges
