/*
 * Reads and writes the XDG autostart desktop entry for one program. status reads the user's own
 * entry when it can be read, and otherwise the first system-wide one found along XDG_CONFIG_DIRS;
 * only the [Desktop Entry] group is parsed. An entry counts only when the program in its Exec
 * resolves to the same file (device and inode) as this program and any TryExec program can be
 * found; Hidden=true or X-GNOME-Autostart-enabled=false marks it turned off. registerEntry writes
 * a fresh entry that runs the program with --background. unregisterEntry removes the user's file,
 * or writes a Hidden=true override when a system entry exists. Writing applies the same two
 * escaping layers that reading undoes.
 */
#include "platform/AutostartEntry.h"

#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#include <sys/stat.h>

namespace platform {

namespace {

// A relative name, so the same path is found under the user's config folder and under each system
// one.
const QString autostartFolder = QStringLiteral("autostart");

// Characters that make the Desktop Entry rules quote an argument.
const QString reservedCharacters = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

// A desktop entry is a few lines; a file larger than this is no entry of ours.
constexpr qint64 maxEntryBytes = 1024 * 1024;

std::optional<QString> readFile(const QString &path)
{
    // Any result other than Read, such as a missing file or one over the limit, gives no text, and
    // it is then treated as no entry.
    const FileContent content = readRegularFile(path, maxEntryBytes);
    if (content.status != FileContent::Status::Read)
        return std::nullopt;
    return QString::fromUtf8(content.bytes);
}

bool isTrue(const QString &value)
{
    // Exact lowercase after trimming, so "True" is neither true nor false and changes nothing.
    return value.trimmed() == QLatin1String("true");
}

bool isFalse(const QString &value)
{
    return value.trimmed() == QLatin1String("false");
}

// A value of type string with its escapes undone.
QString unescapedValue(const QString &value)
{
    // For example, "a\sb" becomes "a b"; a lone backslash at the end stays, and an unknown escape
    // keeps both characters, so "\x" stays "\x".
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case 's': text += QLatin1Char(' '); break;
        case 'n': text += QLatin1Char('\n'); break;
        case 't': text += QLatin1Char('\t'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case '\\': text += QLatin1Char('\\'); break;
        default: text += QLatin1Char('\\'); text += value[i];
        }
    }
    return text;
}

// The program of an Exec value (string escapes undone): its first argument,
// unquoted by the Desktop Entry rules.
QString execProgram(const QString &exec)
{
    QString program;
    qsizetype i = 0;
    // A quoted program runs up to the next unescaped quote, a backslash taking the next character
    // as it is, so "/opt/My App/run" with its quotes gives /opt/My App/run. An unclosed quote
    // gives an empty program, which findProgram then rejects.
    if (exec.startsWith(QLatin1Char('"'))) {
        for (i = 1; i < exec.size() && exec[i] != QLatin1Char('"'); ++i) {
            if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size())
                ++i;
            program += exec[i];
        }
        if (i == exec.size())
            return {};
    } else {
        // Unquoted, the program is everything before the first space.
        program = exec.section(QLatin1Char(' '), 0, 0);
    }
    // The doubled % written by desktopExecArgument is undone for both forms.
    return program.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// What the desktop would run for `name`: an absolute path as it stands, a
// bare name through PATH; empty when that is no executable file.
QString findProgram(const QString &name)
{
    if (name.isEmpty())
        return {};
    if (!name.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(name);
    const QFileInfo info(name);
    return info.isAbsolute() && info.isFile() && info.isExecutable() ? name : QString();
}

bool isSameFile(const QString &a, const QString &b)
{
    struct stat first {};
    struct stat second {};
    // stat follows symlinks, so two paths to the same file match by device and inode; an empty
    // path or a failed stat counts as different.
    return !a.isEmpty() && !b.isEmpty() && ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

QStringList systemConfigFolders()
{
    const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    const QStringList folders = dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // An unset or empty variable gives /etc/xdg, and empty parts are skipped, so "::/a:" gives
    // only /a.
    return folders.isEmpty() ? QStringList{QStringLiteral("/etc/xdg")} : folders;
}

} // namespace

QString desktopExecArgument(const QString &argument)
{
    QString escaped = argument;
    // % is doubled in every argument, quoted or not, since the desktop would read it as a field
    // code.
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Quoting is needed for an empty argument or one holding any reserved character.
    const bool needsQuotes = argument.isEmpty()
        || std::any_of(argument.begin(), argument.end(),
                       [](QChar c) { return reservedCharacters.contains(c); });
    if (!needsQuotes)
        return escaped;
    QString quoted;
    for (const QChar c : escaped) {
        // Inside quotes, these four characters are backslash-escaped, so /opt/My App/run is
        // written as "/opt/My App/run" in quotes.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The string-value layer, applied over the Exec quoting: a backslash added by quoting is written
// as two, and unescapedValue undoes this layer before execProgram undoes the quoting.
QString desktopStringValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': escaped += QStringLiteral("\\\\"); break;
        case '\n': escaped += QStringLiteral("\\n"); break;
        case '\r': escaped += QStringLiteral("\\r"); break;
        case '\t': escaped += QStringLiteral("\\t"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

QString desktopExecValue(const QString &program, const QStringList &arguments)
{
    QStringList quoted{desktopExecArgument(program)};
    for (const QString &argument : arguments)
        quoted << desktopExecArgument(argument);
    // The arguments are quoted one by one, joined by spaces, then string-escaped as one value.
    return desktopStringValue(quoted.join(QLatin1Char(' ')));
}

std::optional<QString> writeAutostartFile(const QString &path, const QString &contents)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The folder is made private first; a failure returns its message without writing.
    if (!makePrivatePath(folder))
        return QStringLiteral("Could not create the folder %1.").arg(folder);
    // Whoever may change the entry chooses what runs at login.
    return writeRegularFile(path, contents.toUtf8(),
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                | QFileDevice::ReadOther);
}

// Later Exec or TryExec lines override earlier ones; once turned off, the entry stays off whatever
// follows.
AutostartEntry::Status autostartStatus(const std::optional<QString> &fileText, const QString &program)
{
    if (!fileText)
        return AutostartEntry::Status::NotRegistered;
    bool hasMainGroup = false;
    bool inMainGroup = false;
    bool turnedOff = false;
    std::optional<QString> tryExec;
    QString exec;
    for (const QString &rawLine : fileText->split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // A header anywhere other than [Desktop Entry] switches parsing off until the next
            // header, so keys in action groups are ignored.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            hasMainGroup = hasMainGroup || inMainGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1);
        if ((key == QLatin1String("Hidden") && isTrue(value))
            || (key == QLatin1String("X-GNOME-Autostart-enabled") && isFalse(value)))
            turnedOff = true;
        else if (key == QLatin1String("TryExec"))
            tryExec = unescapedValue(value.trimmed());
        else if (key == QLatin1String("Exec"))
            exec = unescapedValue(value.trimmed());
    }
    // The desktop skips an entry whose TryExec program is missing, and the
    // entry holds a path that a move or reinstall leaves behind.
    if (!hasMainGroup || (tryExec && !tryExec->isEmpty() && findProgram(*tryExec).isEmpty())
        || !isSameFile(findProgram(execProgram(exec)), program))
        return AutostartEntry::Status::NotRegistered;
    // A valid entry that has been turned off is reported as needing approval, not as missing.
    return turnedOff ? AutostartEntry::Status::RequiresApproval : AutostartEntry::Status::Enabled;
}

AutostartEntry::AutostartEntry(QString appId, QString name, QString icon, QString program)
    : m_appId(std::move(appId)), m_name(std::move(name)), m_icon(std::move(icon)), m_program(std::move(program))
{
}

QString AutostartEntry::fileName() const
{
    // For example, an app id of vandrel gives autostart/vandrel.desktop.
    return autostartFolder + QLatin1Char('/') + m_appId + QStringLiteral(".desktop");
}

QString AutostartEntry::filePath() const
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(fileName());
}

AutostartEntry::Status AutostartEntry::status() const
{
    // An empty or relative program cannot be matched by isSameFile against an entry's path, so it
    // is reported as NotFound and registerEntry refuses.
    if (m_program.isEmpty() || !QFileInfo(m_program).isAbsolute())
        return Status::NotFound;
    // As the desktop reads it: the user's entry overrides a system-wide one.
    if (std::optional<QString> own = readFile(filePath()))
        return autostartStatus(own, m_program);
    // Reached only when the user's file cannot be read; the first system folder that has the file
    // is the one used.
    const std::optional<QString> system = systemEntryPath();
    return autostartStatus(system ? readFile(*system) : std::nullopt, m_program);
}

QString AutostartEntry::fileContents(bool hidden) const
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + desktopStringValue(m_name) + QLatin1Char('\n');
    text += QStringLiteral("Icon=") + desktopStringValue(m_icon) + QLatin1Char('\n');
    // With TryExec set to the program, the desktop skips the entry once the file is gone.
    text += QStringLiteral("TryExec=") + desktopStringValue(m_program) + QLatin1Char('\n');
    text += QStringLiteral("Exec=") + desktopExecValue(m_program, {QStringLiteral("--background")}) + QLatin1Char('\n');
    if (hidden)
        text += QStringLiteral("Hidden=true\n");
    return text;
}

std::optional<QString> AutostartEntry::registerEntry() const
{
    if (status() == Status::NotFound)
        return QStringLiteral("The program's own path could not be found, or cannot be written into a login entry.");
    // Overwrites any existing user entry, including a Hidden=true override left by
    // unregisterEntry.
    return write(fileContents());
}

std::optional<QString> AutostartEntry::unregisterEntry() const
{
    // Removing the user's file would expose the system entry again, so it is overridden with
    // Hidden=true; status then reads RequiresApproval from it.
    if (systemEntryPath())
        return write(fileContents(true));
    QFile file(filePath());
    // A file that is already missing counts as success.
    if (!file.exists() || file.remove())
        return std::nullopt;
    return QStringLiteral("Could not remove %1: %2").arg(file.fileName(), file.errorString());
}

std::optional<QString> AutostartEntry::write(const QString &contents) const
{
    return writeAutostartFile(filePath(), contents);
}

std::optional<QString> AutostartEntry::systemEntryPath() const
{
    for (const QString &folder : systemConfigFolders()) {
        const QString path = QDir(folder).filePath(fileName());
        // Existence alone picks the folder; whether the file can be read is settled later by
        // readFile.
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}

} // namespace platform
