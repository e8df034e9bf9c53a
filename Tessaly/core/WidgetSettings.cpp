/*
 * Keeps the widget's remembered settings in a private INI-style file, holding each value only as
 * the raw text of its line. The constructor checks the file (its lock path, that it is a regular
 * file within maxFileBytes, that it may be saved over), makes it private and loads it into
 * SettingsLines; any failure leaves m_path empty, and nothing is then read or written this run.
 * Reads come from the lines held in memory. Writes go through store(), which checks again, locks,
 * rereads, asks a caller's `same` predicate and writes only a changed value. storedText and
 * storedPoint write and read the same value forms.
 */
#include "Tessaly/core/WidgetSettings.h"

#include "Vandrel/data/texts/TerminalText.h"
#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"

#include <QDebug>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <chrono>

namespace tessaly {

namespace {

const QString folderName = QStringLiteral("Vandrel");
const QString fileName = QStringLiteral("tessaly.conf");
const QString familiesKey = QStringLiteral("families");

// Whether the file may be read whole (something else there, a FIFO, would
// be waited on, and so would one in place of its lock) and replaced whole,
// through a link, where only a save may.
bool usable(const QString &path)
{
    // A failed check of the lock's path makes the file unused before it is even opened.
    if (!platform::clearForeignLock(path + QStringLiteral(".lock")))
        return false;
    using Status = platform::FileContent::Status;
    // A missing file passes too, since the first save creates it.
    switch (platform::regularFileStatus(path, WidgetSettings::maxFileBytes)) {
    case Status::Read:
    case Status::Missing:
        break;
    case Status::TooLarge:
        return false; // already reported
    case Status::Unreadable:
        qWarning().noquote() << QStringLiteral("%1 is not read: it is not a readable file").arg(path);
        return false;
    }
    QString why;
    if (!platform::saveTarget(path, &why)) {
        qWarning().noquote() << why;
        return false;
    }
    return true;
}

// A value as its line holds it.
QString storedText(const QVariant &value)
{
    QString text;
    switch (value.typeId()) {
    case QMetaType::QStringList:
        // For example, ["small", "large"] becomes "small, large", which familiesIn splits on
        // commas and trims back into the same list.
        text = value.toStringList().join(QStringLiteral(", "));
        break;
    case QMetaType::QPoint:
        // For example, QPoint(-3, 40) becomes "@Point(-3 40)", the form storedPoint reads back.
        text = QStringLiteral("@Point(%1 %2)").arg(value.toPoint().x()).arg(value.toPoint().y());
        break;
    default:
        text = value.toString();
        break;
    }
    // One value, one line.
    text.replace(u'\n', u' ').replace(u'\r', u' ');
    return text;
}

// The families a families line names, in its order, each once; the names
// that are none in `unknown`.
QList<WidgetFamily> familiesIn(const QString &text, QStringList *unknown)
{
    QList<WidgetFamily> families;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        QString name = part.trimmed();
        // A name in double quotes, as `"small"`, is looked up without them; a lone `"` is too
        // short to unwrap and is looked up as it stands.
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        if (name.isEmpty())
            continue;
        if (const std::optional<WidgetFamily> family = familyFromName(name)) {
            if (!families.contains(*family))
                families << *family;
        } else if (unknown) {
            *unknown << u'"' + vandrel::terminalText(vandrel::shortened(name, 40)) + u'"';
        }
    }
    return families;
}

// How long a save waits for another program's save of the file.
constexpr std::chrono::seconds lockTimeout(5);

// Turns one coordinate captured by storedPoint into an int within ±maxCoordinate (1 << 20 =
// 1048576): "5000000" gives 1048576, and twenty nines, which overflow toLongLong, give 1048576 too
// (or -1048576 with a leading '-').
int heldCoordinate(const QString &digits)
{
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    if (!ok) // more digits than any number holds
        return digits.startsWith(u'-') ? -WidgetSettings::maxCoordinate : WidgetSettings::maxCoordinate;
    return int(std::clamp<qlonglong>(value, -WidgetSettings::maxCoordinate, WidgetSettings::maxCoordinate));
}

} // namespace

WidgetSettings::WidgetSettings()
{
    const QString path = filePath();
    if (path.isEmpty() || !usable(path) || !platform::makePrivateFile(path))
        return;
    const platform::FileContent content = platform::readRegularFile(path, maxFileBytes);
    // The status is checked again because the file can change between usable() and this read.
    if (content.status != platform::FileContent::Status::Read && content.status != platform::FileContent::Status::Missing)
        return;
    m_path = path;
    m_lines = SettingsLines(content.bytes);
}

