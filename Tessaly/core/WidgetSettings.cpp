#include "Tessaly/core/WidgetSettings.h"

#include "Vandrel/data/texts/TerminalText.h"
#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"

#include <QDebug>
#include <QIODevice>
#include <QRegularExpression>

#include <algorithm>

namespace tessaly {

namespace {

const QString folderName = QStringLiteral("Vandrel");
const QString fileName = QStringLiteral("tessaly.conf");
const QString familiesKey = QStringLiteral("families");

// Whether the file may be handed to QSettings, which reads it whole and
// would wait on a FIFO, and so does the lock it takes beside it; and which
// replaces it whole, through a link, where only a save may.
bool usable(const QString &path)
{
    if (!platform::clearForeignLock(path + QStringLiteral(".lock")))
        return false;
    using Status = platform::FileContent::Status;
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
        text = value.toStringList().join(QStringLiteral(", "));
        break;
    case QMetaType::QPoint:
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

// Reads the INI lines with every value kept as its text; QSettings' own INI
// reading would decode "@Variant(…)" payloads, whatever size they claim.
bool readLines(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.read(WidgetSettings::maxFileBytes + 1);
    if (bytes.size() > WidgetSettings::maxFileBytes)
        return false;
    QString section;
    for (const QString &raw : QString::fromUtf8(bytes).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().replace(u'\\', u'/');
        map.insert(section.isEmpty() ? key : section + u'/' + key, line.mid(equals + 1).trimmed());
    }
    return true;
}

// Writes the lines QSettings' INI format would for these values: the keys
// outside any group under [General], then a section per group.
bool writeLines(QIODevice &device, const QSettings::SettingsMap &map)
{
    QMap<QString, QByteArray> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        const QString name = slash < 0 ? it.key() : it.key().mid(slash + 1).replace(u'/', u'\\');
        sections[section] += name.toUtf8() + '=' + storedText(it.value()).toUtf8() + '\n';
    }
    QByteArray out;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!out.isEmpty())
            out += '\n';
        out += '[' + (it.key().isEmpty() ? QStringLiteral("General") : it.key()).toUtf8() + "]\n" + it.value();
    }
    return device.write(out) == out.size();
}

QSettings::Format lineFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("conf"), readLines, writeLines);
    return format;
}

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
    if (path.isEmpty() || lineFormat() == QSettings::InvalidFormat || !usable(path)
        || !platform::makePrivateFile(path))
        return;
    m_settings = std::make_unique<QSettings>(path, lineFormat());
}

WidgetSettings::~WidgetSettings() = default;

QString WidgetSettings::filePath()
{
    const std::optional<QString> folder = platform::privateFolder(QStandardPaths::GenericConfigLocation, folderName);
    return folder ? *folder + u'/' + fileName : QString();
}

QList<WidgetFamily> WidgetSettings::families() const
{
    QList<WidgetFamily> families;
    QStringList unknown;
    for (const QString &part : text(familiesKey).split(u',', Qt::SkipEmptyParts)) {
        QString name = part.trimmed();
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        if (name.isEmpty())
            continue;
        if (const std::optional<WidgetFamily> family = familyFromName(name)) {
            if (!families.contains(*family))
                families << *family;
        } else {
            unknown << u'"' + vandrel::terminalText(vandrel::shortened(name, 40)) + u'"';
        }
    }
    if (!unknown.isEmpty()) {
        qWarning().noquote() << QStringLiteral("tessaly: %1 in %2 is no family (small, medium or large) and is left out")
                                    .arg(vandrel::shortened(unknown.join(QStringLiteral(", ")), 200),
                                         m_settings->fileName());
    }
    if (families.isEmpty())
        families << WidgetFamily::Medium;
    return families;
}

std::optional<QPoint> WidgetSettings::position(WidgetFamily family) const
{
    return storedPoint(text(positionKey(family)));
}

QString WidgetSettings::text(const QString &key) const
{
    return m_settings ? storedText(m_settings->value(key)) : QString();
}

bool WidgetSettings::contains(const QString &key) const
{
    return m_settings && m_settings->contains(key);
}

void WidgetSettings::setValue(const QString &key, const QVariant &value)
{
    // QSettings reads the file again before it writes when another process
    // changed it: it must still be one that may be read, and nothing is left
    // pending for a later write to find otherwise.
    if (m_settings && !usable(m_settings->fileName()))
        m_settings.reset();
    if (!m_settings)
        return;
    m_settings->setValue(key, value);
    m_settings->sync();
}

QString WidgetSettings::positionKey(WidgetFamily family)
{
    return QStringLiteral("position/") + familyName(family);
}

std::optional<QPoint> storedPoint(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(R"(^@Point\(\s*([+-]?\d+)\s+([+-]?\d+)\s*\)$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QPoint(heldCoordinate(match.captured(1)), heldCoordinate(match.captured(2)));
}

} // namespace tessaly
