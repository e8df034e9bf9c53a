#include "Vandrel/main/ShowMenuBarSetting.h"

#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/menubar/settings/ShowInTray.h"

namespace vandrel {

ShowMenuBarSetting::ShowMenuBarSetting(QObject *parent) : QObject(parent), m_value(stored())
{
    // The settings file is replaced whole at every write: watch its folder
    // for the rename, and the file for edits in place.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ShowMenuBarSetting::reread);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &ShowMenuBarSetting::reread);
    // Settings announces a flip at once; the watch catches another process's.
    connect(&settings::ShowInTray::instance(), &settings::ShowInTray::changed, this, &ShowMenuBarSetting::reread);
    watch();
}

bool ShowMenuBarSetting::stored()
{
    return settings::ShowInTray::instance().isOn();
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
    settings::ShowInTray::instance().setOn(shown);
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