QString WidgetSettings::filePath()
{
    // Without a private folder the path is empty, and the constructor then leaves the settings
    // unused.
    const std::optional<QString> folder = platform::privateFolder(QStandardPaths::GenericConfigLocation, folderName);
    return folder ? *folder + u'/' + fileName : QString();
}

QList<WidgetFamily> WidgetSettings::families() const
{
    QStringList unknown;
    QList<WidgetFamily> families = familiesIn(text(familiesKey), &unknown);
    if (!unknown.isEmpty()) {
        qWarning().noquote() << QStringLiteral("tessaly: %1 in %2 is no family (small, medium or large) and is left out")
                                    .arg(vandrel::shortened(unknown.join(QStringLiteral(", ")), 200), m_path);
    }
    // Medium also stands in when the line is missing or every name in it is unknown.
    if (families.isEmpty())
        families << WidgetFamily::Medium;
    return families;
}

std::optional<QPoint> WidgetSettings::position(WidgetFamily family) const
{
    return storedPoint(text(positionKey(family)));
}

void WidgetSettings::rememberFamilies(const QList<WidgetFamily> &families)
{
    QStringList names;
    for (const WidgetFamily family : families)
        names << familyName(family);
    // Compared as sets, so order does not count: remembering [large, small] over a stored "small,
    // large" writes nothing.
    const QSet<WidgetFamily> shown(families.begin(), families.end());
    store(familiesKey, storedText(names), [&shown](const QString &stored) {
        const QList<WidgetFamily> remembered = familiesIn(stored, nullptr);
        return QSet<WidgetFamily>(remembered.begin(), remembered.end()) == shown;
    });
}

void WidgetSettings::rememberPosition(WidgetFamily family, const QPoint &place)
{
    // Compared through storedPoint, so a stored "@Point( 10  20 )" counts as the place (10, 20)
    // and is not rewritten.
    store(positionKey(family), storedText(place), [&place](const QString &stored) { return storedPoint(stored) == place; });
}

QString WidgetSettings::text(const QString &key) const
{
    // A missing key and an empty value both give an empty string; contains() tells them apart.
    return QString::fromUtf8(m_lines.value(key).value_or(QByteArray()));
}

bool WidgetSettings::contains(const QString &key) const
{
    return m_lines.value(key).has_value();
}

void WidgetSettings::setValue(const QString &key, const QVariant &value)
{
    const QString text = storedText(value);
    store(key, text, [&text](const QString &stored) { return stored == text; });
}

void WidgetSettings::store(const QString &key, const QString &text, const std::function<bool(const QString &)> &same)
{
    // Another program may have changed the file since it was read: it must
    // still be one that may be read, and it is read again under the lock,
    // so that its change is kept beside this one.
    if (m_path.isEmpty())
        return;
    // A file that has become unusable is dropped for the rest of the run: with m_path cleared,
    // every later store returns at once.
    if (!usable(m_path)) {
        m_path.clear();
        m_lines = SettingsLines();
        return;
    }
    // Waits up to lockTimeout (5 s); on failure the value is not stored and the lines in memory
    // stay as last read.
    const std::unique_ptr<QLockFile> lock = platform::lockPrivately(m_path + QStringLiteral(".lock"), lockTimeout);
    if (!lock) {
        qWarning().noquote() << QStringLiteral("%1 is not written: another program holds its lock").arg(m_path);
        return;
    }
    const platform::FileContent content = platform::readRegularFile(m_path, maxFileBytes);
    if (content.status != platform::FileContent::Status::Read && content.status != platform::FileContent::Status::Missing) {
        m_path.clear();
        m_lines = SettingsLines();
        return;
    }
    // Replaced by the reread content even when nothing is then written, so text() also sees what
    // another program changed.
    m_lines = SettingsLines(content.bytes);
    if (const std::optional<QByteArray> stored = m_lines.value(key); stored && same(QString::fromUtf8(*stored)))
        return;
    const SettingsLines changed = m_lines.withValue(key, text.toUtf8());
    // On a failed write m_lines keeps the reread content without the new value, so a later store
    // of the same value tries again.
    if (const std::optional<QString> error = platform::writeRegularFile(m_path, changed.bytes())) {
        qWarning().noquote() << *error;
        return;
    }
    m_lines = changed;
}

QString WidgetSettings::positionKey(WidgetFamily family)
{
    return QStringLiteral("position/") + familyName(family);
}

std::optional<QPoint> storedPoint(const QString &text)
{
    // The whole text must match: an optional sign and digits for each coordinate. "@Point(1,2)" or
    // "@Point(1.5 2)" gives none.
    static const QRegularExpression form(QStringLiteral(R"(^@Point\(\s*([+-]?\d+)\s+([+-]?\d+)\s*\)$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QPoint(heldCoordinate(match.captured(1)), heldCoordinate(match.captured(2)));
}

} // namespace tessaly
