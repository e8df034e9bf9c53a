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

// Starts this test again on a D-Bus session bus of its own (dbus-run-session),
// so that a test of bus services never talks to the desktop's bus and runs
// alone as it runs under CTest. Returns only when already on such a bus or when
// dbus-run-session cannot be started.
inline void useOwnSessionBus()
{
    constexpr char marker[] = "VANDREL_TEST_OWN_BUS";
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
    std::vector<const char *> command{"dbus-run-session", "--"};
    for (const std::string &arg : args)
        command.push_back(arg.c_str());
    command.push_back(nullptr);
    qputenv(marker, "1");
    execvp(command[0], const_cast<char *const *>(command.data()));
    qunsetenv(marker);
}

} // namespace testenv
