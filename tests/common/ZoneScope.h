#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <ctime>

// Sets the process's time zone (TZ) for one test row and puts the old one back.
class ZoneScope
{
public:
    explicit ZoneScope(const QByteArray &tz) : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~ZoneScope()
    {
        qputenv("TZ", m_old);
        tzset();
    }
    ZoneScope(const ZoneScope &) = delete;
    ZoneScope &operator=(const ZoneScope &) = delete;

private:
    QByteArray m_old;
};

// The forms of TZ the C library accepts for one zone: the name and a path
// into the zone database, each with or without the leading colon.
inline QList<QByteArray> tzForms(const QByteArray &zone)
{
    const QByteArray path = "/usr/share/zoneinfo/" + zone;
    return {zone, ':' + zone, path, ':' + path};
}
