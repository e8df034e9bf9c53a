#include "Vandrel/main/ShowMenuBarSetting.h"

#include "Vandrel/data/SharedDefaults.h"

namespace vandrel {

ShowMenuBarSetting::ShowMenuBarSetting(QObject *parent) : QObject(parent), m_value(stored())
{
    // The settings file is replaced whole at every write: watch its folder
    // for the rename, and the file for edits in place.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ShowMenuBarSetting::reread);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &ShowMenuBarSetting::reread);
    watch();
}

bool ShowMenuBarSetting::stored()
{
    const platform::JsonSettings *defaults = appGroupDefaults();
    return defaults ? defaults->boolValue(SharedKey::showMenuBar).value_or(true) : true;
}

void ShowMenuBarSetting::watch()
{
    const platform::JsonSettings *defaults = appGroupDefaults();
    if (!defaults)
        return;
    const QString file = defaults->filePath();
    const QString folder = file.left(file.lastIndexOf(QLatin1Char('/')));
    if (!m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    if (!m_watcher.files().contains(file))
        m_watcher.addPath(file); // fails quietly until the file exists
}

void ShowMenuBarSetting::setValue(bool shown)
{
    if (platform::JsonSettings *defaults = appGroupDefaults())
        defaults->setValue(SharedKey::showMenuBar, shown);
    reread();
}

void ShowMenuBarSetting::reread()
{
    watch();
    const bool now = stored();
    if (now == m_value)
        return;
    m_value = now;
    Q_EMIT changed(now);
}

} // namespace vandrel
