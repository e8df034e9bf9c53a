#pragma once

// Calendars on this computer whose reading takes a while: every file's time
// zone changes every second, so that each file spends its whole budget of
// steps. Ticked and allowed in the shared settings of the XDG_DATA_HOME set.

#include "Vandrel/data/local/AppleCalendarService.h"
#include "platform/LocalCalendars.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>

namespace costly {

inline const QString calendarId = QStringLiteral("costly");
// How the plain event's items begin.
inline const QString plainId = QStringLiteral("apple:costly/plain:");

// `files` costly files, and one with a plain event in an hour.
inline bool writeCalendars(int files)
{
    const QString folder = vandrel::AppleCalendarService::calendarRoot() + QLatin1Char('/') + calendarId;
    if (!QDir().mkpath(folder))
        return false;
    const QByteArray today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const auto write = [&folder](const QString &name, const QByteArray &body) {
        QFile file(folder + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly)
            && file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vandrel tests//EN\r\n" + body
                          + "END:VCALENDAR\r\n")
            > 0;
    };
    for (int i = 0; i < files; ++i) {
        const QByteArray uid = "busy" + QByteArray::number(i);
        if (!write(QStringLiteral("busy%1.ics").arg(i),
                   "BEGIN:VTIMEZONE\r\nTZID:Busy\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\n"
                   "DTSTART:19700101T000000\r\nRRULE:FREQ=SECONDLY\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                   "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + uid + "\r\nDTSTART;TZID=Busy:" + today
                       + "T090000\r\nDURATION:PT1H\r\nEND:VEVENT\r\n")) {
            return false;
        }
    }
    const QByteArray inAnHour =
        QDateTime::currentDateTimeUtc().addSecs(3600).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    if (!write(QStringLiteral("plain.ics"), "BEGIN:VEVENT\r\nUID:plain\r\nSUMMARY:Seminar\r\nDTSTART:" + inAnHour
                                                 + "\r\nDURATION:PT30M\r\nEND:VEVENT\r\n")) {
        return false;
    }
    vandrel::AppleCalendarService::saveAccess(vandrel::AppleCalendarService::Access::Granted);
    vandrel::AppleCalendarService::saveSelectedIDs({calendarId});
    platform::LocalCalendarFolder::forgetParsedFiles();
    return true;
}

} // namespace costly
