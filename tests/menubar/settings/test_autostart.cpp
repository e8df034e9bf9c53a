// The login items of the application and the widget: the autostart entry's
// text and status, and the switch's rule of when to write, against a
// temporary configuration folder.
#include "Tessaly/core/WidgetAutostart.h"
#include "Vandrel/menubar/settings/LaunchAtLogin.h"
#include "platform/AutostartEntry.h"
#include "platform/ProgramPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using platform::AutostartEntry;
using Status = AutostartEntry::Status;
using vandrel::settings::LaunchAtLogin;

// Registers Status with Qt's meta-type system so that it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(Status)

namespace {

// Serves both as the entry file's base name (see entryPath) and as the first and third arguments
// of every AutostartEntry built here.
const QString appId = QStringLiteral("app.vandrel.Vandrel");

// Gives a null QString when the file cannot be opened, so a missing entry reads as empty and never
// contains the marker or a Hidden line.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A program file that can be run, with its folders.
void makeProgram(const QString &path)
{
    // Creates the parent folders first, then a shell script with the owner's execute bit added, so
    // that it can be run at the given path.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n");
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}

// Gives the permission bits of a path, or -1 when stat fails, so a missing path never matches an
// expected mode.
int modeOf(const QString &path)
{
    struct stat info {};
    // Masking with 07777 drops the file-type bits and keeps permissions plus setuid, setgid and
    // sticky; a folder with st_mode 040700 gives 0700.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

void writeAll(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// Gives the first line starting with "Exec=" in any group, or an empty string when there is none.
QString execLine(const QString &contents)
{
    for (const QString &line : contents.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Exec=")))
            return line;
    }
    return {};
}

// An entry as a desktop reads it back.
struct ReadEntry {
    int execLines = 0;         // lines that set Exec, in any group
    QStringList exec;          // the arguments of the Exec line, unquoted
    // The TryExec value of the main group after string unescaping, with no Exec quoting undone.
    QString tryExec;
    QString problem;           // what a desktop could not read, if anything
};

// A value of type string with its escapes undone; other backslashes stay
// for the Exec rules.
QString unescapeValue(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash that is the last character has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        // The pre-increment consumes the escaped character, so the loop resumes after the pair.
        switch (value[++i].unicode()) {
        case 's': text += u' '; break;
        case 'n': text += u'\n'; break;
        case 't': text += u'\t'; break;
        case 'r': text += u'\r'; break;
        case '\\': text += u'\\'; break;
        // Unknown escapes keep both characters, so "\$" or "\"" reach splitExec with their
        // backslash for the quoting rules; a file's four backslashes become two here and one
        // there.
        default: text += c; text += value[i];
        }
    }
    return text;
}

// One argument with "%%" made "%"; any other field code is a problem here.
QString unpercent(const QString &argument, QString &problem)
{
    // A problem found later overwrites an earlier one; the caller only checks whether any problem
    // was found.
    QString text;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != u'%') {
            text += argument[i];
        } else if (i + 1 < argument.size() && argument[i + 1] == u'%') {
            text += u'%';
            ++i;
        } else {
            // A lone "%", as in "%f" or at the end, is dropped and only the problem is recorded;
            // the next character is still copied.
            problem = QStringLiteral("a field code in ") + argument;
        }
    }
    return text;
}

