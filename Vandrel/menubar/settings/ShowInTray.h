#pragma once

#include <QObject>

namespace vandrel::settings {

// The "Show in system tray" setting, kept under "showMenuBar" in the shared
// settings (default on). The owner of the tray item follows changed() so a
// flip of the switch shows or hides the item at once.
class ShowInTray : public QObject
{
    Q_OBJECT

public:
    static ShowInTray &instance();

    bool isOn() const;
    // Saves the value and announces the stored one, also when it stays (a
    // value that could not be saved is announced as it was).
    void setOn(bool on);

Q_SIGNALS:
    void changed(bool on);

private:
    ShowInTray() = default;
};

} // namespace vandrel::settings
