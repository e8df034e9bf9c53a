#include "Tessaly/core/WidgetSettings.h"

#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"

#include <QDebug>

namespace tessaly {

namespace {

const QString folderName = QStringLiteral("Vandrel");
const QString fileName = QStringLiteral("tessaly.conf");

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

} // namespace

WidgetSettings::WidgetSettings()
{
    const QString path = filePath();
    if (path.isEmpty() || !usable(path) || !platform::makePrivateFile(path))
        return;
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

WidgetSettings::~WidgetSettings() = default;

QString WidgetSettings::filePath()
{
    const std::optional<QString> folder = platform::privateFolder(QStandardPaths::GenericConfigLocation, folderName);
    return folder ? *folder + u'/' + fileName : QString();
}

QVariant WidgetSettings::value(const QString &key, const QVariant &fallback) const
{
    return m_settings ? m_settings->value(key, fallback) : fallback;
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

} // namespace tessaly
