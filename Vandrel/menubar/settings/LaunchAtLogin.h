#pragma once

#include "platform/AutostartEntry.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vandrel::settings {

// Keeps the application's login item in step with the "Launch at login"
// switch. The status is read when it is made and after each set().
class LaunchAtLogin : public QObject
{
    Q_OBJECT

public:
    explicit LaunchAtLogin(platform::AutostartEntry entry, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    // The description of the last failed change, none after a success.
    std::optional<QString> error() const { return m_error; }

    // Registers when `on` and not enabled, unregisters when off and enabled,
    // otherwise calls nothing; then reads the status again.
    void set(bool on);

Q_SIGNALS:
    void changed();

private:
    platform::AutostartEntry m_entry;
    bool m_enabled = false;
    std::optional<QString> m_error;
};

// The login item of the running program, started with `--background`.
platform::AutostartEntry applicationAutostartEntry();

} // namespace vandrel::settings
