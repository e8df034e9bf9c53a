#pragma once

// The zone and locale a test is written for, set by the test itself in its
// initMain() (before the application object reads them), so that a test run
// alone gives the result it gives under CTest, whatever the shell holds.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <ctime>

namespace testenv {

// The local zone: `zone`, or the one a CTest variant names in VANDREL_TEST_ZONE.
// The application's zone cache follows TZ, so nothing else needs resetting.
inline void useZone(const char *zone)
{
    const QByteArray variant = qgetenv("VANDREL_TEST_ZONE");
    qputenv("TZ", variant.isEmpty() ? QByteArray(zone) : variant);
    tzset();
}

// The system locale, for Qt and for the C library.
inline void useLocale(const char *locale)
{
    qputenv("LC_ALL", locale);
    qputenv("LANG", locale);
    qunsetenv("LANGUAGE");
}

inline void useZoneAndLocale(const char *zone, const char *locale)
{
    useZone(zone);
    useLocale(locale);
}

// Points the shared folder and the settings of this process into `home`, so
// that nothing the test writes reaches the user's own.
inline void useHome(const QString &home)
{
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
}

} // namespace testenv

#include <QFile>

#include <string>
#include <unistd.h>
#include <vector>

namespace testenv {

// Runs this test process again under `command` (one that runs the rest of
// its arguments), once: `marker` is set in the environment for that run.
// Returns only when already so run or when the command cannot be started.
inline void runAgainUnder(std::vector<const char *> command, const char *marker)
{
    if (qEnvironmentVariableIsSet(marker))
        return;
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return;
    std::vector<std::string> args;
    for (const QByteArray &arg : cmdline.readAll().split('\0'))
        args.emplace_back(arg.constData(), arg.size());
    if (!args.empty() && args.back().empty())
        args.pop_back();
    if (args.empty())
        return;
    args[0] = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toStdString();
    for (const std::string &arg : args)
        command.push_back(arg.c_str());
    command.push_back(nullptr);
    qputenv(marker, "1");
    execvp(command[0], const_cast<char *const *>(command.data()));
    qunsetenv(marker);
}

// Starts this test again on a D-Bus session bus of its own (dbus-run-session),
// so that a test of bus services never talks to the desktop's bus and runs
// alone as it runs under CTest.
inline void useOwnSessionBus()
{
    runAgainUnder({"dbus-run-session", "--"}, "VANDREL_TEST_OWN_BUS");
}

// A virtual X server and a session bus of the test's own, with Qt on X11:
// for what the offscreen platform leaves out (a tray icon over D-Bus).
inline void useOwnDisplayAndBus()
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    runAgainUnder({"xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "dbus-run-session", "--"},
                  "VANDREL_TEST_OWN_DISPLAY");
}

} // namespace testenv
