/*
 * Wraps a platform autostart entry so the Settings switch can add or remove the running program's
 * login item. Each set() records a failed change's description and reads the status back.
 * applicationAutostartEntry builds that entry from the build's app id and the running program's
 * path.
 */
#include "Vandrel/menubar/settings/LaunchAtLogin.h"

#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/menubar/settings/AboutTexts.h"

#include "platform/ProgramPath.h"

#include <QDebug>

namespace vandrel::settings {

using Status = platform::AutostartEntry::Status;

LaunchAtLogin::LaunchAtLogin(platform::AutostartEntry entry, QObject *parent)
    : QObject(parent), m_entry(std::move(entry)), m_enabled(m_entry.status() == Status::Enabled)
{
}

void LaunchAtLogin::set(bool on)
{
    // Read before acting, so a wish that matches the current state calls nothing and clears the
    // last error.
    const Status status = m_entry.status();
    if (on && status != Status::Enabled)
        m_error = m_entry.registerEntry();
    else if (!on && status == Status::Enabled)
        m_error = m_entry.unregisterEntry();
    else
        m_error.reset();
    // Read again instead of taken from `on`, so after a failed change the switch shows the real
    // state.
    m_enabled = m_entry.status() == Status::Enabled;
    Q_EMIT changed();
}

platform::AutostartEntry applicationAutostartEntry()
{
    const QString appId = QString::fromLatin1(build::appId);
    const QByteArray file = platform::runningProgramFile();
    const std::optional<QString> program = platform::pathAsText(file);
    // Even then an entry is returned, with an empty program.
    if (!program)
        qWarning().noquote() << "No login entry can name this program: its path is not valid text:" << file.toPercentEncoding("/");
    return platform::AutostartEntry(appId, appDisplayName(), appId, program.value_or(QString()));
}

} // namespace vandrel::settings