// The Desktop Entry rules for the arguments of Exec: separated by spaces,
// quoted whole in double quotes where "\"", "`", "$" and "\\" are escaped.
QStringList splitExec(const QString &exec, QString &problem)
{
    // Any of these characters outside quotes is reported, so an unquoted path with a space, "$" or
    // ";" fails the read-back.
    const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList arguments;
    QString current;
    bool inArgument = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // Only a plain space separates arguments, and runs of spaces yield no empty arguments
        // because inArgument is already false.
        if (c == u' ') {
            if (inArgument)
                arguments << unpercent(current, problem);
            current.clear();
            inArgument = false;
        } else if (c == u'"' && !inArgument) {
            inArgument = true;
            // The inner loop stops on the closing quote, and the outer loop's increment then steps
            // past it.
            for (++i; i < exec.size() && exec[i] != u'"'; ++i) {
                // A backslash before one of the four escapable characters is skipped, and only
                // that character is kept.
                if (exec[i] == u'\\' && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec[i + 1]))
                    ++i;
                else if (QStringLiteral("\"`$\\").contains(exec[i]))
                    problem = QStringLiteral("an unescaped %1 inside quotes").arg(exec[i]);
                // Both escaped and unescaped characters are appended, so a problem never shortens
                // the argument that is compared.
                current += exec[i];
            }
            // Reaching the end without a closing quote means the quote was never closed.
            if (i == exec.size())
                problem = QStringLiteral("an unclosed quote");
        } else {
            // Tabs, newlines and other reserved characters land here because only a space is
            // handled above.
            if (reserved.contains(c))
                problem = QStringLiteral("a reserved %1 outside quotes").arg(c);
            inArgument = true;
            current += c;
        }
    }
    // Flushes the last argument, which has no trailing space after it.
    if (inArgument)
        arguments << unpercent(current, problem);
    return arguments;
}

ReadEntry readEntry(const QString &text)
{
    ReadEntry entry;
    bool inMainGroup = false;
    for (const QString &line : text.split(u'\n')) {
        // Every line starting with "[" switches group, and only an exact "[Desktop Entry]" header
        // counts as the main group.
        if (line.startsWith(u'[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // With no "=", left(-1) returns the whole line, so such a line is taken as a key with no
        // value.
        const qsizetype equals = line.indexOf(u'=');
        const QString key = line.left(equals).trimmed();
        // Exec lines are counted before the group and "=" checks, so an escaped-out newline that
        // produces a second Exec line anywhere shows up as a count of 2.
        if (key == QLatin1String("Exec"))
            ++entry.execLines;
        if (!inMainGroup || equals < 0)
            continue;
        // Only the key is trimmed; the value keeps its spaces, so the quoting rules see exactly
        // what was written.
        const QString value = unescapeValue(line.mid(equals + 1));
        // A later Exec in the main group replaces an earlier one.
        if (key == QLatin1String("Exec"))
            entry.exec = splitExec(value, entry.problem);
        else if (key == QLatin1String("TryExec"))
            entry.tryExec = value;
    }
    return entry;
}

// What the file held before a flip of the switch. The last three cannot start
// this program: the desktop skips them.
enum class Before { NoFile, Enabled, Hidden, GnomeOff, NoGroup, MissingTryExec, Moved };

// One configuration folder's entry, for the table of where the status comes from.
enum class Entry { None, Starts, Hidden };

} // namespace

// Both enums become QTest data columns, like Status above.
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Entry)

