// A calendar on this computer of 5,000 .ics files, each carrying its own
// VTIMEZONE block as calendar programs write them, imported for the whole
// merge window (start of the previous month to today plus 124 days): with
// nothing parsed before (cold), with nothing changed since the last read
// (warm), and with one file changed since.
#include "Vandrel/data/local/AppleCalendarService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vandrel;

namespace {

const char *const berlinZone =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nX-LIC-LOCATION:Europe/Berlin\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
    "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
    "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

// One event a file, spread over the window; every tenth repeats weekly with
// an exception, the way a timetable does.
QByteArray eventFile(int i, const QDate &today)
{
    // Days run from 30 before today to 119 after, since i % 150 - 30; e.g. i = 7 falls 23 days
    // ago.
    const QDate day = today.addDays(i % 150 - 30);
    const QString date = day.toString(QStringLiteral("yyyyMMdd"));
    // Hours run from 8 to 17; hour * 10000 padded to six digits gives HHMMSS, e.g. 15 becomes
    // "150000".
    const int hour = 8 + i % 10;
    // The doubled backslash leaves "\," in the file, iCalendar's escaped comma.
    QString text = QStringLiteral(
                       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vandrel bench//EN\r\n%1"
                       "BEGIN:VEVENT\r\nUID:bench-%2@vandrel\r\nDTSTAMP:20250101T000000Z\r\n"
                       "SUMMARY:Lecture %2\r\nLOCATION:Room %3\r\nDESCRIPTION:Bring notes\\, and a pen.\r\n"
                       "DTSTART;TZID=Europe/Berlin:%4T%5\r\nDTEND;TZID=Europe/Berlin:%4T%6\r\n")
                       .arg(QLatin1String(berlinZone))
                       .arg(i)
                       .arg(i % 300)
                       .arg(date)
                       .arg(hour * 10000, 6, 10, QLatin1Char('0'))
                       .arg((hour + 1) * 10000, 6, 10, QLatin1Char('0'));
    // Every tenth file repeats weekly 12 times and drops the third occurrence, 14 days after the
    // first.
    if (i % 10 == 0) {
        text += QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=12\r\nEXDATE;TZID=Europe/Berlin:%1T%2\r\n")
                    .arg(day.addDays(14).toString(QStringLiteral("yyyyMMdd")))
                    .arg(hour * 10000, 6, 10, QLatin1Char('0'));
    }
    text += QStringLiteral("END:VEVENT\r\nEND:VCALENDAR\r\n");
    return text.toUtf8();
}

class LocalCalendarFixture
{
public:
    explicit LocalCalendarFixture(int files)
    {
        // The files sit two levels below root, and tickedIDs names that folder relative to root.
        const QString folder = m_dir.path() + QStringLiteral("/uni/timetable");
        QDir().mkpath(folder);
        QFile name(folder + QStringLiteral("/displayname"));
        name.open(QIODevice::WriteOnly);
        name.write("Timetable");
        const QDate today = QDate::currentDate();
        for (int i = 0; i < files; ++i) {
            QFile file(folder + QStringLiteral("/event-%1.ics").arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(eventFile(i, today));
        }
        m_folder = folder;
        settings.hasFullAccess = true;
        settings.tickedIDs = {QStringLiteral("uni/timetable")};
        settings.root = m_dir.path();
    }

    AppleCalendarService::ImportSettings settings;

    // Rewrites one file with another event, as a sync tool would.
    void changeOneFile(int round)
    {
        QFile file(m_folder + QStringLiteral("/event-7.ics"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Round 0 writes event 17, round 1 event 27, then 17 again, so each round differs from the
        // content before it, including the original event 7.
        file.write(eventFile(7 + 10 * (round % 2 + 1), QDate::currentDate()));
    }

    qsizetype import() const
    {
        const QList<CalendarEvent> items =
            AppleCalendarService::events(124, settings, QDateTime::currentDateTime());
        benchmark::DoNotOptimize(items);
        return items.size();
    }

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

void report(benchmark::State &state, qsizetype count)
{
    // Fewer than one item per file counts as a failed import; repeating events can make the count
    // higher.
    if (count < 5000)
        state.SkipWithError("the import missed items");
    state.counters["items"] = double(count);
}

void localImportCold5000(benchmark::State &state)
{
    LocalCalendarFixture fixture(5000);
    qsizetype count = 0;
    for (auto _ : state) {
        // Clearing the parse cache is kept out of the timing, so each timed pass parses all files
        // from nothing.
        state.PauseTiming();
        platform::LocalCalendarFolder::forgetParsedFiles();
        state.ResumeTiming();
        count = fixture.import();
    }
    report(state, count);
}
// Wall time is reported instead of CPU time, since the import reads thousands of files.
BENCHMARK(localImportCold5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void localImportWarm5000(benchmark::State &state)
{
    LocalCalendarFixture fixture(5000);
    // One untimed import fills the parse cache, so the loop measures reads where nothing has
    // changed.
    fixture.import();
    qsizetype count = 0;
    for (auto _ : state)
        count = fixture.import();
    report(state, count);
}
BENCHMARK(localImportWarm5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void localImportOneChanged5000(benchmark::State &state)
{
    LocalCalendarFixture fixture(5000);
    fixture.import();
    qsizetype count = 0;
    int round = 0;
    for (auto _ : state) {
        // The rewrite is untimed; the timed import then meets one changed file among 5,000.
        state.PauseTiming();
        fixture.changeOneFile(round++);
        state.ResumeTiming();
        count = fixture.import();
    }
    report(state, count);
}
BENCHMARK(localImportOneChanged5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
