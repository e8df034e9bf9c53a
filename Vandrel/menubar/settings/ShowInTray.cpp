/*
 * Serves one shared instance that reads the tray flag from the app-group settings, treating
 * missing settings or a missing key as on, and announces what was stored after each write.
 */
#include "Vandrel/menubar/settings/ShowInTray.h"

#include "Vandrel/data/store/SharedDefaults.h"

namespace vandrel::settings {

ShowInTray &ShowInTray::instance()
{
    static ShowInTray shared;
    return shared;
}

bool ShowInTray::isOn() const
{
    const platform::JsonSettings *defaults = appGroupDefaults();
    // No settings at all reads as on, like a missing key.
    return defaults ? defaults->boolValue(SharedKey::showMenuBar).value_or(true) : true;
}

void ShowInTray::setOn(bool on)
{
    setShared(SharedKey::showMenuBar, on);
    Q_EMIT changed(isOn());
}

} // namespace vandrel::settings
