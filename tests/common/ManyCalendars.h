/*
 * Writes `count` calendar folders under `root`, each holding one daily.ics, for tests that need
 * many calendars to load; it returns the ids of the files it managed to open.
 */
#pragma once

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>

namespace testing_support {

// Writes `count` calendars under `root`, each holding one event that repeats
// daily 200 times from the start of last month; gives their ids.
inline QSet<QString> writeManyCalendars(const QString &root, int count)
{
    const QDate first = QDate::currentDate().addMonths(-1);
    // The start is the first of last month: run on 2026-03-10, it is "20260201".
    const QString start = QDate(first.year(), first.month(), 1).toString(QStringLiteral("yyyyMMdd"));
    QSet<QString> ids;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("course-%1").arg(i);
        QDir().mkpath(root + QLatin1Char('/') + id);
        QFile file(root + QLatin1Char('/') + id + QStringLiteral("/daily.ics"));
        // A file that cannot be opened is skipped, and its id is left out of the returned set.
        if (!file.open(QIODevice::WriteOnly))
            continue;
        // Hours cycle from 8 to 17; the arg pads hour*10000 to six digits, so i=0 gives "080000"
        // and i=13 gives "110000".
        const int hour = 8 + i % 10;
        file.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vandrel bench//EN\r\nBEGIN:VEVENT\r\n"
                                  "UID:daily-%1@vandrel\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:Course %1\r\n"
                                  "DTSTART:%2T%3\r\nDURATION:PT50M\r\nRRULE:FREQ=DAILY;COUNT=200\r\n"
                                  "END:VEVENT\r\nEND:VCALENDAR\r\n")
                       .arg(i)
                       .arg(start)
                       .arg(hour * 10000, 6, 10, QLatin1Char('0'))
                       .toUtf8());
        ids.insert(id);
    }
    return ids;
}

} // namespace testing_support
