#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The login item of one program: an XDG autostart entry,
// `$XDG_CONFIG_HOME/autostart/<app id>.desktop`.
class AutostartEntry
{
public:
    // Only Enabled starts the program at login.
    enum class Status { Enabled, NotRegistered, RequiresApproval, NotFound };

    // `program` is the absolute path of the program to start; anything else
    // makes the entry NotFound.
    AutostartEntry(QString appId, QString name, QString icon, QString program);

    QString filePath() const;
    // The status of the entry the desktop goes by: the user's when there is
    // one, else the first system-wide one in `$XDG_CONFIG_DIRS` order.
    Status status() const;

    // Both return the failure's description, or none when the call succeeded.
    // Registering writes the entry afresh; unregistering removes it, or hides
    // it when a system-wide entry of the same name would otherwise start us.
    std::optional<QString> registerEntry() const;
    std::optional<QString> unregisterEntry() const;

    // The entry's text, starting the program with `--background`.
    QString fileContents(bool hidden = false) const;

private:
    QString fileName() const; // relative to a configuration folder
    std::optional<QString> write(const QString &contents) const;
    std::optional<QString> systemEntryPath() const;

    QString m_appId;
    QString m_name;
    QString m_icon;
    QString m_program;
};

// One argument of an Exec line, quoted where the Desktop Entry rules ask for
// it and with "%" doubled; the result is still to be escaped as a string value.
QString desktopExecArgument(const QString &argument);
// A value of type string as a desktop file holds it: "\" and line breaks escaped.
QString desktopStringValue(const QString &value);
// The value of an Exec key that starts `program` with `arguments`: each one
// quoted by the Desktop Entry rules, the whole escaped as a string value.
QString desktopExecValue(const QString &program, const QStringList &arguments = {});
// The status an entry file gives for `program`, read as the desktop reads
// it: absent, or one that would not start `program` (no [Desktop Entry]
// group, a TryExec program that is not there, an Exec program that is not
// `program`), means NotRegistered; otherwise it is Enabled unless it says
// Hidden=true or X-GNOME-Autostart-enabled=false.
AutostartEntry::Status autostartStatus(const std::optional<QString> &fileText, const QString &program);
// Writes an entry file, 0644 whatever the umask; the folders made for it are
// the owner's alone. The failure's description, or none.
std::optional<QString> writeAutostartFile(const QString &path, const QString &contents);

} // namespace platform