class TestAutostart : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_config;
    // Holds dir0 and dir1, the two XDG_CONFIG_DIRS folders; neither exists until place writes into
    // it.
    std::unique_ptr<QTemporaryDir> m_system;
    // Real programs: an entry starts only a program that is there.
    QTemporaryDir m_programs;
    // Made once in initTestCase and shared by every test function, unlike the configuration
    // folders.
    QString m_program;
    QString m_movedFrom; // where the program was before a move; nothing is there

    // Every entry the tests build differs only in the program path.
    AutostartEntry entry(const QString &program) const { return AutostartEntry(appId, QStringLiteral("Vandrel"), appId, program); }
    // The user's entry under XDG_CONFIG_HOME, which init points at m_config.
    QString entryPath() const { return m_config->filePath(QStringLiteral("autostart/") + appId + QStringLiteral(".desktop")); }
    // The entry of the n-th folder of `$XDG_CONFIG_DIRS`.
    QString systemEntryPath(int n = 0) const
    {
        // n = 0 and n = 1 match the order of folders that init puts in XDG_CONFIG_DIRS.
        return m_system->filePath(QStringLiteral("dir%1/autostart/").arg(n) + appId + QStringLiteral(".desktop"));
    }

    // Entry::None writes nothing, so that folder's entry stays absent.
    void place(const QString &path, Entry state) const
    {
        // Entry::Hidden is the only state that passes true to fileContents.
        const QString text = entry(m_program).fileContents(state == Entry::Hidden);
        if (state != Entry::None)
            writeAll(path, text);
    }

    // A file in each state, with a marker line so that a rewrite shows.
    void prepare(Before before)
    {
        // The generated file never contains this line, so its absence after set() shows that the
        // file was written anew.
        const QString marker = QStringLiteral("X-Test-Marker=kept\n");
        const QString body = entry(m_program).fileContents() + marker;
        switch (before) {
        case Before::NoFile: break;
        case Before::Enabled: writeAll(entryPath(), body); break;
        case Before::Hidden: writeAll(entryPath(), body + QStringLiteral("Hidden=true\n")); break;
        case Before::GnomeOff: writeAll(entryPath(), body + QStringLiteral("X-GNOME-Autostart-enabled=false\n")); break;
        // Keeps everything after the first newline of the generated text, dropping its first line.
        case Before::NoGroup: writeAll(entryPath(), body.mid(body.indexOf(u'\n') + 1)); break;
        case Before::MissingTryExec:
            // Appended after the generated lines, so this TryExec, which names a path that is
            // never created, comes last.
            writeAll(entryPath(), body + QStringLiteral("TryExec=") + m_movedFrom + QLatin1Char('\n'));
            break;
        // The whole entry is generated for the old path, so both Exec and TryExec point where no
        // program is.
        case Before::Moved: writeAll(entryPath(), entry(m_movedFrom).fileContents() + marker); break;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Test data functions run after initTestCase, so m_program is already set when
        // writtenEntryIsValid_data uses it.
        m_program = m_programs.filePath(QStringLiteral("bin/vandrel"));
        makeProgram(m_program);
        // Only the path is kept; no file is ever made there.
        m_movedFrom = m_programs.filePath(QStringLiteral("old/bin/vandrel"));
    }

    void init()
    {
        // init runs before each test function, and replacing the pointers deletes the previous
        // folders, so no entry carries over between tests.
        m_config = std::make_unique<QTemporaryDir>();
        m_system = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
        // The folders are separated by a colon with dir0 first, which is the order the
        // statusOverFolders rows depend on.
        qputenv("XDG_CONFIG_DIRS", (m_system->filePath(QStringLiteral("dir0")) + QLatin1Char(':')
                                    + m_system->filePath(QStringLiteral("dir1"))).toUtf8());
    }

    void execArgument_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("quoted");
        // A path with no special character comes back unchanged and unquoted.
        QTest::newRow("plain") << "/usr/bin/vandrel" << "/usr/bin/vandrel";
        // A space alone forces quotes around the whole argument.
        QTest::newRow("space") << "/opt/My Apps/vandrel" << "\"/opt/My Apps/vandrel\"";
        QTest::newRow("double quote") << "/opt/a\"b/vandrel" << "\"/opt/a\\\"b/vandrel\"";
        QTest::newRow("backslash") << "/opt/a\\b/vandrel" << "\"/opt/a\\\\b/vandrel\"";
        QTest::newRow("dollar and backtick") << "/opt/$x`y/vandrel" << "\"/opt/\\$x\\`y/vandrel\"";
        // A percent sign is doubled even when no quotes are needed.
        QTest::newRow("percent, unquoted") << "/opt/100%/vandrel" << "/opt/100%%/vandrel";
        QTest::newRow("percent with space") << "/opt/100 %/vandrel" << "\"/opt/100 %%/vandrel\"";
    }

    void execArgument()
    {
        QFETCH(QString, argument);
        QFETCH(QString, quoted);
        QCOMPARE(platform::desktopExecArgument(argument), quoted);
    }

    // The quoting rule applies before the string escapes, so a backslash
    // inside quotes reaches the file as four.
    void execLineInFile_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "/usr/bin/vandrel" << "Exec=/usr/bin/vandrel --background";
        QTest::newRow("space") << "/opt/My Apps/vandrel" << "Exec=\"/opt/My Apps/vandrel\" --background";
        // a\b is quoted to "a\\b", and string escaping then doubles each of those two backslashes,
        // giving four.
        QTest::newRow("backslash") << "/opt/a\\b/vandrel" << "Exec=\"/opt/a\\\\\\\\b/vandrel\" --background";
        // a"b is quoted to "a\"b"; string escaping then doubles the backslash but leaves the
        // quote, giving a\\"b.
        QTest::newRow("double quote") << "/opt/a\"b/vandrel" << "Exec=\"/opt/a\\\\\"b/vandrel\" --background";
        QTest::newRow("percent") << "/opt/5%/vandrel" << "Exec=/opt/5%%/vandrel --background";
    }

    void execLineInFile()
    {
        QFETCH(QString, program);
        QFETCH(QString, line);
        QCOMPARE(execLine(entry(program).fileContents()), line);
    }

    // Both programs' entries, for install folders with every character that
    // the Exec rules treat specially, read back as a desktop reads them.
    void oddInstallPathsReadBack_data()
    {
        QTest::addColumn<QString>("program");
        // Were the newline to reach the file unescaped, its middle line would be read as a second
        // Exec key and execLines would be 2.
        QTest::newRow("newline") << "/opt/x\nExec=touch /tmp/owned\n/vandrel";
        QTest::newRow("double quote") << "/opt/a\"b/vandrel";
        QTest::newRow("backslash") << "/opt/a\\b/vandrel";
        // Checks that a backslash and "n" in the path stay two characters and are not read back as
        // a newline.
        QTest::newRow("backslash before n") << "/opt/a\\nb/vandrel";
        // Without doubling, "%f" would be a field code that unpercent reports.
        QTest::newRow("percent") << "/opt/100%f/vandrel";
        QTest::newRow("space") << "/opt/My Apps/vandrel";
        QTest::newRow("dollar") << "/opt/$HOME/vandrel";
        QTest::newRow("backtick") << "/opt/`id`/vandrel";
        QTest::newRow("tab and return") << "/opt/a\tb\rc/vandrel";
        QTest::newRow("single quote and semicolon") << "/opt/it's;here/vandrel";
        QTest::newRow("all at once") << "/opt/\"$`\\%\n ;'/vandrel";
    }

    void oddInstallPathsReadBack()
    {
        QFETCH(QString, program);
        // The application's entry must read back as exactly the program followed by
        // "--background", with TryExec equal to the program.
        const ReadEntry application = readEntry(entry(program).fileContents());
        QCOMPARE(application.problem, QString());
        QCOMPARE(application.execLines, 1);
        QCOMPARE(application.exec, QStringList({program, QStringLiteral("--background")}));
        QCOMPARE(application.tryExec, program);

        // The widget's Exec holds the program alone; its TryExec is not checked.
        const ReadEntry widget = readEntry(tessaly::widgetAutostartText(program));
        QCOMPARE(widget.problem, QString());
        QCOMPARE(widget.execLines, 1);
        QCOMPARE(widget.exec, QStringList{program});
    }

    // The desktop's own checker accepts the widget's entry as it does the
    // application's (below).
    void widgetEntryIsValid()
    {
        // The file sits directly in the configuration folder, which is enough for the checker.
        const QString path = m_config->filePath(QStringLiteral("app.vandrel.Tessaly.desktop"));
        writeAll(path, tessaly::widgetAutostartText(QStringLiteral("/opt/My \"Apps\" 100%/a\\b\n/tessaly")));
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        // A missing checker fails the test rather than skipping it.
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is needed");
        QProcess check;
        check.start(validator, {path});
        // Waits at most ten seconds for the checker to exit.
        QVERIFY(check.waitForFinished(10000));
        const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
        // Any output at all, a warning included, fails the check, not only a nonzero exit code.
        QVERIFY2(check.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
    }

    // An entry as the desktop reads it: only one that would start this
    // program counts. "%1" stands for the program's path.
    void status_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Status>("status");
        // "%1" is filled with m_program in status(), so the Exec line names a real program.
        const QString head = QStringLiteral("[Desktop Entry]\nType=Application\nExec=%1 --background\n");
        // A null text becomes std::nullopt in status(), meaning no file at all.
        QTest::newRow("no file") << QString() << Status::NotRegistered;
        QTest::newRow("plain") << head << Status::Enabled;
        QTest::newRow("hidden") << head + "Hidden=true\n" << Status::RequiresApproval;
        QTest::newRow("hidden false") << head + "Hidden=false\n" << Status::Enabled;
        QTest::newRow("gnome off") << head + "X-GNOME-Autostart-enabled=false\n" << Status::RequiresApproval;
        QTest::newRow("gnome on") << head + "X-GNOME-Autostart-enabled=true\n" << Status::Enabled;
        QTest::newRow("spaces around") << head + "Hidden = true \n" << Status::RequiresApproval;
        // Hidden is honoured only in the main group.
        QTest::newRow("hidden in an action group") << head + "[Desktop Action x]\nHidden=true\n" << Status::Enabled;
        QTest::newRow("no group") << "Type=Application\nExec=%1 --background\n" << Status::NotRegistered;
        QTest::newRow("only another group") << "[Desktop Action x]\nExec=%1 --background\n" << Status::NotRegistered;
        QTest::newRow("Exec in another group") << "[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=%1\n"
                                               << Status::NotRegistered;
        QTest::newRow("no Exec") << "[Desktop Entry]\nType=Application\n" << Status::NotRegistered;
        QTest::newRow("TryExec present") << head + "TryExec=%1\n" << Status::Enabled;
        // A bare TryExec name counts when it is found through PATH.
        QTest::newRow("TryExec found through PATH") << head + "TryExec=sh\n" << Status::Enabled;
        QTest::newRow("TryExec missing") << head + "TryExec=/nonexistent/vandrel\n" << Status::NotRegistered;
        QTest::newRow("TryExec not in PATH") << head + "TryExec=no-such-program-here\n" << Status::NotRegistered;
        QTest::newRow("Exec program missing") << "[Desktop Entry]\nExec=/nonexistent/vandrel --background\n"
                                              << Status::NotRegistered;
        // The program exists, but it is not the one being checked.
        QTest::newRow("Exec another program") << "[Desktop Entry]\nExec=/bin/sh --background\n" << Status::NotRegistered;
        QTest::newRow("Exec relative") << "[Desktop Entry]\nExec=bin/vandrel --background\n" << Status::NotRegistered;
        QTest::newRow("Exec quoted") << "[Desktop Entry]\nExec=\"%1\" --background\n" << Status::Enabled;
        // A missing program outranks Hidden: the result is NotRegistered rather than
        // RequiresApproval.
        QTest::newRow("hidden and missing") << "[Desktop Entry]\nExec=/nonexistent/vandrel\nHidden=true\n"
                                            << Status::NotRegistered;
    }

    void status()
    {
        QFETCH(QString, text);
        QFETCH(Status, status);
        // arg() puts the real program path in place of "%1" only when the row has text.
        const std::optional<QString> file = text.isNull() ? std::nullopt : std::optional<QString>(text.arg(m_program));
        QCOMPARE(platform::autostartStatus(file, m_program), status);
    }

    // The switch reads the entry the desktop goes by: the user's wins, else
    // the first system-wide one in folder order.
    void statusOverFolders_data()
    {
        QTest::addColumn<Entry>("user");
        QTest::addColumn<Entry>("firstSystem");
        QTest::addColumn<Entry>("secondSystem");
        QTest::addColumn<Status>("status");
        QTest::newRow("none") << Entry::None << Entry::None << Entry::None << Status::NotRegistered;
        QTest::newRow("user") << Entry::Starts << Entry::None << Entry::None << Status::Enabled;
        QTest::newRow("user hidden") << Entry::Hidden << Entry::None << Entry::None << Status::RequiresApproval;
        QTest::newRow("system") << Entry::None << Entry::Starts << Entry::None << Status::Enabled;
        QTest::newRow("system in a later folder") << Entry::None << Entry::None << Entry::Starts << Status::Enabled;
        QTest::newRow("system hidden") << Entry::None << Entry::Hidden << Entry::None << Status::RequiresApproval;
        // A hidden user entry outranks a system entry that would start.
        QTest::newRow("system, user hidden") << Entry::Hidden << Entry::Starts << Entry::None << Status::RequiresApproval;
        QTest::newRow("system hidden, user") << Entry::Starts << Entry::Hidden << Entry::None << Status::Enabled;
        // The first system folder decides even when its entry is hidden and a later folder's entry
        // would start.
        QTest::newRow("first system folder wins") << Entry::None << Entry::Hidden << Entry::Starts
                                                  << Status::RequiresApproval;
    }

    void statusOverFolders()
    {
        QFETCH(Entry, user);
        QFETCH(Entry, firstSystem);
        QFETCH(Entry, secondSystem);
        QFETCH(Status, status);
        // place writes nothing for Entry::None, so each row sets up only the folders it names.
        place(entryPath(), user);
        place(systemEntryPath(0), firstSystem);
        place(systemEntryPath(1), secondSystem);
        QCOMPARE(entry(m_program).status(), status);
        // The switch shows on only for Enabled; RequiresApproval reads as off.
        QCOMPARE(LaunchAtLogin(entry(m_program)).enabled(), status == Status::Enabled);
    }

    void statusWithoutProgram_data()
    {
        QTest::addColumn<QString>("program");
        // An empty or relative program path gives NotFound even though the user's entry starts
        // m_program.
        QTest::newRow("empty") << QString();
        QTest::newRow("relative") << "bin/vandrel";
    }

    void statusWithoutProgram()
    {
        QFETCH(QString, program);
        prepare(Before::Enabled);
        QCOMPARE(entry(program).status(), Status::NotFound);
    }

    // When set() calls the service and what the switch then shows.
    void set_data()
    {
        QTest::addColumn<Before>("before");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("systemEntry");
        QTest::addColumn<bool>("fileKept");     // the file is still the one prepared
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on from nothing") << Before::NoFile << true << false << false << true << true;
        // An entry that already starts the program is left byte for byte as it was.
        QTest::newRow("on while enabled writes nothing") << Before::Enabled << true << false << true << true << true;
        QTest::newRow("on while hidden rewrites") << Before::Hidden << true << false << false << true << true;
        QTest::newRow("on while off in GNOME rewrites") << Before::GnomeOff << true << false << false << true << true;
        QTest::newRow("off while enabled removes") << Before::Enabled << false << false << false << false << false;
        // A hidden entry already counts as off, so the file stays as prepared.
        QTest::newRow("off while hidden calls nothing") << Before::Hidden << false << false << true << true << false;
        QTest::newRow("off with nothing") << Before::NoFile << false << false << false << false << false;
        // The user file remains with Hidden=true instead of being removed, since removing it would
        // let the system entry, which starts the program, decide.
        QTest::newRow("off with a system entry hides") << Before::Enabled << false << true << false << true << false;
        QTest::newRow("off with only a system entry hides") << Before::NoFile << false << true << false << true << false;
        QTest::newRow("on over a system entry, user hidden")
            << Before::Hidden << true << true << false << true << true;
        QTest::newRow("on without a group rewrites") << Before::NoGroup << true << false << false << true << true;
        QTest::newRow("on with TryExec missing rewrites") << Before::MissingTryExec << true << false << false << true << true;
        QTest::newRow("on after a move rewrites") << Before::Moved << true << false << false << true << true;
        // A file without the main group cannot start the program, so it is already off and is left
        // alone.
        QTest::newRow("off without a group calls nothing") << Before::NoGroup << false << false << true << true << false;
        QTest::newRow("off after a move calls nothing") << Before::Moved << false << false << true << true << false;
    }

    void set()
    {
        QFETCH(Before, before);
        QFETCH(bool, on);
        QFETCH(bool, systemEntry);
        QFETCH(bool, fileKept);
        QFETCH(bool, fileExists);
        QFETCH(bool, enabled);
        prepare(before);
        if (systemEntry)
            place(systemEntryPath(), Entry::Starts);
        // Snapshot taken before set(), so fileKept can demand an identical file.
        const QString prepared = readAll(entryPath());

        LaunchAtLogin login(entry(m_program));
        // Only an Enabled user file, or no user file over a system entry that starts the program,
        // reads as on before the flip.
        QCOMPARE(login.enabled(), before == Before::Enabled || (before == Before::NoFile && systemEntry));
        login.set(on);

        QCOMPARE(login.error(), std::nullopt);
        QCOMPARE(login.enabled(), enabled);
        QCOMPARE(QFile::exists(entryPath()), fileExists);
        if (fileKept)
            QCOMPARE(readAll(entryPath()), prepared);
        else if (fileExists)
            QVERIFY(!readAll(entryPath()).contains(QLatin1String("X-Test-Marker")));
        if (systemEntry)
            QCOMPARE(readAll(entryPath()).contains(QLatin1String("\nHidden=true\n")), !enabled);
        if (enabled && fileExists)
            QCOMPARE(readEntry(readAll(entryPath())).exec.value(0), m_program);
    }

    void setWithoutProgram()
    {
        // A bare name is a relative path, so there is no program path to write.
        LaunchAtLogin login(entry(QStringLiteral("vandrel")));
        // Turning off with nothing to remove reports no error.
        login.set(false);
        QCOMPARE(login.error(), std::nullopt);
        login.set(true);
        // Turning on fails with an error, shows off, and leaves no file behind.
        QVERIFY(login.error().has_value());
        QVERIFY(!login.enabled());
        QVERIFY(!QFile::exists(entryPath()));
    }

    // A file where the autostart folder should be: the write fails even for root.
    void failedWriteShowsErrorAndFallsBack()
    {
        // A plain file named "autostart" blocks creating the folder.
        writeAll(m_config->filePath(QStringLiteral("autostart")), QStringLiteral("not a folder"));
        LaunchAtLogin login(entry(m_program));
        login.set(true);
        QVERIFY(login.error().has_value());
        // The error message names the folder it could not use.
        QVERIFY(login.error()->contains(QLatin1String("autostart")));
        QVERIFY(!login.enabled());

        // Once the blocking file is gone, the same object succeeds and its error is cleared.
        QFile::remove(m_config->filePath(QStringLiteral("autostart")));
        login.set(true);
        QCOMPARE(login.error(), std::nullopt);
        QVERIFY(login.enabled());
    }

    // The entry the switch writes for the build's program; the desktop's own
    // checker accepts it, also for a path that needs quoting.
    void writtenEntryIsValid_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("plain") << m_program;
        // A path with a space, double quotes, a percent sign and a backslash, so that Exec needs
        // quoting; makeProgram creates it below.
        QTest::newRow("quoted") << m_programs.filePath(QStringLiteral("My \"Apps\" 100%/a\\b/vandrel"));
    }

    void writtenEntryIsValid()
    {
        QFETCH(QString, program);
        makeProgram(program);
        LaunchAtLogin login(entry(program));
        login.set(true);
        QVERIFY(login.enabled());
        // The entry lands at exactly autostart/<appId>.desktop in the user's configuration folder.
        QCOMPARE(entryPath(), m_config->filePath(QStringLiteral("autostart/app.vandrel.Vandrel.desktop")));
        const QString text = readAll(entryPath());
        // Exec quoting comes first and string escaping second, the order shown in execLineInFile.
        QCOMPARE(execLine(text),
                 QStringLiteral("Exec=") + platform::desktopStringValue(platform::desktopExecArgument(program))
                     + QStringLiteral(" --background"));
        // TryExec carries only the string escaping, with no Exec quoting.
        QVERIFY(text.contains(QStringLiteral("\nTryExec=") + platform::desktopStringValue(program) + QLatin1Char('\n')));

        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is needed");
        QProcess check;
        check.start(validator, {entryPath()});
        QVERIFY(check.waitForFinished(10000));
        const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
        QVERIFY2(check.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());

        // With no system entry, turning off removes the file outright.
        login.set(false);
        QVERIFY(!QFile::exists(entryPath()));
        QVERIFY(!login.enabled());
    }

    // Whoever may change an entry chooses what runs at login: under a loose
    // umask the folder we make is the owner's alone and the entry 0644, for
    // both programs' entries; a folder that was there keeps its rights.
    void permissionsUnderLooseUmask_data()
    {
        QTest::addColumn<bool>("widget");
        QTest::addColumn<int>("folderBefore"); // 0: none, not even the configuration folder
        QTest::addColumn<int>("entryBefore");  // 0: none
        QTest::addColumn<int>("folderAfter");
        QTest::newRow("application, fresh") << false << 0 << 0 << 0700;
        QTest::newRow("widget, fresh") << true << 0 << 0 << 0700;
        QTest::newRow("application, folder kept") << false << 0755 << 0 << 0755;
        QTest::newRow("widget, folder kept") << true << 0755 << 0 << 0755;
        QTest::newRow("application, open entry narrowed") << false << 0755 << 0666 << 0755;
        QTest::newRow("widget, open entry narrowed") << true << 0755 << 0666 << 0755;
    }

    void permissionsUnderLooseUmask()
    {
        QFETCH(bool, widget);
        QFETCH(int, folderBefore);
        QFETCH(int, entryBefore);
        QFETCH(int, folderAfter);
        // A configuration folder that does not exist yet, so writing must create it as well as the
        // autostart folder.
        const QString config = m_config->filePath(QStringLiteral("config"));
        // Applies only to this test; init resets XDG_CONFIG_HOME before the next one.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        const QString folder = config + QStringLiteral("/autostart");
        const QString path = widget ? tessaly::widgetAutostartPath() : entry(m_program).filePath();
        // Both programs' entries must sit directly in the autostart folder of that configuration
        // folder.
        QCOMPARE(QFileInfo(path).absolutePath(), folder);
        if (folderBefore) {
            QVERIFY(QDir().mkpath(folder));
            // chmod sets the exact starting mode whatever the current umask is.
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderBefore)), 0);
        }
        if (entryBefore) {
            writeAll(path, QStringLiteral("[Desktop Entry]\nExec=/bin/sh\n"));
            // The file is created first and then opened up to 0666, so the write must narrow an
            // existing file.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(entryBefore)), 0);
        }

        // A umask of 0 leaves every mode exactly as the code requests it; the old umask is
        // restored right after the write so later tests are unaffected.
        const mode_t umaskBefore = ::umask(0);
        // The widget's entry goes through writeAutostartFile directly, and the application's
        // through registerEntry.
        const std::optional<QString> error = widget
            ? platform::writeAutostartFile(path, tessaly::widgetAutostartText(m_program))
            : entry(m_program).registerEntry();
        ::umask(umaskBefore);

        QCOMPARE(error, std::nullopt);
        QCOMPARE(modeOf(folder), folderAfter);
        // The entry ends at 0644 whether it was new or was 0666 before.
        QCOMPARE(modeOf(path), 0644);
        if (!folderBefore)
            QCOMPARE(modeOf(config), 0700);
    }

    // A program file's path as the file system names it: only bytes that
    // read back the same may be written into an entry.
    void pathAsText_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("isText");
        QTest::newRow("ascii") << QByteArray("/usr/bin/vandrel") << true;
        QTest::newRow("utf-8") << QByteArray("/opt/caf\xc3\xa9/bin/vandrel") << true;
        QTest::newRow("latin-1 byte") << QByteArray("/opt/caf\xe9/bin/vandrel") << false;
        QTest::newRow("invalid byte") << QByteArray("/opt/\xff/bin/vandrel") << false;
        QTest::newRow("cut sequence") << QByteArray("/opt/\xc3/bin/vandrel") << false;
        // An empty path is not text.
        QTest::newRow("empty") << QByteArray() << false;
    }

    void pathAsText()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, isText);
        const std::optional<QString> text = platform::pathAsText(path);
        // Whether the bytes can be used as text must match the row.
        QCOMPARE(text.has_value(), isText);
        if (text)
            QCOMPARE(QFile::encodeName(*text), path);
    }

    void besideProgram_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("module");
        // The relative part is joined onto the program's folder as it stands; ".." is not
        // resolved.
        QTest::newRow("plain") << QByteArray("/usr/bin/vandrel") << QByteArray("/usr/bin/../lib/vandrel/vandrel-app.so");
        // Working on bytes, the module path is built even for a program path that is not text.
        QTest::newRow("not text") << QByteArray("/opt/\xff/bin/vandrel")
                                  << QByteArray("/opt/\xff/bin/../lib/vandrel/vandrel-app.so");
    }

    void besideProgram()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, module);
        QCOMPARE(platform::besideProgram(program, "../lib/vandrel/vandrel-app.so"), module);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
