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
    return defaults ? defaults->boolValue(SharedKey::showMenuBar).value_or(true) : true;
}

void ShowInTray::setOn(bool on)
{
    if (platform::JsonSettings *defaults = appGroupDefaults())
        defaults->setValue(SharedKey::showMenuBar, on);
    Q_EMIT changed(on);
}

} // namespace vandrel::settings
