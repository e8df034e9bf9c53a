#pragma once

// The zone and locale a test is written for, set by the test itself in its
// initMain() (before the application object reads them), so that a test run
// alone gives the result it gives under CTest, whatever the shell holds.

#include <QByteArray>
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

} // namespace testenv
