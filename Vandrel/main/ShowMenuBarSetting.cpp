/*
 * Mirrors the ShowInTray switch in m_value and emits changed only on a real flip. The flip may
 * come from this process's settings or from the shared defaults file changing on disk.
 */
#include "Vandrel/main/ShowMenuBarSetting.h"

#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/menubar/settings/ShowInTray.h"
#include "platform/FileWatch.h"

namespace vandrel {

ShowMenuBarSetting::ShowMenuBarSetting(QObject *parent) : QObject(parent), m_value(stored())
{
    // Settings announces a flip at once; the watch catches another process's.
    connect(&settings::ShowInTray::instance(), &settings::ShowInTray::changed, this, &ShowMenuBarSetting::reread);
    // Without app-group defaults no file is watched, and only flips made in this process are
    // followed.
    if (const platform::JsonSettings *defaults = appGroupDefaults()) {
        m_file = platform::FileWatch::shared(defaults->filePath());
        connect(m_file.get(), &platform::FileWatch::changed, this, &ShowMenuBarSetting::reread);
    }
}

ShowMenuBarSetting::~ShowMenuBarSetting() = default;

bool ShowMenuBarSetting::stored()
{
    return settings::ShowInTray::instance().isOn();
}

void ShowMenuBarSetting::setValue(bool shown)
{
    // setValue leaves m_value alone; it catches up only when reread runs.
    settings::ShowInTray::instance().setOn(shown);
}

void ShowMenuBarSetting::reread()
{
    const bool now = stored();
    // One flip can arrive through both connections; this comparison makes the second one do
    // nothing.
    if (now == m_value)
        return;
    m_value = now;
    Q_EMIT changed(now);
}

} // namespace vandrel
